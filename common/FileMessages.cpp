#include "common/FileMessages.h"

#include "common/Language.h"

#include <QString>

#include <cerrno>
#include <cstring>

namespace velto {

std::string FileTooLargeMessage(const std::string& FileName, long long Bound)
{
    std::string text = LangText("ERROR", "DateiZuGross");
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, std::to_string(Bound >> 20));
    return FileName + " " + text;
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
    const std::string why = SystemErrorText(Err);
    return why.empty() ? Otherwise : Otherwise + "\r" + why;
}

} // namespace velto
