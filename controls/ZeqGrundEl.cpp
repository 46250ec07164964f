#include "controls/ZeqGrundEl.h"

#include "controls/TouchStyle.h"

#include <QKeyEvent>

namespace velto {

TKeyCheckBox::TKeyCheckBox(QWidget* parent) : QCheckBox(parent)
{
}

void TKeyCheckBox::keyPressEvent(QKeyEvent* e)
{
    // Up, Down and Enter are not the check box's own keys: they move the
    // focus (Qt's own arrow handling would move it as well).
    switch (e->key()) {
    case Qt::Key_Up:
        PostTab(true);
        return;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PostTab(false);
        return;
    default:
        break;
    }
    QCheckBox::keyPressEvent(e);
    if (e->text() == QLatin1String("0"))
        setChecked(false);
    else if (e->text() == QLatin1String("1"))
        setChecked(true);
}

} // namespace velto
