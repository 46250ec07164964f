#pragma once

// Text is UTF-8 std::string in memory and QString only inside widgets; these
// two convert at that edge.

#include <QString>

#include <string>

namespace velto {

// UTF-8 text to a widget's string.
inline QString Q(const std::string& Text) { return QString::fromStdString(Text); }

// A widget's string to UTF-8 text.
inline std::string S(const QString& Text) { return Text.toStdString(); }

} // namespace velto
