// The number of pages of a PDF file that Qt wrote; -1 when it cannot be read.
#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace velto::test {

inline int PdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(f.readAll());
    return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

} // namespace velto::test
