#include "common/FileMessages.h"

#include "common/Language.h"
#include "common/Records.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <initializer_list>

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
    const std::string why = SystemErrorText(Err);
    return why.empty() ? Otherwise : Otherwise + "\r" + why;
}

} // namespace velto
