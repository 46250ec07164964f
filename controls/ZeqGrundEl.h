// A standard check box made usable from a numeric keypad: the arrow keys
// and Enter move between fields, the digits 0 and 1 clear and set the box.
#pragma once

#include <QCheckBox>

namespace velto {

class TKeyCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TKeyCheckBox(QWidget* parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool v) { setChecked(v); }

protected:
    void keyPressEvent(QKeyEvent*) override;
};

} // namespace velto
