// The main window's controls, built from one table: each row names a
// control, its kind, its parent, its place, its caption key and its
// command; the kind decides its look and wiring. The rows are in creation
// order, which is also the order of the panels' items and of the focus
// chain.
#include "app/MainForm.h"

#include "app/MenuRules.h"
#include "common/Language.h"
#include "common/QtText.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "print/PrintSelection.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

#include <type_traits>

namespace velto {

namespace {

// Draws a 27 by 27 picture on ButtonColor with a white glyph two pixels wide. Kind 0 is a bar near
// the bottom, kind 1 is a rectangle, and any other kind is a cross. Picture passes 0, 1 and 2 for
// minimise, maximise and close.
QImage TitleButtonPicture(int kind)
{
    QImage img(27, 27, QImage::Format_RGB16);
    img.fill(ToQColor(ButtonColor));
    QPainter p(&img);
    p.setPen(QPen(Qt::white, 2));
    switch (kind) {
    case 0: p.drawLine(7, 19, 20, 19); break;                    // minimise
    case 1: p.drawRect(7, 7, 13, 12); break;                     // maximise
    default: p.drawLine(7, 7, 20, 20); p.drawLine(20, 7, 7, 20); // close
    }
    return img;
}

// The keyboard glyph is an outline 30 by 20 with three rows of six 3-pixel keys on a 5-pixel pitch
// starting at (4, 4). For example, the last column starts at x = 4 + 5 * 5 = 29 and the last row
// at y = 14, so every key stays inside the outline.
QImage KeyboardPicture()
{
    QImage img(33, 23, QImage::Format_RGB16);
    img.fill(ToQColor(ButtonColor));
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawRect(1, 1, 30, 20);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            p.fillRect(4 + c * 5, 4 + r * 5, 3, 3, Qt::white);
    return img;
}

// A bin drawn with antialiasing: the body, the lid line across the top, a short handle above it
// and two upright stripes inside the body.
QImage DeletePicture()
{
    QImage img(32, 32, QImage::Format_RGB16);
    img.fill(ToQColor(ButtonColor));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.drawRect(9, 10, 14, 17);
    p.drawLine(6, 8, 26, 8);
    p.drawLine(13, 5, 19, 5);
    p.drawLine(13, 13, 13, 24);
    p.drawLine(19, 13, 19, 24);
    return img;
}

} // namespace

// Both the Window role and the widget's own background role get the colour. Buttons paint with the
// Button role, so setting only Window would leave them unchanged. Without autoFillBackground the
// palette colour would not be painted at all.
void FillBackground(QWidget* W, TColor Color)
{
    QPalette pal = W->palette();
    pal.setColor(QPalette::Window, ToQColor(Color));
    pal.setColor(W->backgroundRole(), ToQColor(Color)); // Button for buttons
    W->setPalette(pal);
    W->setAutoFillBackground(true);
}

namespace {

// A white caption on the touch colours.
void MakeWhite(QLabel* Label)
{
    // Plain text keeps a caption that contains markup characters from being read as rich text.
    Label->setTextFormat(Qt::PlainText);
    QPalette pal = Label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    Label->setPalette(pal);
}

// Stores a built control in the window's field Member.
template <auto Member>
void Keep(TMainControls& Controls, QObject* Built)
{
    using T = std::remove_pointer_t<std::remove_reference_t<decltype(Controls.*Member)>>;
    // T is found by stripping the reference that .* yields and then the pointer, so
    // Keep<&C::MDIClient> casts to QMdiArea. qobject_cast returns null when the built object is
    // not a T, so a row whose kind does not match its field leaves that field null.
    Controls.*Member = qobject_cast<T*>(Built);
}

} // namespace

// What a row builds.
enum class TControlKind {
    MenuBar,         // the bar along the top edge
    BarButton,       // a menu button on the bar (bold caption)
    TitleArea,       // the title area on the bar
    TitleLabel,      // a white label of the title area, which drags the window as the bar does
    TitleButton,     // a picture button of the title area
    ChildArea,       // the MDI area below the bar
    MenuPanel,       // a drop-down panel hanging below the bar
    MenuItem,        // an item stacked on its drop-down panel
    PrintItem,       // an item of the print panel, offered by its keyword
    WindowListItem,  // f1 … f8 of the window list
    CentredPanel,    // a panel shown in the middle of the window
    PanelLabel,      // the white heading of a centred panel
    NameBox,         // the layout-name box of a table-layout panel
    LanguageList,    // the scrolled list of the language panel
    PanelButton,     // a picture button of a centred panel
    DeskButton,      // a picture button of a table-layout panel; Escape closes the panel
    CollectivePanel, // the collective-order panel, built by the collective-order commands
    Shortcut,        // an item of the invisible shortcut menu
};

// None produces a null QImage from Picture. Ok and Cancel come from named control pictures, and
// the others are drawn in this file.
enum class TPicture { None, Keyboard, Minimise, Maximise, Close, Ok, Cancel, Delete };

// One row of the control table. The defaulted members let a row stop after the fields it needs;
// the window-list rows give only name, kind and parent. Report and ShortcutKey come last, so rows
// that need them spell out every earlier field, as the shortcut rows do with TPicture::None, {}
// and nullptr.
struct TControlSpec {
    const char* Name;
    TControlKind Kind;
    const char* Parent = nullptr; // null: the client area
    QRect Geometry{};             // null: placed by the layout
    TTextKey Caption{};           // none: no caption
    // Called through this->* on the main window; a null value means the control gets no click
    // handler.
    void (TFormMain::*OnClick)() = nullptr;
    // One Keep instantiation, or null for rows that are stored some other way: f1 … f8 go into
    // ui_.f inside MakeControl.
    void (*KeepAs)(TMainControls&, QObject*) = nullptr;
    TPicture Picture = TPicture::None;
    QPoint PictureAt{};                          // the picture's offset in the button
    void (TPrintSelection::*Report)() = nullptr; // print items: the report of the active order window
    // Read only by Shortcut rows.
    QKeyCombination ShortcutKey{};
};

namespace {

QImage Picture(TPicture Kind)
{
    switch (Kind) {
    case TPicture::Keyboard: return KeyboardPicture();
    case TPicture::Minimise: return TitleButtonPicture(0);
    case TPicture::Maximise: return TitleButtonPicture(1);
    case TPicture::Close: return TitleButtonPicture(2);
    case TPicture::Ok: return ControlPicture(QStringLiteral("btn_ok"));
    case TPicture::Cancel: return ControlPicture(QStringLiteral("btn_cancel"));
    case TPicture::Delete: return DeletePicture();
    case TPicture::None: break;
    }
    return QImage();
}

} // namespace

// Builds every control by walking Table top to bottom. A row's parent must come earlier in the
// table, because the parent is looked up among the controls already built.
void TFormMain::BuildControls()
{
    using K = TControlKind;
    using F = TFormMain;
    using C = TMainControls;
    // Every bar button gets this same place here. ApplyLanguageTexts calls LayoutMenuBar after it
    // has set the captions.
    constexpr QRect BarButtonPlace(0, 0, 100, MainBarHeight);
    // A drop-down panel starts one pixel above the bar's bottom edge (y = 40 with a bar 41 high)
    // and begins one item tall. MakeControl then grows it by one item height for each item, so
    // AuftrMenu with nine items ends up 9 * 41 = 369 pixels high.
    const auto menuPanel = [](int Width) { return QRect(0, MainBarHeight - 1, Width, MainItemHeight); };
    // Three 100-wide buttons at x = 12, 130 and 248 leave 18-pixel gaps and end at 348, which is
    // 12 pixels inside the 360-wide panel. At y = 84 with a height of 56 they end 10 pixels above
    // the panel's bottom edge at 150.
    const auto deskButton = [](int X) { return QRect(X, 84, 100, 56); };
    // clang-format off
    static const TControlSpec Table[] = {
        // name, kind, parent, place, caption, command, kept as; picture and its offset, report, shortcut
        {"ZEQRPanelClickBm1", K::MenuBar, nullptr, {0, 0, 890, MainBarHeight}, {}, nullptr, Keep<&C::ZEQRPanelClickBm1>},
        {"MMAuftr", K::BarButton, "ZEQRPanelClickBm1", BarButtonPlace, TextKey("FORMMAIN", "MMAuftr"), &F::MMAuftrClick, Keep<&C::MMAuftr>},
        {"MMMat", K::BarButton, "ZEQRPanelClickBm1", BarButtonPlace, TextKey("FORMMAIN", "MMMat"), &F::MMMatClick, Keep<&C::MMMat>},
        {"MMKonfig", K::BarButton, "ZEQRPanelClickBm1", BarButtonPlace, TextKey("FORMMAIN", "MMKonfig"), &F::MMKonfigClick, Keep<&C::MMKonfig>},
        {"MMFenst", K::BarButton, "ZEQRPanelClickBm1", BarButtonPlace, TextKey("FORMMAIN", "MMFenst"), &F::MMFenstClick, Keep<&C::MMFenst>},
        {"MMKeyboard", K::BarButton, "ZEQRPanelClickBm1", BarButtonPlace, {}, &F::l1Click, Keep<&C::MMKeyboard>, TPicture::Keyboard, {8, 9}},
        {"ZEQRPanelClick1", K::TitleArea, "ZEQRPanelClickBm1", {}, {}, nullptr, Keep<&C::ZEQRPanelClick1>},
        {"Label3", K::TitleLabel, "ZEQRPanelClick1", {}, {}, nullptr, Keep<&C::Label3>},
        {"InfLbl", K::TitleLabel, "ZEQRPanelClick1", {}, {}, nullptr, Keep<&C::InfLbl>},
        {"Label4", K::TitleLabel, "ZEQRPanelClick1", {}, {}, nullptr, Keep<&C::Label4>},
        {"MinButton", K::TitleButton, "ZEQRPanelClick1", {}, {}, &F::MinButtonClick, Keep<&C::MinButton>, TPicture::Minimise, {6, 5}},
        {"MaxButton", K::TitleButton, "ZEQRPanelClick1", {}, {}, &F::MaxButtonClick, Keep<&C::MaxButton>, TPicture::Maximise, {6, 5}},
        {"ZEQRPanelClickBm2", K::TitleButton, "ZEQRPanelClick1", {}, {}, &F::Label3Click, Keep<&C::ZEQRPanelClickBm2>, TPicture::Close, {6, 5}},
        {"MDIClient", K::ChildArea, nullptr, {}, {}, nullptr, Keep<&C::MDIClient>},

        {"AuftrMenu", K::MenuPanel, nullptr, menuPanel(249), {}, nullptr, Keep<&C::AuftrMenu>},
        {"MMAuftrNeu", K::MenuItem, "AuftrMenu", {}, TextKey("FORMMAIN", "MMAuftrNeu"), &F::MMAuftrNeuClick, Keep<&C::MMAuftrNeu>},
        {"MMAuftrOffnen", K::MenuItem, "AuftrMenu", {}, TextKey("FORMMAIN", "MMAuftroffnen"), &F::MMAuftroffnenClick, Keep<&C::MMAuftrOffnen>},
        {"MMAMSammelauftrag", K::MenuItem, "AuftrMenu", {}, TextKey("FormMain", "SOrderstellen"), &F::MMAMSammelauftragClick, Keep<&C::MMAMSammelauftrag>},
        {"MMAMSOrdoffnen", K::MenuItem, "AuftrMenu", {}, TextKey("FOrmMain", "SOrdoffnen"), &F::MMAMSOrdoffnenClick, Keep<&C::MMAMSOrdoffnen>},
        {"MMAuftrSave", K::MenuItem, "AuftrMenu", {}, TextKey("FORMMAIN", "Save"), &F::MMAuftrSaveClick, Keep<&C::MMAuftrSave>},
        {"MMAuftrSaveAs", K::MenuItem, "AuftrMenu", {}, TextKey("FORMMAIN", "saveas"), &F::MMAuftrSaveAsClick, Keep<&C::MMAuftrSaveAs>},
        {"MMAMAUFTRDISK", K::MenuItem, "AuftrMenu", {}, TextKey("auftr", "AuftrtoDisk"), &F::MMAMAUFTRDISKClick, Keep<&C::MMAMAUFTRDISK>},
        {"MMAuftrImport", K::MenuItem, "AuftrMenu", {}, TextKey("FORMMAIN", "MMAuftrImport"), &F::MMAuftrImportClick, Keep<&C::MMAuftrImport>},
        {"MMAuftrExit", K::MenuItem, "AuftrMenu", {}, TextKey("FORMMAIN", "MMschließen"), &F::MMAuftrExitClick, Keep<&C::MMAuftrExit>},

        {"MatMenu", K::MenuPanel, nullptr, menuPanel(289), {}, nullptr, Keep<&C::MatMenu>},
        {"MMMatNeu", K::MenuItem, "MatMenu", {}, TextKey("FORMMAIN", "MMMatNeu"), &F::MMMatNeuClick, Keep<&C::MMMatNeu>},
        {"MMMatOffnen", K::MenuItem, "MatMenu", {}, TextKey("FORMMAIN", "MMMatOffnen"), &F::MMMatoffnenClick, Keep<&C::MMMatOffnen>},
        {"MMMatSave", K::MenuItem, "MatMenu", {}, TextKey("FORMMAIN", "save"), &F::MMMatSaveClick, Keep<&C::MMMatSave>},
        {"MMMatSaveAs", K::MenuItem, "MatMenu", {}, TextKey("FORMMAIN", "saveas"), &F::MMMatSaveAsClick, Keep<&C::MMMatSaveAs>},
        {"MMMatExit", K::MenuItem, "MatMenu", {}, TextKey("FORMMAIN", "MMschließen"), &F::MMMatExitClick, Keep<&C::MMMatExit>},
        {"MMMATSTAMM", K::MenuItem, "MatMenu", {}, TextKey("mat", "Matstamm"), &F::MMMATSTAMMClick, Keep<&C::MMMATSTAMM>},
        {"MMMatAkt", K::MenuItem, "MatMenu", {}, TextKey("Auftr", "MatStammakutualisieren"), &F::MMMatAktClick, Keep<&C::MMMatAkt>},

        {"KonfigMenu", K::MenuPanel, nullptr, menuPanel(285), {}, nullptr, Keep<&C::KonfigMenu>},
        {"MMKOnfigKOnfig", K::MenuItem, "KonfigMenu", {}, TextKey("FORMMAIN", "MMKonfigKonfig"), &F::MMKonfigKonfigClick, Keep<&C::MMKOnfigKOnfig>},
        {"MMKonfigSprach", K::MenuItem, "KonfigMenu", {}, TextKey("FORMMAIN", "MMKonfigSprach"), &F::SprachClick, Keep<&C::MMKonfigSprach>},
        {"MMHilfeHandbuch", K::MenuItem, "KonfigMenu", {}, TextKey("FORMMAIN", "MMHandbuch"), &F::MMHILFEHandbuchClick, Keep<&C::MMHilfeHandbuch>},
        {"MMHilfeInfo", K::MenuItem, "KonfigMenu", {}, TextKey("FORMMAIN", "MMHilfeInfo"), &F::MMHilfeInfoClick, Keep<&C::MMHilfeInfo>},
        {"MMKonfigLoadTab", K::MenuItem, "KonfigMenu", {}, TextKey("FORMMAIN", "MMLoadDesign"), &F::MMKonfigLoadTabClick, Keep<&C::MMKonfigLoadTab>},
        {"MMHillfeSaveTab", K::MenuItem, "KonfigMenu", {}, TextKey("FORMMAIN", "MMSaveDesign"), &F::MMHilfeParaubernahmeClick, Keep<&C::MMHillfeSaveTab>},
        {"MMMDi", K::MenuItem, "KonfigMenu", {}, TextKey("FORMMAIN", "MMFenster"), &F::MMMDiClick, Keep<&C::MMMDi>},

        {"FenstMenu", K::MenuPanel, nullptr, menuPanel(225), {}, nullptr, Keep<&C::FenstMenu>},
        {"DruckerSetup", K::PrintItem, "FenstMenu", {}, TextKey("Auftr", "Druckersetup"), &F::DruckerSetupClick, Keep<&C::DruckerSetup>},
        {"MatMPPrint", K::PrintItem, "FenstMenu", {}, TextKey("Mat", "Matdrucken"), &F::MatMPPrintClick, Keep<&C::MatMPPrint>},
        {"AMStuckl", K::PrintItem, "FenstMenu", {}, TextKey("Auftr", "Stucklist"), nullptr, Keep<&C::AMStuckl>, TPicture::None, {}, &TPrintSelection::AMStucklClick},
        {"AMSchnitt", K::PrintItem, "FenstMenu", {}, TextKey("Auftr", "Schnittplan"), nullptr, Keep<&C::AMSchnitt>, TPicture::None, {}, &TPrintSelection::AMschnittClick},
        {"AMMatverblist", K::PrintItem, "FenstMenu", {}, TextKey("Auftr", "Materialverbrauchl"), nullptr, Keep<&C::AMMatverblist>, TPicture::None, {}, &TPrintSelection::AMMatverblistClick},
        {"AMPressplanp", K::PrintItem, "FenstMenu", {}, TextKey("Auftr", "Pressplanstkllist"), nullptr, Keep<&C::AMPressplanp>, TPicture::None, {}, &TPrintSelection::ZEQRPanelClickBm5Click},
        {"AMfehlerlist", K::PrintItem, "FenstMenu", {}, TextKey("Auftr", "Fehlerliste"), nullptr, Keep<&C::AMfehlerlist>, TPicture::None, {}, &TPrintSelection::AMfehlerlistClick},

        {"MDIMenu", K::MenuPanel, nullptr, menuPanel(225), {}, nullptr, Keep<&C::MDIMenu>},
        {"f1", K::WindowListItem, "MDIMenu"},
        {"f2", K::WindowListItem, "MDIMenu"},
        {"f3", K::WindowListItem, "MDIMenu"},
        {"f4", K::WindowListItem, "MDIMenu"},
        {"f5", K::WindowListItem, "MDIMenu"},
        {"f6", K::WindowListItem, "MDIMenu"},
        {"f7", K::WindowListItem, "MDIMenu"},
        {"f8", K::WindowListItem, "MDIMenu"},

        // Table layouts: the save panel, then the load panel.
        {"Panel2", K::CentredPanel, nullptr, {0, 0, 360, 150}, {}, nullptr, Keep<&C::Panel2>},
        {"Label5", K::PanelLabel, "Panel2", {12, 8, 336, 26}, {}, nullptr, Keep<&C::Label5>},
        {"ComboBox1", K::NameBox, "Panel2", {12, 38, 336, 34}, {}, nullptr, Keep<&C::ComboBox1>},
        {"ZEQRPanelClickBm3", K::DeskButton, "Panel2", deskButton(12), {}, &F::ZEQRPanelClickBm3Click, Keep<&C::ZEQRPanelClickBm3>, TPicture::Ok, {30, 10}},
        {"ZEQRPanelClickBm11", K::DeskButton, "Panel2", deskButton(130), {}, &F::ZEQRPanelClickBm11Click, Keep<&C::ZEQRPanelClickBm11>, TPicture::Delete, {30, 10}},
        {"bmpnlesc", K::DeskButton, "Panel2", deskButton(248), {}, &F::bmpnlescClick, Keep<&C::bmpnlesc>, TPicture::Cancel, {30, 10}},
        {"Panel3", K::CentredPanel, nullptr, {0, 0, 360, 150}, {}, nullptr, Keep<&C::Panel3>},
        {"Label6", K::PanelLabel, "Panel3", {12, 8, 336, 26}, {}, nullptr, Keep<&C::Label6>},
        {"ComboBox2", K::NameBox, "Panel3", {12, 38, 336, 34}, {}, nullptr, Keep<&C::ComboBox2>},
        {"ZEQRPanelClickBm6", K::DeskButton, "Panel3", deskButton(12), {}, &F::ZEQRPanelClickBm6Click, Keep<&C::ZEQRPanelClickBm6>, TPicture::Ok, {30, 10}},
        {"ZEQRPanelClickBm10", K::DeskButton, "Panel3", deskButton(130), {}, &F::ZEQRPanelClickBm10Click, Keep<&C::ZEQRPanelClickBm10>, TPicture::Delete, {30, 10}},
        {"ZEQRPanelClickBm7", K::DeskButton, "Panel3", deskButton(248), {}, &F::ZEQRPanelClickBm7Click, Keep<&C::ZEQRPanelClickBm7>, TPicture::Cancel, {30, 10}},

        {"pnlSammelOrder", K::CollectivePanel},

        {"Sprachpnl", K::CentredPanel, nullptr, {0, 0, 300, 330}, {}, nullptr, Keep<&C::Sprachpnl>},
        {"Label7", K::PanelLabel, "Sprachpnl", {12, 8, 276, 26}, TextKey("FORMMAIN", "MMKonfigSprach"), nullptr, Keep<&C::Label7>},
        {"ScrollBox1", K::LanguageList, "Sprachpnl", {12, 38, 276, 214}, {}, nullptr, Keep<&C::ScrollBox1>},
        {"ZEQRPanelClickBm9", K::PanelButton, "Sprachpnl", {12, 262, 130, 56}, {}, &F::SprachOk, Keep<&C::ZEQRPanelClickBm9>, TPicture::Ok, {30, 10}},
        {"ZEQRPanelClickBm8", K::PanelButton, "Sprachpnl", {158, 262, 130, 56}, {}, &F::SprachCancel, Keep<&C::ZEQRPanelClickBm8>, TPicture::Cancel, {45, 10}},

        // The invisible shortcut menu.
        {"Auftrag1", K::Shortcut, nullptr, {}, {}, &F::MMAuftrClick, Keep<&C::Auftrag1>, TPicture::None, {}, nullptr, Qt::Key_F1},
        {"Material1", K::Shortcut, nullptr, {}, {}, &F::MMMatClick, Keep<&C::Material1>, TPicture::None, {}, nullptr, Qt::Key_F2},
        {"Konfiguration1", K::Shortcut, nullptr, {}, {}, &F::MMKonfigClick, Keep<&C::Konfiguration1>, TPicture::None, {}, nullptr, Qt::Key_F3},
        {"Fenster1", K::Shortcut, nullptr, {}, {}, &F::MMFenstClick, Keep<&C::Fenster1>, TPicture::None, {}, nullptr, Qt::Key_F4},
        {"ende", K::Shortcut, nullptr, {}, {}, &F::Label3Click, Keep<&C::ende>, TPicture::None, {}, nullptr, Qt::Key_F5},
        {"MDI1", K::Shortcut, nullptr, {}, {}, &F::MMMDiClick, Keep<&C::MDI1>, TPicture::None, {}, nullptr, Qt::Key_F6},
        {"MenuTaste", K::Shortcut, nullptr, {}, {}, &F::MenuTasteClick, Keep<&C::MenuTaste>, TPicture::None, {}, nullptr, Qt::SHIFT | Qt::Key_F6},
    };
    // clang-format on

    ui_.Client = new QWidget(this);
    ui_.Client->setObjectName(QStringLiteral("Client"));
    // The client gets the touch focus colour and Arial at 12 points. The rows are built as its
    // descendants and take this font unless they set their own; bar buttons copy it and make it
    // bold.
    FillBackground(ui_.Client, TouchFocusColor);
    setCentralWidget(ui_.Client);
    ui_.Client->installEventFilter(this);
    QFont font(QStringLiteral("arial"));
    font.setPointSize(12);
    ui_.Client->setFont(font);

    // Maps each built widget's name to the widget so later rows can name it as their parent.
    // QActions are not widgets and are never entered. For a name not yet built, value() returns
    // null.
    QHash<QString, QWidget*> built;
    for (const TControlSpec& row : Table) {
        // A row without a parent goes on the client area.
        QWidget* parent = row.Parent ? built.value(QString::fromLatin1(row.Parent)) : ui_.Client;
        QObject* control = MakeControl(row, parent);
        // The name is set after construction for every kind, including the collective panel, which
        // MakeControl returns rather than creates.
        control->setObjectName(QString::fromLatin1(row.Name));
        if (auto* w = qobject_cast<QWidget*>(control))
            built.insert(control->objectName(), w);
        if (row.KeepAs)
            row.KeepAs(ui_, control);
        // Rows with a caption key are recorded so that ApplyLanguageTexts can set their text in
        // the current language each time it runs.
        if (row.Caption.Key)
            captions_.push_back({control, row.Caption});
    }

    // F5 is the key of the "ende" shortcut, which calls Label3Click just as the title area's close
    // button does.
    ui_.Label4->setText(QStringLiteral("F5"));
    // Present but never shown.
    ui_.MMMATSTAMM->hide();
    ui_.MMMatAkt->hide();
    // The window-list item keeps its panel open.
    ui_.MMMDi->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        // Runs when the mouse is released on the window-list item; while the item is still shown
        // it gets back the r3D border that MakeButton gives it.
        if (ui_.MMMDi->isVisible())
            ui_.MMMDi->SetRBorderStyle(r3D);
    };

