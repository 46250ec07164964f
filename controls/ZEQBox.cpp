#include "controls/ZEQBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextOption>
#include <QtMath>

#include <algorithm>

namespace velto {

namespace {

TZEQBox::Responder& ResponderSlot()
{
    static TZEQBox::Responder r;
    return r;
}

constexpr int DesignLeft[4] = {4, 104, 204, 304}; // OK, Ja, Nein, Abbrechen

// The box's size, and the top of its row of buttons, for the lines of text
// it was designed for.
constexpr int DesignWidth = 430, DesignHeight = 198, PanelTop = 154;

// The message text: its label's height, and its font's size in points.
constexpr int TextHeight = 121;
constexpr int TextPointSize = 10;

// An empty font name means "arial"; the character set has no effect on how
// the text is drawn here.
QString BoxFontName(const std::string& Name)
{
    return Name.empty() ? QStringLiteral("arial") : QString::fromStdString(Name);
}

// The message text label. Messages separate their lines with CR (as the
// language files' texts do), CR LF or LF; the label keeps the text as the
// caller gave it and draws each of these as one line break, where plain
// text drawing would turn a CR into a space. Lines wrap between words, and
// a word longer than a line (a long file name) wraps inside itself rather
// than run past the box's edge.
class TMessageLabel : public QLabel {
public:
    using QLabel::QLabel;

