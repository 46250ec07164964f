/*
 * Classifies keys for the editing grids and moves the focus out of them. OpensCellList builds on
 * IsArrowKey and IsModifierKey. GridLeaveStep turns Ctrl+Tab or Ctrl+Shift+Tab into a step of 1 or
 * -1 that a caller passes to FocusOutOf, which walks Qt's focus chain from the grid. TickKey sets
 * the check state of a list's current item.
 */
#include "controls/GridKeys.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QWidget>

namespace velto {

bool IsArrowKey(int Key)
{
    return Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Up || Key == Qt::Key_Down;
}

bool IsModifierKey(int Key)
{
    switch (Key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

bool OpensCellList(int Key, Qt::KeyboardModifiers Modifiers)
{
    // Ctrl is tested first, so Ctrl with any key, even a letter, is left to the grid's shortcuts.
    if (Modifiers & Qt::ControlModifier)
        return false;
    if (IsArrowKey(Key) || IsModifierKey(Key))
        return false;
    // Every other key opens the list, Return and the function keys included.
    return Key != Qt::Key_Tab && Key != Qt::Key_Backtab && Key != Qt::Key_Escape;
}

int GridLeaveStep(const QKeyEvent& Key)
{
    if (!(Key.modifiers() & Qt::ControlModifier))
        return 0;
    // Shift+Tab comes as Backtab on most systems, as Tab with Shift on some.
    if (Key.key() == Qt::Key_Backtab || (Key.key() == Qt::Key_Tab && (Key.modifiers() & Qt::ShiftModifier)))
        return -1;
    return Key.key() == Qt::Key_Tab ? 1 : 0;
}

bool FocusOutOf(QWidget* Area, QWidget* Scope, int Step)
{
    if (!Area || !Scope || Step == 0)
        return false;
    auto takesTab = [Area, Scope](QWidget* w) {
        // Skips the grid and all its descendants, widgets outside Scope, and hidden, disabled or
        // click-only widgets; since the chain is a ring, the widget after Scope's last is its
        // first.
        return w != Area && !Area->isAncestorOf(w) && Scope->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)
               && w->isVisible() && w->isEnabled();
    };
    // The tab order is a ring through the whole window; one round at most.
    for (QWidget* w = Area;;) {
        w = Step > 0 ? w->nextInFocusChain() : w->previousInFocusChain();
        // Reaching the grid again means the whole round found no widget.
        if (!w || w == Area)
            return false;
        if (takesTab(w)) {
            w->setFocus(Step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

bool TickKey(QListWidget* List, QKeyEvent* e)
{
    QListWidgetItem* it = List->currentItem();
    if (!it)
        return false;
    // A number-pad 1 has the same key code with a keypad modifier flag, so both keys match here.
    if (e->key() == Qt::Key_1) {
        it->setCheckState(Qt::Checked);
        return true;
    }
    if (e->key() == Qt::Key_0) {
        it->setCheckState(Qt::Unchecked);
        return true;
    }
    return false;
}

} // namespace velto