    // The box is parented to the main window itself, not to the client area, and takes the touch
    // focus and touch button colours.
    ui_.ZEQBox1 = new TZEQBox(this);
    ui_.ZEQBox1->setObjectName(QStringLiteral("ZEQBox1"));
    ui_.ZEQBox1->Color1 = TouchFocusColor;
    ui_.ZEQBox1->Color2 = TouchButtonColor;

    // Neither timer is started here. Timer1 fires every 500 ms and Timer2 every 2 ms once started.
    ui_.Timer1 = new QTimer(this);
    ui_.Timer1->setInterval(500);
    connect(ui_.Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
    ui_.Timer2 = new QTimer(this);
    ui_.Timer2->setInterval(2);
    connect(ui_.Timer2, &QTimer::timeout, this, &TFormMain::Timer2Timer);

    // The starting width matches the 890-pixel menu bar row.
    resize(890, 609);
}

// Creates the control a row describes on Parent and wires its command. Each case sets only what
// its kind needs.
QObject* TFormMain::MakeControl(const TControlSpec& Row, QWidget* Parent)
{
    using K = TControlKind;
    // The member pointer is copied into the handler, so the button does not refer to the row after
    // the build loop has moved on. A row without OnClick leaves the button without a handler.
    const auto click = [this, &Row](TZEQRPanelClickBm* b) {
        if (Row.OnClick)
            b->OnClick = [this, handler = Row.OnClick](QObject*) { (this->*handler)(); };
    };
    const auto picture = [&Row](TZEQRPanelClickBm* b, bool Transparent) {
        b->ShowPicture(Picture(Row.Picture), Row.PictureAt, Transparent);
    };
    switch (Row.Kind) {
    case K::MenuBar:
    case K::TitleArea: {
        // The bar is a TZEQRPanelClickBm and the title area a TZEQRPanelClick, and both are
        // handled here as TZEQRPanel. The title-area row has an empty rect, which is invalid, so
        // its geometry is left unset here.
        TZEQRPanel* bar = Row.Kind == K::MenuBar ? static_cast<TZEQRPanel*>(new TZEQRPanelClickBm(Parent))
                                                 : new TZEQRPanelClick(Parent);
        bar->SetRBorderStyle(r3D);
        bar->SetColor(ButtonColor);
        if (Row.Geometry.isValid())
            bar->setGeometry(Row.Geometry);
        // Dragging the bar or the title area goes through ConnectTitleDrag, and the main window's
        // event filter also watches both.
        ConnectTitleDrag(bar);
        bar->installEventFilter(this);
        return bar;
    }
    case K::BarButton: {
        auto* b = MakeButton(Parent);
        b->setGeometry(Row.Geometry);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        click(b);
        // Among the bar buttons only MMKeyboard has a picture; the others show captions.
        if (Row.Picture != TPicture::None)
            picture(b, false);
        return b;
    }
    case K::TitleLabel: {
        auto* l = new QLabel(Parent);
        MakeWhite(l);
        // The main window filters the label's events, which is how a title label drags the window
        // as the bar does.
        l->installEventFilter(this);
        return l;
    }
    case K::TitleButton: {
        auto* b = MakeButton(Parent);
        // Title buttons always get their picture, drawn opaque.
        picture(b, false);
        click(b);
        return b;
    }
    case K::ChildArea: {
        auto* area = new QMdiArea(Parent);
        area->setBackground(ToQColor(TouchFocusColor));
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Qt reports a null sub-window when no child is active, for example while a dialog has
        // focus. Only non-null sub-windows are kept, so ActiveChild can fall back on lastActive_
        // when currentSubWindow() is null.
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sw) {
            if (sw)
                lastActive_ = sw;
        });
        return area;
    }
    case K::MenuPanel: {
        auto* p = new TZEQRPanelClickBm(Parent);
        p->SetRBorderStyle(r3Dr);
        p->SetColor(TouchButtonColor);
        p->setGeometry(Row.Geometry);
        // A panel whose items are all disabled holds the focus itself, so that
        // the housekeeping timer leaves it open while it is looked at.
        p->setFocusPolicy(Qt::ClickFocus);
        // The panel stays hidden until a menu command shows it, and the main window's filter
        // watches its events.
        p->installEventFilter(this);
        p->hide();
        return p;
    }
    case K::MenuItem:
    case K::PrintItem:
    case K::WindowListItem: {
        // These rows must name a MenuPanel row as their parent, since the parent is cast to
        // TZEQRPanelClickBm without a check.
        auto* panel = static_cast<TZEQRPanelClickBm*>(Parent);
        auto* b = MakeButton(panel);
        // The new button is already a direct child, so count minus one is its 0-based position.
        // For the third item on AuftrMenu the count is 3, giving index 2 and y = 82. Children of
        // other types are not counted.
        const int index =
            static_cast<int>(panel->findChildren<TZEQRPanelClickBm*>(Qt::FindDirectChildrenOnly).size()) - 1;
        b->setGeometry(0, index * MainItemHeight, panel->width(), MainItemHeight);
        SetupItem(b);
        // The panel grows to fit each new item; after f8 the MDIMenu panel is 8 * 41 = 328 pixels
        // high.
        panel->resize(panel->width(), (index + 1) * MainItemHeight);
        if (Row.Kind == K::PrintItem)
            b->setProperty("HelpKeyword", Q(PrintItemKeyword(Row.Name)));
        if (Row.Kind == K::WindowListItem) {
            // f1 … f8 carry Tag 1 … 8.
            b->setProperty("Tag", index + 1);
            // f1 … f8 must be the only buttons on MDIMenu for f1 to land in f[0] and for the eight
            // entries of f to be enough.
            ui_.f[index] = b;
            // One handler serves all eight items; it receives the button, whose Tag tells which
            // entry was chosen.
            b->OnClick = [this, b](QObject*) { f1Click(b); };
        } else if (Row.Report) {
            // Report rows run that TPrintSelection member through RunOrderReport; those rows have
            // no OnClick.
            b->OnClick = [this, report = Row.Report](QObject*) { RunOrderReport(report); };
        } else {
            click(b);
        }
        return b;
    }
    case K::CentredPanel: {
        // Only the size is set; nothing here positions the panel, which starts hidden.
        auto* p = new TZEQRPanel(Parent);
        p->SetRBorderStyle(r3Dr);
        p->SetColor(TouchButtonColor);
        p->resize(Row.Geometry.size());
        p->hide();
        return p;
    }
    case K::PanelLabel: {
        auto* l = new QLabel(Parent);
        MakeWhite(l);
        l->setGeometry(Row.Geometry);
        return l;
    }
    case K::NameBox: {
        auto* box = new QComboBox(Parent);
        // The box is editable, but NoInsert keeps a typed name from being added to the drop-down
        // list when Enter is pressed.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setGeometry(Row.Geometry);
        // Enter in a name box acts as the panel's first button.
        box->installEventFilter(this);
        return box;
    }
    case K::LanguageList: {
        // The inner widget resizes with the scroll area and takes the touch focus colour. The
        // language radio buttons are placed in it only while the panel is open.
        auto* list = new QScrollArea(Parent);
        list->setGeometry(Row.Geometry);
        list->setWidgetResizable(true);
        auto* inner = new QWidget;
        FillBackground(inner, TouchFocusColor);
        list->setWidget(inner);
        return list;
    }
    case K::PanelButton:
    case K::DeskButton: {
        auto* b = MakeButton(Parent);
        // Panel and desk buttons draw their pictures transparent, unlike the bar and title
        // buttons.
        picture(b, true);
        b->setGeometry(Row.Geometry);
        click(b);
        if (Row.Kind == K::DeskButton)
            b->OnKeyDown = [b, Parent](QObject*, int& key, Qt::KeyboardModifiers) {
                if (key == Qt::Key_Escape && b->isVisible())
                    Parent->hide();
            };
        return b;
    }
    // The collective panel is built by BuildSammelPanel. Its row has no parent or KeepAs; the loop
    // only names the panel and records it among the built widgets.
    case K::CollectivePanel: BuildSammelPanel(); return ui_.pnlSammelOrder;
    case K::Shortcut: {
        // Because the actions are added to the main window with a window-wide context, F1 to F6
        // and Shift+F6 work anywhere in it, including inside a child, without any visible menu.
        // Every shortcut row supplies a handler, which this connect calls unchecked.
        auto* a = new QAction(this);
        a->setShortcut(QKeySequence(Row.ShortcutKey));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, handler = Row.OnClick] { (this->*handler)(); });
        addAction(a);
        return a;
    }
    }
    return nullptr;
}

