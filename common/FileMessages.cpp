#include "common/FileMessages.h"

#include "common/Language.h"
#include "common/Records.h"
#include "platform/PathUtil.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

// The language text with %1, %2 ... replaced by the numbers in turn.
std::string textWithNumbers(const char* Section, const char* Key, std::initializer_list<long long> Numbers)
{
    std::string text = LangText(Section, Key);
    int n = 0;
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

// A file that this user may not replace or remove because it is another
// user's in a folder with the sticky bit (as /tmp has), where only a
// file's owner, the folder's owner and the administrator may do so.
bool ownedByAnotherInStickyFolder(const std::string& Path, int Err)
{
    if (Err != EPERM && Err != EACCES)
        return false;
    struct stat file, folder;
    const std::string dir = folderPart(Path);
    const uid_t me = ::geteuid();
    return ::lstat(Path.c_str(), &file) == 0 && ::stat(dir.empty() ? "." : dir.c_str(), &folder) == 0
        && (folder.st_mode & S_ISVTX) != 0 && file.st_uid != me && folder.st_uid != me;
}

} // namespace

std::string FileTooLargeMessage(const std::string& FileName, long long Bound)
{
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

std::string DiskErrorMessage(int Err)
{
    return withReason(LangText("ERROR", "DatentraegerFehler"), Err);
}

std::string GroupFailureMessage(const SafeFileGroup& Group, const std::string& Otherwise)
{
    using Step = SafeFileGroup::Step;
    const std::string& path = Group.failedFile();
    const std::string name = fileNamePart(path);
    const int err = Group.error();
    // Where the folder makes links of another user's files, the old file
    // is kept aside and the rename over it is what the sticky bit refuses.
    if ((Group.failedStep() == Step::Replace || Group.failedStep() == Step::Remove
         || Group.failedStep() == Step::Place)
        && ownedByAnotherInStickyFolder(path, err))
        return withReason(NoCreat1 + " " + name + " " + LangText("ERROR", "AndererBenutzer"), err);
    switch (Group.failedStep()) {
    case Step::Replace:
    case Step::Remove:
        return withReason(NoCreat1 + " " + name + " "
                              + LangText("ERROR", Group.failedStep() == Step::Remove ? "DateiNichtEntfernt"
                                                                                      : "DateiNichtErsetzt"),
                          err);
    case Step::Sync:
        return DiskErrorMessage(err);
    case Step::Write:
    case Step::Place:
    case Step::Journal:
    case Step::JournalRemoval:
        break;
    }
    return NotWrittenMessage(name, err, Otherwise);
}

} // namespace velto
