// A small reader for the rich-text files the program ships (the
// manufacturer text of the information window): it yields the plain text,
// paragraph by paragraph. Qt has no reader for this format; the subset here
// covers what such a file uses: groups, paragraph and line breaks, tabs,
// escaped characters, 8-bit characters in the file's code page and Unicode
// characters. Font, colour and style tables, pictures and other ignorable
// destinations are skipped.
#pragma once

#include <string>

namespace velto {

// The text of Rtf (the file's bytes) as UTF-8 with "\n" between
// paragraphs. Text that does not start with "{\rtf" is taken as plain text
// in the system code page.
std::string RtfToPlainText(const std::string& Rtf);

} // namespace velto