// Builds the standard touch button: ButtonColor, a white caption placed at (10, 11), and a tab
// stop. Table rows pass no name, because the build loop names each control afterwards.
TZEQRPanelClickBm* TFormMain::MakeButton(QWidget* Parent, const char* Name)
{
    auto* b = new TZEQRPanelClickBm(Parent);
    if (Name)
        b->setObjectName(QString::fromLatin1(Name));
    b->SetRBorderStyle(r3D);
    b->SetColor(ButtonColor);
    b->FontColor = clWhite;
    b->SetCaptionLeft(10);
    b->SetCaptionTop(11);
    b->SetTabStop(true);
    ApplyTouchButtonConvention(b, false);
    return b;
}

// The bar is hidden while the texts change and is shown again only after LayoutMenuBar has run on
// the new captions.
void TFormMain::ApplyLanguageTexts()
{
    ui_.ZEQRPanelClickBm1->hide();
    for (const TCaption& c : captions_) {
        // Looks up each recorded caption by section and key. Buttons take it through SetCaption
        // and labels through setText; a control of any other type is skipped.
        const std::string text = LangText(c.Text.Section, c.Text.Key);
        if (auto* b = qobject_cast<TZEQRPanelClickBm*>(c.Control))
            b->SetCaption(text);
        else if (auto* l = qobject_cast<QLabel*>(c.Control))
            l->setText(Q(text));
    }
    // The table-layout panels are headed by the captions of their items.
    ui_.Label6->setText(Q(ui_.MMKonfigLoadTab->Caption()));
    // The panel headings copy captions the loop above has just set, so they must come after it.
    // The save panel takes the caption of the save item and the load panel that of the load item.
    ui_.Label5->setText(Q(ui_.MMHillfeSaveTab->Caption()));

    LoadSharedMessageTexts();
    LayoutMenuBar();
    ui_.ZEQRPanelClickBm1->show();
}

} // namespace velto
