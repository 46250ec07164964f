#include "materials/MaterialOpen.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "platform/FileRegistry.h"
#include "platform/SafeFile.h"

#include <cerrno>

#include <unistd.h>

namespace velto {

namespace {

// The message box flags and answers used here.
constexpr int PlainMessage = 0;
constexpr int ErrorMessage = 16;
constexpr int YesNoWarning = 52;
constexpr int AnswerYes = 6;

// A window that holds its file shared with nobody (after saving it) keeps
// even readers out.
bool MayOpenForReading(const std::string& Path)
{
    static const int probe = 0;
    if (!FileRegistry::instance().acquire(Path, &probe, FileShare::ReadOnly))
        return false;
    FileRegistry::instance().release(Path, &probe);
    return true;
}

// Opened for writing only when nobody else holds it for writing: not
// another window, not another instance of the program. -1 with errno set
// (EFBIG: larger than any material file) when it cannot be opened so.
int OpenForWriting(const std::string& Path)
{
    if (isWriteProtected(Path) || !FileRegistry::instance().mayWrite(Path)) {
        errno = EACCES;
        return -1;
    }
    return openFileForUpdate(Path);
}

} // namespace

TMaterialOpenResult OpenMaterialForWindow(const std::string& Path, TMaterialOpenRule Rule,
                                          const TMaterialMessage& Message, int& Handle, bool& ReadOnly)
{
    Handle = -1;
    ReadOnly = false;
    // A file larger than any material's is named and not read, whatever
    // else could be offered.
    auto tooLarge = [&] {
        Message(FileTooLargeMessage(Path), ErrorMessage);
        return TMaterialOpenResult::Failed;
    };
    std::string question;
    if (Rule == TMaterialOpenRule::AskWhenWriteProtected) {
        if (isWriteProtected(Path)) {
            question = Path + " " + Writeprotect3 + "\n" + writeprotect2;
        } else {
            Handle = OpenForWriting(Path);
            if (Handle < 0) {
                if (errno == EFBIG)
                    return tooLarge();
                Message(Path + " " + Writeprotect1, PlainMessage);
                return TMaterialOpenResult::Failed;
            }
            return TMaterialOpenResult::Opened;
        }
    } else {
        Handle = OpenForWriting(Path);
        if (Handle >= 0)
            return TMaterialOpenResult::Opened;
        if (errno == EFBIG)
            return tooLarge();
        question = Path + " " + Writeprotect1 + "\n" + writeprotect2;
    }
    if (Message(question, YesNoWarning) != AnswerYes)
        return TMaterialOpenResult::Declined;
    Handle = openFileForReading(Path);
    const int err = Handle < 0 ? errno : 0;
    if (Handle < 0 || !MayOpenForReading(Path)) {
        if (Handle >= 0)
            ::close(Handle);
        Handle = -1;
        if (err == EFBIG)
            return tooLarge();
        Message(NoZugriff, ErrorMessage);
        return TMaterialOpenResult::Failed;
    }
    ReadOnly = true;
    return TMaterialOpenResult::Opened;
}

} // namespace velto
