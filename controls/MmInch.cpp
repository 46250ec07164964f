#include "controls/MmInch.h"

#include "common/Paths.h"
#include "common/Units.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace velto {

TMmInch::TMmInch(QWidget* parent) : QLineEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setTextMargins(0, 0, 0, 0);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!creating_ && OnChange)
            OnChange(this);
    });
    creating_ = true;
    RefreshText();
    creating_ = false;
}

TMmInch::~TMmInch()
{
    active_ = false;
}

const std::string& TMmInch::DisplayText()
{
    if (!displayValid_) {
        const double v = value_ + ValOffset;
        const double k = Korr();
        const double shown = k == 0 ? 0.0 : v / k;
        display_ = FormatFixed(shown, Decimals());
        if (display_.size() > 31)
            display_.resize(31);
        displayValid_ = true;
    }
    return display_;
}

std::string TMmInch::TextVal()
{
    return DisplayText();
}

void TMmInch::RefreshText()
{
    InvalidateDisplay();
    setText(QString::fromStdString(DisplayText()));
}

void TMmInch::RangeStep(double x)
{
    outOfRange_ = false;
    if (ValRound)
        x = std::nearbyint(x);
    changed_ = value_ != x;
    value_ = x;
    InvalidateDisplay();
    if (x > max_) {
        outOfRange_ = true;
        value_ = max_;
        if (ErrorBeep)
            Beep();
        if (OnOutOfRange)
            OnOutOfRange(this, x);
    }
    if (x < min_) {
        outOfRange_ = true;
        value_ = min_;
        if (ErrorBeep)
            Beep();
        if (OnOutOfRange)
            OnOutOfRange(this, x);
    }
}

void TMmInch::SetValue(double x)
{
    if (x == value_)
        return;
    InvalidateDisplay();
    if (BeepOnlyEnter)
        value_ = x;
    else
        RangeStep(x);
    // An entered field shows its text, also while another window has the
    // focus for a moment.
    if (!readOnly_ && (hasFocus() || entered_)) {
        RefreshText();
    } else if (PaintPromt) {
        repaint();
    } else if (handPainted_) {
        handPainted_ = false;
        update();
    }
}

void TMmInch::SetMaxValue(double v)
{
    if (v == max_)
        return;
    max_ = v;
    if (value_ > max_)
        SetValue(max_);
}

void TMmInch::SetMinValue(double v)
{
    if (v == min_)
        return;
    min_ = v;
    if (min_ > value_)
        SetValue(min_);
}

void TMmInch::SetValDezMM(int v)
{
    if (v == dezMM_)
        return;
    dezMM_ = v;
    RefreshText();
}

void TMmInch::SetValDezINCH(int v)
{
    if (v == dezInch_)
        return;
    dezInch_ = v;
    RefreshText();
}

void TMmInch::SetValINCH(bool v)
{
    if (v == inch_)
        return;
    inch_ = v;
    RefreshText();
}

void TMmInch::SetColor(TColor c)
{
    color_ = c;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ToQColor(c));
    setPalette(pal);
    update();
}

void TMmInch::SetAlignment(TAlignment a)
{
    if (a == alignment_)
        return;
    alignment_ = a;
    update();
}

void TMmInch::SetBorderStyle(TBorderStyle b)
{
    if (b == border_)
        return;
    border_ = b;
    setFrame(b == bsSingle);
}

void TMmInch::ApplyEnabled()
{
    QWidget::setEnabled(enabled_ && !readOnly_ && active_);
}

void TMmInch::SetReadOnly(bool v)
{
    if (v == readOnly_)
        return;
    readOnly_ = v;
    SetEnabled(!v);
}

void TMmInch::SetEnabled(bool v)
{
    enabled_ = v;
    ApplyEnabled();
}

