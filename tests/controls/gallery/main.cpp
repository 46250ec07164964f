// Shows every touch control in one skinned window. With --screenshot FILE
// the window (and a message box beside it) is rendered offscreen into a
// PNG and the program ends.
#include "common/Units.h"
#include "controls/MmInch.h"
#include "controls/TouchStyle.h"
#include "controls/VarnokForm.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQRadioButton.h"
#include "controls/ZEQSeiten.h"
#include "controls/ZeqGrundEl.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>

#include <cstring>

using namespace velto;

namespace {

// The panel is given a transparent picture only when `picture` is set. The picture becomes element
// 0 of its list, 8 pixels from the left, and is centred vertically on the assumption that it is 28
// pixels high: (44 - 28) / 2 = 8. The caption starts at 42 when there is a picture and at 12
// otherwise, and is centred on the font height.
TZEQRPanelClickBm* Button(QWidget* parent, QRect geo, const std::string& caption, const char* picture,
                          TRBorderStyle style, TColor color)
{
    auto* b = new TZEQRPanelClickBm(parent);
    b->setGeometry(geo);
    b->SetRBorderStyle(style);
    b->SetColor(color);
    b->SetTabStop(true);
    if (picture) {
        b->Bmp16Arr.BitMapAdd(ControlPicture(QString::fromLatin1(picture)));
        b->SetBmpIndex(0);
        b->SetBmpTransparent(true);
        b->SetBmpOffX(8);
        b->SetBmpOffY((geo.height() - 28) / 2);
    }
    b->SetCaption(caption);
    b->SetCaptionLeft(picture ? 42 : 12);
    b->SetCaptionTop((geo.height() - b->fontMetrics().height()) / 2);
    // Applied last, after the geometry, picture and caption are set.
    ApplyTouchButtonConvention(b);
    return b;
}

QLabel* Note(QWidget* parent, int x, int y, const char* text)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    // Plain text, so a note's text is never read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->move(x, y);
    return l;
}

