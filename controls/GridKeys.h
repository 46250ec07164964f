// The key rule of the editing grids (the material window's board and filler
// grids, the order window's parts-list grid): which keys move the cursor,
// which only change how other keys type and which open the list laid over a
// list column, one rule so that the grids agree; and the keys that take the
// focus out of a grid whose Tab moves the cursor (the material grids).
#pragma once

#include <Qt>

class QKeyEvent;
class QListWidget;
class QWidget;

namespace velto {

// One of the four arrow keys.
bool IsArrowKey(int Key);

// A key that types nothing by itself but changes other keys: Shift, Ctrl,
// Alt, AltGr, Meta and the Windows keys, and the lock keys (Caps Lock, Num
// Lock, Scroll Lock).
bool IsModifierKey(int Key);

// Whether a key pressed on a list column (a designation or material column)
// opens the list over the cell: any key but the arrows, a modifier or lock
// key pressed alone, Tab and Shift+Tab (they move on), Escape, and keys
// held with Ctrl (the grids' shortcuts).
bool OpensCellList(int Key, Qt::KeyboardModifiers Modifiers);

// Ctrl+Tab and Ctrl+Shift+Tab leave a grid, as in Qt's item views, where
// Tab and Shift+Tab move the cursor: 1 forward, -1 backward, 0 for any
// other key.
int GridLeaveStep(const QKeyEvent& Key);

// Gives the focus to the next (Step 1) or previous (Step -1) widget of the
// tab order that takes the focus by Tab, lies inside Scope (the page of the
// grid) and outside Area (the grid together with its scroll buttons); after
// the last one of Scope comes its first one. False when there is none.
bool FocusOutOf(QWidget* Area, QWidget* Scope, int Step);

// Key 1 ticks, key 0 unticks the focused entry of a check list (main keys
// and number pad). True when it did.
bool TickKey(QListWidget* List, QKeyEvent* e);

} // namespace velto
