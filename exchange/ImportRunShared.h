// Helpers that the files of the import run share: comparing texts as
// SameTextTrim does, the rule for lines of semicolons, the integers of the
// structured fields, numbers beyond what a Currency holds, and base names.
#pragma once

#include "common/Currency.h"
#include "exchange/ImportDriver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

// Lines of semicolons only, up to this length, are spreadsheet leftovers and
// are skipped (counted for Start all the same).
constexpr std::size_t MaxSemicolonLine = 91;

std::string lowerAscii(std::string s);
// SameTextTrim (trimmed, without regard to letter case) without turning
// both texts into QStrings where they hold only characters up to U+00FF,
// as the code pages' letters mostly are: the import compares names of
// every row with it.
bool sameText(std::string_view A, std::string_view B);
// Texts as SameTextTrim compares them, to look them up instead of comparing
// with each: two keys are equal exactly when SameTextTrim says the texts
// are.
std::string sameTextKey(std::string_view Text);
bool semicolonsOnly(const std::string& Line);
// The integer part of a value divided by the definition's factor (the counts
// and integers of the structured fields), on the exact scaled integers.
int64_t intPartOf(Currency Value, const TImpDat& Def);
// A number in the form TextToCurr reads (blanks aside: a minus first,
// digits, at most one decimal point) whose value lies beyond what a
// Currency holds: it reads as 0, as text that is no number does.
bool beyondCurrency(const std::string& Text);
// The file name of Path without folder and last extension.
std::string baseOf(const std::string& Path);

} // namespace velto
