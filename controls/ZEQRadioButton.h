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

} // namespace velto
