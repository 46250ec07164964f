/*
 * Draws the round indicator of the touch radio button and keeps radio buttons with one parent
 * mutually exclusive. The group is found again on each call by scanning the parent's direct
 * children, so a button's index is its place in that child list. A left press, or Enter, Return,
 * Space or keypad 1, checks the button through CheckRadioButton, which unchecks the others first.
 * Keypad 0 only moves the focus to it.
 */
#include "controls/ZEQRadioButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <vector>

namespace velto {

TZEQRadioButton::TZEQRadioButton(QWidget* parent) : TZEQRPB(parent)
{
}

void TZEQRadioButton::PaintIndicator(QPainter& p, int y0)
{
    // The inner ring sits one pixel inside the outer on every side, and the checked dot, 12 wide
    // at (13, y0 + 6), shares their centre at x 19, y0 + 12.
    const QRect outer(7, y0, 24, 24);
    const QRect inner(8, y0 + 1, 22, 22);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(inner);
    p.setBrush(Qt::NoBrush);
    // Arcs run counter-clockwise: from 45 degrees over the upper left, and
    // from 225 degrees over the lower right.
    auto arc = [&](QColor c, const QRect& r, int startDeg) {
        p.setPen(QPen(c, 1));
        // Qt angles are in sixteenths of a degree, so each call draws half a circle.
        p.drawArc(r, startDeg * 16, 180 * 16);
    };
    arc(ToQColor(clGray), outer, 45);
    arc(Qt::white, outer, 225);
    arc(Qt::black, inner, 45);
    arc(ToQColor(clSilver), inner, 225);
    if (checked_) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::black);
        p.drawEllipse(QRect(13, y0 + 6, 12, 12));
    }
}

namespace {

std::vector<TZEQRadioButton*> RadioGroup(const QWidget* Box)
{
    std::vector<TZEQRadioButton*> group;
    if (!Box)
        return group;
    // Only direct children count, so radio buttons inside a nested box form a group of their own.
    for (QObject* o : Box->children())
        if (auto* r = qobject_cast<TZEQRadioButton*>(o))
            group.push_back(r);
    return group;
}

} // namespace

void CheckRadioButton(TZEQRadioButton* Button)
{
    if (!Button)
        return;
    // Buttons are told apart by identity, so unnamed ones clear too.
    for (TZEQRadioButton* other : RadioGroup(Button->parentWidget()))
        if (other != Button && other->Checked())
            other->SetChecked(false);
    // The button is set only when it is not yet checked, so it gets no second SetChecked.
    if (!Button->Checked())
        Button->SetChecked(true);
}

void SetRadioIndex(QWidget* Box, int Index)
{
    const std::vector<TZEQRadioButton*> group = RadioGroup(Box);
    if (Index >= 0 && Index < static_cast<int>(group.size()))
        CheckRadioButton(group[static_cast<std::size_t>(Index)]);
}

int GetRadioIndex(const QWidget* Box)
{
    const std::vector<TZEQRadioButton*> group = RadioGroup(Box);
    for (std::size_t i = 0; i < group.size(); ++i)
        if (group[i]->Checked())
            return static_cast<int>(i);
    return 0;
}

void TZEQRadioButton::Select(bool MayCheck)
{
    if (MayCheck || checked_)
        CheckRadioButton(this);
    setFocus(Qt::OtherFocusReason);
    repaint();
}

void TZEQRadioButton::mousePressEvent(QMouseEvent* e)
{
    TZEQRPB::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        Select(true);
}

void TZEQRadioButton::keyPressEvent(QKeyEvent* e)
{
    TZEQRPB::keyPressEvent(e);
    // The keypad modifier tells keypad 1 and 0 apart from the digit row, so only the keypad keys
    // act.
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Select(true);
        break;
    case Qt::Key_1:
        if (keypad)
            Select(true);
        break;
    case Qt::Key_0:
        if (keypad)
            Select(false);
        break;
    default:
        break;
    }
}

} // namespace velto
