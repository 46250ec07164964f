// Text typed key by key, as the operator types it: each character goes to
// whichever widget has the focus then (Fallback when none has), so that a
// grid's first key may open its cell editor, which takes the rest.
#pragma once

#include <QApplication>
#include <QString>
#include <QTest>

namespace velto::test {

inline void TypeKeys(QWidget* Fallback, const QString& Text)
{
    for (QChar c : Text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Fallback;
        if (c.unicode() < 128)
            QTest::keyClicks(target, QString(c));
        else // a letter beyond ASCII: its key code is its upper-case code point
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c), {});
    }
}

} // namespace velto::test