class Gallery : public TVNForm1 {
public:
    // Everything is created in the constructor; each control is parented to the ground panel or
    // one of its children, so Qt's parent tree owns and deletes them.
    Gallery()
    {
        resize(900, 620);
        auto* ground = new TZEQRPanel;
        ground->SetColor(0xE6DCD2);
        ground->SetRBorderStyle(rNone);
        // The ground panel fills the window and carries all the other controls.
        setCentralWidget(ground);

        auto* title = new TZEQRPanelBm(ground);
        title->setGeometry(8, 8, 876, 34);
        title->SetRBorderStyle(r3D);
        title->SetColor(ButtonColor);
        title->FontColor = clWhite;
        QFont tf = title->font();
        tf.setBold(true);
        tf.setPointSize(12);
        title->setFont(tf);
        title->SetCaption("Touch controls");
        title->SetCaptionLeft(14);
        title->SetCaptionTop(7);

        // Touch buttons in their looks.
        Note(ground, 12, 50, "Touch buttons: r3D, focus colour, pressed r3Di, r3Dr, rSingle, rNone");
        Button(ground, {12, 70, 130, 44}, "OK", "btn_ok", r3D, ButtonColor);
        Button(ground, {152, 70, 130, 44}, "Ja", "btn_yes", r3D, ButtonFocusColor);
        Button(ground, {292, 70, 130, 44}, "Nein", "btn_no", r3Di, ButtonColor);
        Button(ground, {432, 70, 130, 44}, "Abbrechen", "btn_cancel", r3Dr, ButtonColor);
        Button(ground, {572, 70, 130, 44}, "rSingle", nullptr, rSingle, clWhite);
        Button(ground, {712, 70, 130, 44}, "rNone", nullptr, rNone, 0xC8DCB4);

        // Check boxes, radio buttons.
        Note(ground, 12, 124, "Check boxes and radio buttons");
        const char* checks[] = {"Edge trim", "Grain direction", "Print labels"};
        for (int i = 0; i < 3; ++i) {
            auto* c = new TZEQCheckbox(ground);
            c->setGeometry(12, 142 + 44 * i, 200, 41);
            c->SetColor(0xE6DCD2);
            c->SetCaption(checks[i]);
            // Every box is checked except the middle one.
            c->SetChecked(i != 1);
        }
        // The three radio buttons are siblings inside this panel, so they form one group.
        auto* group = new TZEQRPanel(ground);
        group->setGeometry(222, 142, 200, 130);
        group->SetColor(ButtonFocusColor);
        group->SetRBorderStyle(r3D);
        const char* radios[] = {"Millimetres", "Inches", "Tenths"};
        for (int i = 0; i < 3; ++i) {
            auto* r = new TZEQRadioButton(group);
            r->setGeometry(8, 6 + 40 * i, 180, 38);
            r->SetColor(ButtonFocusColor);
            r->SetCaption(radios[i]);
            // Only the first radio button starts checked.
            r->SetChecked(i == 0);
        }

        // Progress bars.
        Note(ground, 432, 124, "Progress bars and pictures");
        auto* bar = new TZEQProgressBar(ground);
        bar->setGeometry(432, 142, 300, 24);
        bar->BackColor = TouchFocusColor;
        bar->ProgressColor = 12754302;
        // The horizontal bar shows 60 of 100; the vertical one shows 7 of 10.
        bar->SetMaxvalue(100);
        bar->SetProgress(60);
        auto* vbar = new TZEQProgressBar(ground);
        vbar->setGeometry(742, 142, 24, 130);
        vbar->Ausrichtung = orVertikal;
        vbar->BackColor = TouchFocusColor;
        vbar->ProgressColor = 12754302;
        vbar->SetMaxvalue(10);
        vbar->SetProgress(7);
        const char* icons[] = {"msg_error", "msg_question", "msg_warning", "msg_information"};
        for (int i = 0; i < 4; ++i) {
            auto* img = new TzImage(ground);
            img->setGeometry(432 + 52 * i, 180, 41, 41);
            img->zBitMap.SetBitMap(ControlPicture(QString::fromLatin1(icons[i])));
            img->SetTransparent(true);
        }

        // Page control with number edits and key check boxes.
        auto* pages = new TZEQSeiteControl(ground);
        pages->setGeometry(12, 290, 870, 300);
        pages->SetColor(ButtonFocusColor);
        pages->SetTabStop(true);
        auto* p1 = new TZEQSeite(pages);
        p1->SetCaption("Board sizes");
        auto* p2 = new TZEQSeite(pages);
        p2->SetCaption("Trims");
        // Gives the second tab a minimum width of 120.
        p2->TabMinWidth = 120;
        auto* p3 = new TZEQSeite(pages);
        p3->SetCaption("Export");
        const char* labels[] = {"Length (mm)", "Width (mm)", "Length (inch)", "Kerf (mm)"};
        for (int i = 0; i < 4; ++i) {
            Note(p1, 16, 20 + 44 * i, labels[i]);
            auto* e = new TMmInch(p1);
            e->setGeometry(140, 14 + 44 * i, 140, 32);
            QFont ef = e->font();
            ef.setPointSize(12);
            e->setFont(ef);
            e->SetMaxValue(9999.9);
            e->SetValDezMM(1);
            // Only the third edit shows inches.
            e->SetValINCH(i == 2);
            // The first three values are 2800, 2070 and 1340 (2800 - 730 * i); the fourth edit
            // shows 4.4 and is disabled.
            e->SetValue(i == 3 ? 4.4 : 2800.0 - 730 * i);
            if (i == 3)
                e->SetEnabled(false);
        }
        for (int i = 0; i < 3; ++i) {
            auto* k = new TKeyCheckBox(p1);
            k->setText(QString::fromLatin1(i == 0 ? "linksbund" : i == 1 ? "allgross" : "allklein"));
            k->move(330, 20 + 30 * i);
            k->setChecked(i == 1);
        }
        // The first page is made active so that its edits and key check boxes are visible.
        pages->SetActivePage(p1);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Screenshot mode needs both the flag and a file name; anything else runs the window
    // interactively.
    const bool shot = argc >= 3 && std::strcmp(argv[1], "--screenshot") == 0;
    if (shot)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Gallery g;
    if (!shot) {
        g.show();
        // In interactive mode a message box opens over the shown window before the event loop
        // starts.
        TZEQBox box(&g);
        box.Color1 = TouchFocusColor;
        box.Color2 = TouchButtonColor;
        box.MessageBox("Every control of the touch library is shown in this window.", "velto_plan", 64);
        return app.exec();
    }
    g.show();
    // The output is 460 pixels wider than the window, leaving room for the message box, and the
    // background is filled first.
    QImage out(g.width() + 460, g.height(), QImage::Format_RGB32);
    out.fill(QColor(60, 60, 60));
    {
        QImage win(g.size(), QImage::Format_RGB32);
        win.fill(QColor(60, 60, 60));
        // The window is rendered into its own image and then copied to the left edge of the
        // output.
        g.render(&win);
        QPainter p(&out);
        p.drawImage(0, 0, win);
        TZEQMBox box(&g);
        box.Prepare("Save the order?", "The order \"Kitchen 12\" has been changed. Save it before closing?", 35,
                    TouchFocusColor, TouchButtonColor, "arial");
        // The box is shown before it is rendered, as the window was.
        box.show();
        QImage mb(box.size(), QImage::Format_RGB32);
        mb.fill(QColor(60, 60, 60));
        box.render(&mb);
        // The box is placed 15 pixels to the right of the window and 40 pixels down.
        p.drawImage(g.width() + 15, 40, mb);
    }
    // Exits with 0 when the PNG was written and 1 otherwise.
    return out.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