    // The height the text takes in Width, drawn as paintEvent draws it.
    int TextHeightIn(int Width) const
    {
        QPixmap probe(1, 1);
        QPainter p(&probe);
        p.setFont(font());
        return qCeil(p.boundingRect(QRectF(0, 0, Width, 1e6), lines(), option()).height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        p.drawText(QRectF(contentsRect()), lines(), option());
    }

private:
    QString lines() const
    {
        QString t = text();
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return t;
    }
    QTextOption option() const
    {
        QTextOption o(QStyle::visualAlignment(layoutDirection(), alignment()));
        o.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        return o;
    }
};

} // namespace

TZEQBox::TZEQBox(QObject* owner) : QObject(owner)
{
}

TZEQBox::~TZEQBox()
{
    delete box_;
}

int TZEQBox::TextLines() const
{
    QFont f(BoxFontName(foname));
    f.setPointSize(TextPointSize);
    // The label draws its lines one font height apart (without leading).
    return TextHeight / QFontMetrics(f).height();
}

void TZEQBox::SetResponder(Responder r)
{
    ResponderSlot() = std::move(r);
}

int TZEQBox::MessageBox(const std::string& Text, const std::string& Caption, int Flags)
{
    QWidget* ownerWindow = nullptr;
    if (auto* w = qobject_cast<QWidget*>(parent()))
        ownerWindow = w->window();
    delete box_;
    box_ = new TZEQMBox(ownerWindow);
    box_->Prepare(Caption, Text, Flags, Color1, Color2, BoxFontName(foname));
    int answer = -1;
    if (ResponderSlot()) {
        // Shown without a modal loop, so that the responder meets the box
        // as the operator would.
        box_->show();
        answer = ResponderSlot()(*box_);
        box_->hide();
    }
    if (answer < 0) {
        if (ownerWindow) {
            const QPoint c = ownerWindow->geometry().center();
            box_->move(c.x() - box_->width() / 2, c.y() - box_->height() / 2);
        } else if (QScreen* s = QGuiApplication::primaryScreen()) {
            box_->move(s->geometry().center() - QPoint(box_->width() / 2, box_->height() / 2));
        }
        box_->exec();
        answer = box_->Result();
    }
    result_ = answer;
    delete box_;
    box_ = nullptr;
    return result_;
}

TZEQMBox::TZEQMBox(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setModal(true);
    setFixedSize(DesignWidth, DesignHeight);
    // A shortcut, so that Escape also reaches the box from a focused button
    // (the buttons keep the keys they are given).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { EscapePressed(); });
    Ground = new TZEQRPanelBm(this);
    Ground->setGeometry(0, 0, DesignWidth, DesignHeight);
    Ground->SetRBorderStyle(r3D);
    ZEQRPanel1 = new TZEQRPanel(Ground);
    ZEQRPanel1->setGeometry(0, 0, 430, 25);
    ZEQRPanel1->SetRBorderStyle(r3D);
    Titelleiste = new QLabel(ZEQRPanel1);
    Titelleiste->setTextFormat(Qt::PlainText);
    Titelleiste->move(12, 5);
    Titelleiste->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette tp = Titelleiste->palette();
    tp.setColor(QPalette::WindowText, Qt::white);
    Titelleiste->setPalette(tp);
    Image1 = new TzImage(Ground);
    Image1->setGeometry(12, 32, 41, 41);
    Image1->SetTransparent(true);
    Label1 = new TMessageLabel(Ground);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(68, 32, 345, TextHeight);
    Panel1 = new QWidget(Ground);
    Panel1->setGeometry(8, PanelTop, 415, 40);
    Panel1->setFocusPolicy(Qt::NoFocus);
    OK = new TZEQRPanelClickBm(Panel1);
    Ja = new TZEQRPanelClickBm(Panel1);
    Nein = new TZEQRPanelClickBm(Panel1);
    Abbrechen = new TZEQRPanelClickBm(Panel1);
    SetupButton(OK, IDOK, "btn_ok");
    SetupButton(Ja, IDYES, "btn_yes");
    SetupButton(Nein, IDNO, "btn_no");
    SetupButton(Abbrechen, IDCANCEL, "btn_cancel");
    ImageList1 = new TZEQBmp16Array(this);
    for (const char* name : {"msg_error", "msg_question", "msg_warning", "msg_information"}) {
        const QImage pic = ControlPicture(QString::fromLatin1(name));
        ImageList1->BitMaps.BitMapAdd(pic);
    }

    MoveWindowByDragging(ZEQRPanel1, this);
}

void TZEQMBox::SetupButton(TZEQRPanelClickBm* b, int result, const char* picture)
{
    b->resize(93, 33);
    b->SetRBorderStyle(r3D);
    b->SetTabStop(true);
    b->ShowPicture(ControlPicture(QString::fromLatin1(picture)), {(93 - 28) / 2, 2});
    b->OnClick = [this, result](QObject*) { Answer(result); };
}

void TZEQMBox::Prepare(const std::string& Caption, const std::string& Text, int Flags, TColor Color1, TColor Color2,
                       const QString& FontName)
{
    color1_ = Color1;
    color2_ = Color2;
    fontName_ = FontName;
    QFont f = font();
    f.setFamily(FontName);
    setFont(f);
    QFont tf(FontName);
    tf.setPointSize(13);
    tf.setBold(true);
    Titelleiste->setFont(tf);
    QFont lf(FontName);
    lf.setPointSize(TextPointSize);
    Label1->setFont(lf);

    Ground->SetColor(Color1);
    ZEQRPanel1->SetColor(Color2);
    Panel1->setAutoFillBackground(true);
    QPalette pp = Panel1->palette();
    pp.setColor(QPalette::Window, ToQColor(Color1));
    Panel1->setPalette(pp);
    for (TZEQRPanelClickBm* b : {OK, Ja, Nein, Abbrechen}) {
        b->SetColor(Color1);
        ApplyTouchButtonConvention(b, true, Color1, Color2);
        // Enter acts as the click, then the button row goes away.
        b->OnKeyPress = [this, b](QObject*, char32_t& key) {
            if (key == 13 && b->isVisible()) {
                b->Click();
                Panel1->hide();
            }
        };
    }

    // Activation.
    Titelleiste->setText(QString::fromStdString(Caption));
    Titelleiste->adjustSize();
    Label1->setText(QString::fromStdString(Text));
    // A text longer than the box's lines makes the box taller, as far as
    // the screen allows, so that it is shown whole.
    int extra = std::max(0, static_cast<TMessageLabel*>(Label1)->TextHeightIn(Label1->width()) - TextHeight);
    if (const QScreen* s = screen())
        extra = std::min(extra, std::max(0, s->availableGeometry().height() - DesignHeight));
    setFixedSize(DesignWidth, DesignHeight + extra);
    Ground->resize(DesignWidth, DesignHeight + extra);
    Label1->resize(Label1->width(), TextHeight + extra);
    Panel1->move(Panel1->x(), PanelTop + extra);
    const int count = ImageList1->BitMaps.Count();
    icon_ = Flags == 0 ? 3 : (Flags / 16 - 1 < count ? Flags / 16 - 1 : 2);
    if (icon_ >= 0) {
        ImageList1->BitMaps.SetIndex(icon_);
        Image1->zBitMap.SetBitMap(ImageList1->BitMaps.BitMap());
        Image1->show();
    } else {
        Image1->zBitMap.SetBitMap(nullptr);
        Image1->hide();
    }
    const double G = Ground->width();
    const double wOK = OK->width(), wJa = Ja->width(), wNein = Nein->width();
    TZEQRPanelClickBm* buttons[4] = {OK, Ja, Nein, Abbrechen};
    bool shown[4] = {true, true, true, true};
    double left[4] = {DesignLeft[0], DesignLeft[1], DesignLeft[2], DesignLeft[3]};
    switch (Flags % 16) {
    case 0:
        shown[1] = shown[2] = shown[3] = false;
        left[0] = G / 2 - wOK / 2;
        break;
    case 1:
        shown[1] = shown[2] = false;
        left[0] = G / 2 - wOK - 7;
        left[3] = G / 2 + 7;
        break;
    case 2:
        shown[1] = shown[2] = shown[3] = false;
        break;
    case 3:
        shown[0] = false;
        left[1] = G / 2 - wJa - 7 - wNein / 2;
        left[2] = G / 2 - wNein / 2;
        left[3] = G / 2 + 7 + wNein / 2;
        break;
    case 4:
        shown[0] = shown[3] = false;
        left[1] = G / 2 - wJa - 7;
        left[2] = G / 2 + 7;
        break;
    case 5:
        shown[0] = false;
        break;
    default:
        break;
    }
    for (int i = 0; i < 4; ++i) {
        // Every computed position is truncated to whole pixels.
        buttons[i]->move(static_cast<int>(left[i]), 4);
        buttons[i]->setVisible(shown[i]);
    }
    Panel1->setFocus();
    if (shown[0])
        OK->setFocus();
    else if (shown[1])
        Ja->setFocus();
    result_ = 0;
}

std::string TZEQMBox::Text() const
{
    return Label1->text().toStdString();
}

std::string TZEQMBox::Caption() const
{
    return Titelleiste->text().toStdString();
}

void TZEQMBox::Answer(int result)
{
    result_ = result;
    accept();
}

void TZEQMBox::EscapePressed()
{
    // Escape answers Cancel where the box offers it; a box without Cancel
    // closes only by its buttons, so Escape never answers Yes, No or OK.
    if (!Abbrechen->isHidden())
        Answer(IDCANCEL);
}

void TZEQMBox::keyPressEvent(QKeyEvent* e)
{
    // Escape is the box's shortcut (EscapePressed); it never closes the
    // box as a dialog's reject would.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace velto