bool TMmInch::TakeOver()
{
    // An OnOutOfRange handler that opens a message takes the focus away,
    // which would take the same text over again.
    if (takingOver_)
        return false;
    const QScopedValueRollback busy(takingOver_, true);
    const QString t = text();
    double x;
    if (t.toStdString() == DisplayText()) {
        // The text is the number of Value itself: taking it back through
        // the shown decimals would move Value (2800 mm is 110.236 inches,
        // which gives back 2799.9944 mm), so Value stays as it is.
        x = value_;
    } else {
        std::string intDigits, fracDigits;
        bool neg = false, fraction = false;
        for (QChar c : t) {
            if (c.isDigit() && c.unicode() < 128)
                (fraction ? fracDigits : intDigits) += static_cast<char>(c.unicode());
            else if (c == ',' || c == '.')
                fraction = true;
            else if (c == '-')
                neg = true;
            else
                break;
        }
        // One correctly rounded conversion of all digits.
        const std::string number = (intDigits.empty() ? "0" : intDigits) + "." + (fracDigits.empty() ? "0" : fracDigits);
        double n = 0;
        std::from_chars(number.data(), number.data() + number.size(), n);
        if (neg)
            n = -n;
        x = n * Korr() - ValOffset;
        if (KeptDecimalsMM >= 0) {
            // From the typed decimals (n converts back to them exactly at
            // four decimals), so that a typed half is a half.
            const Currency mm = Currency::fromDouble(n) * static_cast<long double>(Korr()) - Currency::fromDouble(ValOffset);
            x = mm.rounded(std::min(KeptDecimalsMM, 4)).toDouble();
        }
    }
    RangeStep(x);
    RefreshText();
    return changed_;
}

bool TMmInch::DigitAllowed(QChar d) const
{
    const QString t = text();
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selEnd = selStart + static_cast<int>(selectedText().size());
    const QString s = t.left(selStart) + d + t.mid(selEnd);
    int intDigits = 0, fracDigits = 0;
    bool fraction = false;
    for (QChar c : s) {
        if (c == ',' || c == '.')
            fraction = true;
        else if (c == '-')
            continue;
        else if (c.isDigit())
            (fraction ? fracDigits : intDigits)++;
        else
            break;
    }
    // The allowed integer digits: the leading digits of the general
    // (15 significant digits) text of the largest limit in shown units.
    const double m = std::max(std::fabs(max_), std::fabs(min_));
    const double k = Korr();
    std::string limit = "0";
    if (k != 0) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(m / k), std::chars_format::general, 15);
        limit.assign(buf, r.ptr);
    }
    int allowed = 0;
    while (allowed < static_cast<int>(limit.size()) && limit[static_cast<std::size_t>(allowed)] >= '0'
           && limit[static_cast<std::size_t>(allowed)] <= '9')
        ++allowed;
    return fracDigits <= Decimals() && intDigits <= allowed;
}

bool TMmInch::SeparatorAllowed() const
{
    const QString t = text();
    if (t.isEmpty())
        return true;
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selEnd = selStart + static_cast<int>(selectedText().size());
    for (int i = 0; i < t.size(); ++i)
        if ((t[i] == ',' || t[i] == '.') && (i < selStart || i >= selEnd))
            return false;
    return true;
}

bool TMmInch::MinusAllowed() const
{
    const QString t = text();
    if (t.isEmpty())
        return true;
    if (t.startsWith('-'))
        return hasSelectedText() && selectionStart() == 0;
    return (hasSelectedText() ? selectionStart() : cursorPosition()) == 0;
}

void TMmInch::Insert(QChar c)
{
    insert(QString(c));
}

void TMmInch::HandleChar(char32_t ch, QKeyEvent* e)
{
    if (ch == 27) {
        RefreshText();
        if (FocusSelect)
            selectAll();
        return;
    }
    if (ch == 8) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (ch >= 33 && ch <= 41) {
        // The shifted digits of a German keyboard: ! " # $ % & ' ( ).
        Insert(QChar(static_cast<char16_t>(ch | 0x10)));
        return;
    }
    switch (ch) {
    case '=':
        Insert('0');
        return;
    case ',':
    case '.':
        if (SeparatorAllowed())
            Insert(QChar(static_cast<char16_t>(ch)));
        return;
    case ':':
        if (SeparatorAllowed())
            Insert('.');
        return;
    case ';':
        if (SeparatorAllowed())
            Insert(',');
        return;
    case '-':
        if (MinusAllowed())
            Insert('-');
        return;
    case '_':
        if (MinusAllowed())
            Insert('-');
        return;
    default:
        break;
    }
    if (ch >= '0' && ch <= '9' && DigitAllowed(QChar(static_cast<char16_t>(ch))))
        Insert(QChar(static_cast<char16_t>(ch)));
}

