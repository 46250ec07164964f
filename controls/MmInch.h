// The numeric entry field of every window that takes a length or a count:
// holds a real number in millimetres and shows it in millimetres or inches
// with a fixed number of decimals; keypad-friendly typing and focus moves.
#pragma once

#include "controls/TouchStyle.h"

#include <QLineEdit>

#include <string>

namespace velto {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBorderStyle { bsNone, bsSingle };

using TOutOfRangeEvent = std::function<void(QObject* Sender, double ErrVal)>;

class TMmInch : public QLineEdit {
    Q_OBJECT
public:
    explicit TMmInch(QWidget* parent = nullptr);
    ~TMmInch() override;

    double Value() const { return value_; }
    void SetValue(double x);
    double MaxValue() const { return max_; }
    void SetMaxValue(double v);
    double MinValue() const { return min_; }
    void SetMinValue(double v);
    double ValOffset = 0;
    int ValDezMM() const { return dezMM_; }
    void SetValDezMM(int v);
    int ValDezINCH() const { return dezInch_; }
    void SetValDezINCH(int v);
    bool ValINCH() const { return inch_; }
    void SetValINCH(bool v);
    // Typed text is taken over only by Enter; leaving the field discards
    // typing that Enter did not confirm, and the field shows Value again.
    bool ValEnterOnly = true;
    // A field whose value goes to a file holding this many decimals of a
    // millimetre keeps a typed value at them (rounded, an exact half away
    // from zero, as the field shows it: the rule of KeptLength in common/Units.h) and
    // then shows what it kept. A value taken over unchanged (the text the
    // field shows) stays exactly as it was. Negative: kept as typed.
    int KeptDecimalsMM = -1;
    double ValKorrMM = 1.0;
    double ValKorrInch = 25.4;
    bool PaintPromt = false;
    bool TabAutoEnter = true;
    bool TabAutoCursor = true;
    bool BeepOnlyEnter = false;
    bool ErrorBeep = true;
    bool FocusSelect = true;
    bool ValRound = false;
    int Tag = 0;
    TColor FontColor = clWindowText;
    TColor Color() const { return color_; }
    void SetColor(TColor c);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TBorderStyle BorderStyle() const { return border_; }
    void SetBorderStyle(TBorderStyle b);
    bool ReadOnly() const { return readOnly_; }
    // A read-only field is disabled and cannot be entered.
    void SetReadOnly(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);

    // The display text, formatted first when it is not valid.
    std::string TextVal();
    bool CanUndo() const { return isUndoAvailable(); }
    bool OutOfRange() const { return outOfRange_; }
    bool Entered() const { return entered_; }
    // The rectangle where the number is drawn while the field has no focus.
    QRect TextRect() const;

    TNotifyEvent OnNewValue, OnChange, OnEnter, OnExit;
    TOutOfRangeEvent OnOutOfRange;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown;

    // The edit text refreshed from Value.
    void RefreshText();
    // Takes over the text being typed as leaving the field does: only when
    // ValEnterOnly is off (otherwise Enter alone takes typing over);
    // OnNewValue fires when that changed Value. For commands that read
    // Value while the field still has the focus. True when Value changed.
    bool CommitTyped();

protected:
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void hideEvent(QHideEvent*) override;
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent*) override;

private:
    const std::string& DisplayText();
    void InvalidateDisplay() { displayValid_ = false; }
    void RangeStep(double x);
    // Takes over the typed text; true when it changed Value.
    bool TakeOver();
    // Leaving the field: by Tab, a click elsewhere, closing its window.
    void Leave();
    void HandleChar(char32_t ch, QKeyEvent* e);
    bool DigitAllowed(QChar d) const;
    bool SeparatorAllowed() const;
    bool MinusAllowed() const;
    int Decimals() const { return inch_ ? dezInch_ : dezMM_; }
    double Korr() const { return inch_ ? ValKorrInch : ValKorrMM; }
    void ApplyEnabled();
    void Insert(QChar c);

    double value_ = 0;
    double max_ = 0, min_ = 0;
    int dezMM_ = 2, dezInch_ = 3;
    bool inch_ = false;
    std::string display_;
    bool displayValid_ = false;
    bool active_ = true;
    bool enabled_ = true;
    bool readOnly_ = false;
    bool handPainted_ = false;
    bool outOfRange_ = false;
    bool changed_ = false;
    bool entered_ = false;
    bool firstPress_ = false;
    bool creating_ = false;
    bool takingOver_ = false;
    TAlignment alignment_ = taRightJustify;
    TBorderStyle border_ = bsSingle;
    TColor color_ = clWindow;
};

// Makes Edit a length field of the configured unit: Value (and the range)
// stays in millimetres, and the field shows inches when the unit is inches.
// Called again after the unit changed.
void ShowInDisplayUnit(TMmInch& Edit);

} // namespace velto
