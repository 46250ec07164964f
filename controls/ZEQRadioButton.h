// Touch radio button: radio buttons with the same parent in the same window
// exclude each other.
#pragma once

#include "controls/ZEQCheckbox.h"

namespace velto {

// The radio button's own rounded base, alike in behaviour to TZEQRP.
class TZEQRPB : public TZEQIndicatorBase {
    Q_OBJECT
public:
    using TZEQIndicatorBase::TZEQIndicatorBase;
};

class TZEQRadioButton : public TZEQRPB {
    Q_OBJECT
public:
    explicit TZEQRadioButton(QWidget* parent = nullptr);

protected:
    void PaintIndicator(QPainter& p, int y0) override;
    void mousePressEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    // Selects the button: checks it when MayCheck, clears the group when it
    // is checked, takes the focus.
    void Select(bool MayCheck);
};

// A group of radio buttons is the set of touch radio buttons whose parent is
// one box; a button's index is its place among them in creation order (the
// order the window definitions give their tab order).

// Checks Button and unchecks the other buttons of its group.
void CheckRadioButton(TZEQRadioButton* Button);
// Checks the button of Box's group with index Index and unchecks the
// others. An index that no button has leaves the group as it was, so that
// the previous choice stays (an unknown stored value clears no choice).
void SetRadioIndex(QWidget* Box, int Index);
// The index of the checked button of Box's group, 0 when none is checked.
int GetRadioIndex(const QWidget* Box);

} // namespace velto