void TMmInch::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    if (key == Qt::Key_Up && TabAutoCursor) {
        PostTab(true);
        return;
    }
    if (key == Qt::Key_Down && TabAutoCursor) {
        PostTab(false);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const bool changed = TakeOver();
        if (TabAutoEnter && !outOfRange_)
            PostTab(false);
        else if (FocusSelect)
            selectAll();
        if (changed && OnNewValue)
            OnNewValue(this);
        if (OnKeyDown)
            OnKeyDown(this, key, e->modifiers());
        char32_t ch = 13;
        if (OnKeyPress)
            OnKeyPress(this, ch);
        return;
    }
    if (OnKeyDown) {
        OnKeyDown(this, key, e->modifiers());
        if (key == 0)
            return;
    }
    // Copy and paste pass; pasted text is not checked.
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    char32_t ch = KeyChar(e);
    if (key == Qt::Key_Backspace)
        ch = 8;
    else if (key == Qt::Key_Escape)
        ch = 27;
    if (ch == 0) {
        // Keys without a character (arrows, Home, End, Delete) are the
        // edit control's own.
        if (!(e->modifiers() & Qt::ControlModifier))
            QLineEdit::keyPressEvent(e);
        return;
    }
    if (OnKeyPress) {
        OnKeyPress(this, ch);
        if (ch == 0)
            return;
    }
    HandleChar(ch, e);
}

void TMmInch::keyReleaseEvent(QKeyEvent* e)
{
    int key = e->key();
    if (OnKeyUp)
        OnKeyUp(this, key, e->modifiers());
    QLineEdit::keyReleaseEvent(e);
}

void TMmInch::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // Coming back from another window or a pop-up is no new entry: what
    // was being typed is still there to be confirmed with Enter.
    if (entered_ && (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason))
        return;
    if (OnEnter)
        OnEnter(this);
    entered_ = true;
    firstPress_ = false;
    RefreshText();
    if (FocusSelect)
        selectAll();
}

void TMmInch::mousePressEvent(QMouseEvent* e)
{
    QLineEdit::mousePressEvent(e);
    if (OnMouseDown) {
        const QPoint pt = e->position().toPoint();
        OnMouseDown(this, e->button(), e->modifiers(), pt.x(), pt.y());
    }
    if (!firstPress_) {
        firstPress_ = true;
        if (FocusSelect)
            selectAll();
    }
}

bool TMmInch::CommitTyped()
{
    // Only an entered field holds typing. A text that is Value's own is
    // nothing typed: Value stays exactly as it is (and a stored value
    // beyond the limits is not clamped).
    if (ValEnterOnly || readOnly_ || !entered_ || text().toStdString() == DisplayText())
        return false;
    const bool changed = TakeOver();
    if (changed && OnNewValue)
        OnNewValue(this);
    return changed;
}

void TMmInch::Leave()
{
    // Typing that Enter did not confirm is discarded (taken over only
    // without ValEnterOnly), and the field shows its value again.
    CommitTyped();
    entered_ = false;
    RefreshText();
}

void TMmInch::focusOutEvent(QFocusEvent* e)
{
    // Losing the focus to another window or a pop-up is no exit from the
    // field (the focus comes back to it, the typing still there), so
    // nothing is taken over or discarded and OnExit does not fire then.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    Leave();
    QLineEdit::focusOutEvent(e);
    if (OnExit)
        OnExit(this);
    update();
}

QRect TMmInch::TextRect() const
{
    QRect r = rect();
    if (border_ == bsSingle)
        r.adjust(2, 2, -2, -2);
    r.setRight(r.right() - 2);
    return r;
}

void TMmInch::paintEvent(QPaintEvent* e)
{
    QLineEdit::paintEvent(e);
    handPainted_ = true;
    if (hasFocus())
        return;
    QPainter p(this);
    const QRect r = TextRect();
    p.fillRect(r, ToQColor(color_));
    p.setFont(font());
    p.setPen(ToQColor(enabled_ || readOnly_ ? FontColor : clGrayText));
    const Qt::Alignment h = alignment_ == taLeftJustify ? Qt::AlignLeft
                            : alignment_ == taCenter   ? Qt::AlignHCenter
                                                       : Qt::AlignRight;
    p.drawText(QRect(r.left(), r.top(), r.width(), 10000), h | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
               QString::fromStdString(DisplayText()));
}

void TMmInch::hideEvent(QHideEvent* e)
{
    QLineEdit::hideEvent(e);
    // Closing the window (or hiding the field) leaves the field; a window
    // minimised by the window system does not.
    if (entered_ && !e->spontaneous())
        Leave();
    // A hidden field cannot take the focus.
    if (isHidden()) {
        active_ = false;
        QWidget::setEnabled(false);
    }
}

void TMmInch::showEvent(QShowEvent* e)
{
    QLineEdit::showEvent(e);
    if (!active_) {
        active_ = true;
        ApplyEnabled();
    }
}

void TMmInch::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        setTextMargins(0, 0, 0, 0);
}

void ShowInDisplayUnit(TMmInch& Edit)
{
    Edit.SetValINCH(Masseinheit == 1);
}

} // namespace velto
