/*
 * Builds the user-facing texts for failed file work from the language texts, with the system's
 * reason for an error number appended on a line of its own after "\r". GroupFailureMessage picks a
 * message by the step of a SafeFileGroup that failed. When a permission error comes from a sticky
 * folder, it names the other user who owns the file.
 */
#include "common/FileMessages.h"

#include "common/Language.h"
#include "common/Records.h"
#include "platform/PathUtil.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

// The language text with %1, %2 ... replaced by the numbers in turn.
std::string textWithNumbers(const char* Section, const char* Key, std::initializer_list<long long> Numbers)
{
    std::string text = LangText(Section, Key);
    int n = 0;
    // Only the first %1, %2 and so on is replaced, each by the number at the same position. A
    // placeholder missing from the text just uses up its number.
    for (const long long v : Numbers)
        if (const std::size_t at = text.find("%" + std::to_string(++n)); at != std::string::npos)
            text.replace(at, 2, std::to_string(v));
    return text;
}

// Text, and the system's reason for Err on a line of its own.
std::string withReason(const std::string& Text, int Err)
{
    const std::string why = SystemErrorText(Err);
    return why.empty() ? Text : Text + "\r" + why;
}

} // namespace

std::string UserName(uid_t Id)
{
    struct passwd pw, *found = nullptr;
    char buf[4096];
    // On any lookup failure, a missing entry or an empty name, the numeric id is shown instead:
    // uid 1001 gives "1001".
    if (::getpwuid_r(Id, &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name && *found->pw_name)
        return found->pw_name;
    return std::to_string(Id);
}

std::string FileTooLargeMessage(const std::string& FileName, long long Bound)
{
    // The bound is shown in whole mebibytes: 33554432 bytes gives 32.
    return FileName + " " + textWithNumbers("ERROR", "DateiZuGross", {Bound >> 20});
}

std::string TooManyOrderRowsMessage(const std::string& FileName, std::size_t Rows)
{
    return FileName + " "
        + textWithNumbers("Auftr", "ZuVieleZeilen",
                          {static_cast<long long>(Rows), static_cast<long long>(MaxOrderRows)});
}

std::string TooManyRowsAddedMessage(std::size_t Rows)
{
    return textWithNumbers("Auftr", "ZuVieleZeilenNeu",
                           {static_cast<long long>(Rows), static_cast<long long>(MaxOrderRows)});
}

std::string TooManyImportRowsText(std::size_t Bound)
{
    return textWithNumbers("FORMMAIN", "ImpZuVieleZeilen", {static_cast<long long>(Bound)});
}

std::string NotAPlainFileMessage(const std::string& FileName)
{
    return FileName + " " + LangText("ERROR", "KeineDatei");
}

std::string SavedMeanwhileMessage(const std::string& FileName)
{
    return FileName + " " + LangText("ERROR", "GleichzeitigErsetzt");
}

std::string NotReadMessage(const std::string& FileName, int Err, const std::string& Otherwise)
{
    // Only EFBIG gets the size message. Any other error gives the caller's Otherwise text, without
    // a system reason.
    return Err == EFBIG ? FileTooLargeMessage(FileName) : Otherwise;
}

std::string SystemErrorText(int Err)
{
    // Error numbers are positive; the safe writer's own results are not and
    // never reach strerror.
    if (Err <= 0)
        return {};
    char buf[256];
    // In the encoding of the system's locale, which holds the text.
    return QString::fromLocal8Bit(::strerror_r(Err, buf, sizeof buf)).toStdString();
}

std::string NotWrittenMessage(const std::string& FileName, int Err, const std::string& Otherwise)
{
    // These two cases have their own texts and carry no system reason.
    if (isNotAPlainFileError(Err))
        return NotAPlainFileMessage(FileName);
    if (isSavedMeanwhileError(Err))
        return SavedMeanwhileMessage(FileName);
    return withReason(Otherwise, Err);
}

std::string TextWithName(const char* Section, const char* Key, const std::string& Name)
{
    std::string text = LangText(Section, Key);
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, Name);
    return text;
}

std::string TextWithNames(const char* Section, const char* Key, std::initializer_list<std::string_view> Names)
{
    const std::string text = LangText(Section, Key);
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // For "%k" with k from 1 to the number of names, n is k-1. Any other following character
        // wraps around to a huge unsigned value, and a '%' at the very end gets Names.size(), so
        // in both cases the '%' is copied as it stands.
        const std::size_t n = at + 1 < text.size() ? static_cast<std::size_t>(text[at + 1] - '1') : Names.size();
        if (text[at] == '%' && n < Names.size()) {
            out += Names.begin()[n];
            ++at;
            continue;
        }
        out += text[at];
    }
    return out;
}

std::string DiskErrorMessage(int Err, DiskWork Work, const std::string& Outcome)
{
    // The key depends on whether the disk error came while copying. A non-empty Outcome is added
    // on its own line before the reason.
    std::string text =
        LangText("ERROR", Work == DiskWork::Copying ? "DatentraegerFehlerKopieren" : "DatentraegerFehler");
    if (!Outcome.empty())
        text += "\r" + Outcome;
    return withReason(text, Err);
}

std::string AnotherUsersFileMessage(const std::string& Path)
{
    struct stat file, folder;
    const std::string dir = folderPart(Path);
    const uid_t me = ::geteuid();
    // Gives no text for root, when either stat fails, when the folder lacks the sticky bit, or
    // when the caller owns the file or the folder. Only in the remaining case would the sticky bit
    // refuse the rename or removal.
    if (me == 0 || ::lstat(Path.c_str(), &file) != 0 || ::stat(dir.empty() ? "." : dir.c_str(), &folder) != 0
        || (folder.st_mode & S_ISVTX) == 0 || file.st_uid == me || folder.st_uid == me)
        return {};
    // The owner is named through UserName, so a uid without an account is shown as its number.
    return NoCreat1 + " " + fileNamePart(Path) + " " + TextWithName("ERROR", "AndererBenutzer", UserName(file.st_uid));
}

std::string GroupFailureMessage(const SafeFileGroup& Group, const std::string& Otherwise)
{
    using Step = SafeFileGroup::Step;
    const std::string& path = Group.failedFile();
    // Messages show only the file's name. The full path is used just for the owner check.
    const std::string name = fileNamePart(path);
    const int err = Group.error();
    // Where the folder makes links of another user's files, the old file
    // is kept aside and the rename over it is what the sticky bit refuses.
    if ((Group.failedStep() == Step::Replace || Group.failedStep() == Step::Remove
         || Group.failedStep() == Step::Place)
        && (err == EPERM || err == EACCES))
        if (const std::string other = AnotherUsersFileMessage(path); !other.empty())
            return withReason(other, err);
    switch (Group.failedStep()) {
    case Step::Replace:
    case Step::Remove:
        return withReason(NoCreat1 + " " + name + " "
                              + LangText("ERROR", Group.failedStep() == Step::Remove ? "DateiNichtEntfernt"
                                                                                      : "DateiNichtErsetzt"),
                          err);
    case Step::Sync:
        // A failed sync is reported as a disk error, with the default kind of work.
        return DiskErrorMessage(err);
    case Step::Write:
    case Step::Place:
    case Step::Journal:
    case Step::JournalRemoval:
    case Step::TakenBack:
        break;
    }
    // Write, journal and take-back failures, and Place failures that are not the other-user case,
    // end in the general message with the file's name.
    return NotWrittenMessage(name, err, Otherwise);
}

} // namespace velto
