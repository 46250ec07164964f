#include "common/FileMessages.h"

#include "common/Language.h"

#include <cerrno>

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

std::string NotWrittenMessage(const std::string& FileName, int Err, const std::string& Otherwise)
{
    if (isNotAPlainFileError(Err))
        return NotAPlainFileMessage(FileName);
    return isSavedMeanwhileError(Err) ? SavedMeanwhileMessage(FileName) : Otherwise;
}

} // namespace velto
