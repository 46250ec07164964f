/*
 * Window for building export drivers and running an export, with two pages under one button bar.
 * The driver page edits the GLOBAL values, eleven template editors and the per-variable formats in
 * ExpDef through a filtered variable list, its context menu and a format panel, then saves
 * everything with WriteExportDriver. The export page picks a driver and an order, lets RunExport
 * fill RunData and PreviewLines, shows the lines in Vorschau and writes or prints them. Across
 * handlers: LastRich is the template editor that last had focus, ExportPending marks a shown but
 * unwritten export, CopiedRow is the list row whose format was copied.
 */
#include "exchange/ExportForm.h"

#include "common/FieldText.h"
#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Units.h"
#include "controls/LanguageFont.h"
#include "controls/MmInch.h"
#include "controls/TouchStyle.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQSeiten.h"
#include "controls/ZEQTouchDlg.h"
#include "controls/ZeqGrundEl.h"
#include "platform/PathUtil.h"
#include "print/PPreview.h"
#include "print/PrintPreview.h"
#include "print/PrinterDef.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QDesktopServices>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QUrl>

#include <algorithm>
#include <set>

namespace velto {

using namespace ExportUnit;

namespace {

// Form background and the selection colour of the variable list.
constexpr TColor FormColor = TouchFocusColor;
constexpr TColor SelectColor = TouchButtonColor;

QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, int w = 140)
{
    // Labels are one line high (18 pixels); the width defaults to 140.
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 18);
    return l;
}

TZEQRPanelClickBm* makeButton(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    // Touch-style button at a fixed place; its OnClick is bound at the end of BuildControls.
    auto* b = new TZEQRPanelClickBm(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, w, h);
    ApplyTouchButtonConvention(b, true);
    return b;
}

std::vector<std::string> editorLines(const QPlainTextEdit* e)
{
    // An empty editor gives no lines rather than one empty line; otherwise each '\n' starts a
    // line, so text ending in a newline yields a last empty line that JoinTemplateLines later
    // drops.
    std::vector<std::string> lines;
    const QString text = e->toPlainText();
    if (text.isEmpty())
        return lines;
    for (const QString& l : text.split(QLatin1Char('\n')))
        lines.push_back(S(l));
    return lines;
}

void setEditorLines(QPlainTextEdit* e, const std::vector<std::string>& lines)
{
    // Lines are joined with '\n'; an empty vector clears the editor.
    QStringList l;
    for (const std::string& s : lines)
        l << Q(s);
    e->setPlainText(l.join(QLatin1Char('\n')));
}

} // namespace

TFormExport::TFormExport(QWidget* Owner) : QWidget(Owner, Qt::Widget)
{
    // The widget deletes itself once a close is accepted, so closeEvent is the last point where
    // its state is read.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormExport"));
    // Replaceable hooks; by default the touch dialog's Execute decides the result of RunDialog.
    ExecuteDialog = [](TZEQTouchDlg& d) { return d.Execute(); };
    // Changes f only when the user confirms the font dialog; a cancel returns false and leaves f
    // as it was.
    ChooseFont = [this](QFont& f) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, f, this);
        if (ok)
            f = chosen;
        return ok;
    };
    // Opens a document with the system's handler for its type; the result tells whether that
    // worked.
    OpenDocument = [](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
    };

    // Every control must exist before the steps below, which fill the list and set captions.
    BuildControls();
    // Creation: language font, variable table and list, empty run state,
    // captions.
    ApplyLanguageFont(this);
    // ExpDef must be filled before CheckBox1Click, which lists its variables under the three kind
    // filters.
    BuildVarTable(ExpDef);
    CheckBox1Click();
    LastRich = nullptr;
    ExportPending = false;
    CopiedRow = -1;
    SetCaptions();
    // Right-aligns the close button: 770 - 65 - 5 puts Panel4 at x 700.
    Panel4->move(width() - Panel4->width() - 5, Panel4->y());
    ZEQTouchDlg1->LargeFont = false;
    ZEQTouchDlg2->LargeFont = false;
}

void TFormExport::BuildControls()
{
    // Design size; resizeEvent stretches the bar and pages when the size changes.
    resize(770, 561);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(FormColor));
    setPalette(pal);

    ZEQRPanelClickBm1 = new TZEQRPanel(this);
    ZEQRPanelClickBm1->setObjectName(QStringLiteral("ZEQRPanelClickBm1"));
    ZEQRPanelClickBm1->setGeometry(0, 0, 770, 41);
    ZEQRPanelClickBm9 = makeButton(ZEQRPanelClickBm1, "ZEQRPanelClickBm9", 4, 3, 150, 35);
    ZEQRPanelClickBm2 = makeButton(ZEQRPanelClickBm1, "ZEQRPanelClickBm2", 158, 3, 150, 35);
    ZEQRPanelClickBm3 = makeButton(ZEQRPanelClickBm1, "ZEQRPanelClickBm3", 312, 3, 150, 35);
    ZEQRPanelClickBm7 = makeButton(ZEQRPanelClickBm1, "ZEQRPanelClickBm7", 466, 3, 50, 35);
    ZEQRPanelClickBm7->SetCaption("?");
    // Holds the close button so it can be moved as one to the right edge.
    Panel4 = new QWidget(ZEQRPanelClickBm1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setGeometry(700, 0, 65, 41);
    ZEQRPanelClickBm8 = makeButton(Panel4, "ZEQRPanelClickBm8", 0, 3, 60, 35);
    ZEQRPanelClickBm8->SetCaption("X");

    // ---- Driver page ----
    Treiberdefpnl = new QWidget(this);
    Treiberdefpnl->setObjectName(QStringLiteral("Treiberdefpnl"));
    Treiberdefpnl->setGeometry(0, 41, 770, 520);
    GroupBox1 = new QWidget(Treiberdefpnl);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(4, 2, 560, 88);
    Label1 = makeLabel(GroupBox1, "Label1", 4, 4);
    Expfile = new QLineEdit(GroupBox1);
    Expfile->setObjectName(QStringLiteral("Expfile"));
    Expfile->setGeometry(4, 24, 150, 26);
    GroupBox2 = new QWidget(GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(160, 0, 330, 88);
    Label2 = makeLabel(GroupBox2, "Label2", 4, 4, 120);
    FontName = new QLineEdit(GroupBox2);
    FontName->setObjectName(QStringLiteral("FontName"));
    // Font name and size are read-only: they change only through the font dialog or by reading a
    // driver.
    FontName->setReadOnly(true);
    FontName->setGeometry(4, 24, 120, 26);
    Label3 = makeLabel(GroupBox2, "Label3", 128, 4, 60);
    Fontsize = new QLineEdit(GroupBox2);
    Fontsize->setObjectName(QStringLiteral("Fontsize"));
    Fontsize->setReadOnly(true);
    Fontsize->setGeometry(128, 24, 40, 26);
    ZEQRPanelClickBm6 = makeButton(GroupBox2, "ZEQRPanelClickBm6", 172, 22, 40, 30);
    ZEQRPanelClickBm6->SetCaption("...");
    Fontbold = new QCheckBox(GroupBox2);
    Fontbold->setObjectName(QStringLiteral("Fontbold"));
    Fontbold->setGeometry(4, 58, 120, 24);
    Label4 = makeLabel(GroupBox2, "Label4", 216, 4, 110);
    LiRand = new TMmInch(GroupBox2);
    LiRand->setObjectName(QStringLiteral("LiRand"));
    LiRand->setGeometry(216, 24, 60, 26);
    // Saves the driver page to a file.
    ZEQRPanelClickBm4 = makeButton(GroupBox1, "ZEQRPanelClickBm4", 496, 20, 60, 40);

    ZEQSeiteControl2 = new TZEQSeiteControl(Treiberdefpnl);
    ZEQSeiteControl2->setObjectName(QStringLiteral("ZEQSeiteControl2"));
    ZEQSeiteControl2->setGeometry(4, 92, 560, 424);
    auto page = [&](const char* name) {
        auto* p = new TZEQSeite(ZEQSeiteControl2);
        p->setObjectName(QString::fromLatin1(name));
        return p;
    };
    ZEQSeite1 = page("ZEQSeite1");
    ZEQSeite3 = page("ZEQSeite3");
    ZEQSeite2 = page("ZEQSeite2");
    ZEQSeite4 = page("ZEQSeite4");
    const auto& keys = TemplateKeys();
    auto editor = [&](TZEQSeite* p, const std::string& key, QLabel*& label, const char* labelName, int slot,
                      int parts) {
        // Divides 380 pixels among the page's editors: with 3 parts h is 126, so editors sit at y
        // 24, 150 and 276, each 102 high; with 2 parts at 24 and 214, each 166 high.
        const int h = 380 / parts;
        label = makeLabel(p, labelName, 4, 4 + slot * h, 200);
        auto* e = new QPlainTextEdit(p);
        e->setObjectName(Q(key));
        e->setLineWrapMode(QPlainTextEdit::NoWrap);
        e->setFont(QFont(QStringLiteral("Arial")));
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        e->setGeometry(4, 24 + slot * h, 540, h - 24);
        // Focus events of the editor reach eventFilter, which records it as LastRich for variable
        // insertion.
        e->installEventFilter(this);
        // The editor takes the slot of its key's index in TemplateKeys, whatever page it sits on.
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                Templates[i] = e;
    };
    editor(ZEQSeite1, "Header_Auftrag", Label5, "Label5", 0, 2);
    editor(ZEQSeite1, "Footer_Auftrag", Label9, "Label9", 1, 2);
    editor(ZEQSeite3, "Header_Teile", Label6, "Label6", 0, 3);
    editor(ZEQSeite3, "Zeile_Teile", Label14, "Label14", 1, 3);
    editor(ZEQSeite3, "Footer_Teile", Label10, "Label10", 2, 3);
    editor(ZEQSeite2, "Header_Material", Label7, "Label7", 0, 3);
    editor(ZEQSeite2, "Zeile_Material", Label13, "Label13", 1, 3);
    editor(ZEQSeite2, "Footer_Material", Label11, "Label11", 2, 3);
    editor(ZEQSeite4, "Header_Reste", Label8, "Label8", 0, 3);
    editor(ZEQSeite4, "Zeile_Reste", Label15, "Label15", 1, 3);
    editor(ZEQSeite4, "Footer_Reste", Label12, "Label12", 2, 3);

    ZEQRPanelClick1 = new TZEQRPanel(Treiberdefpnl);
    ZEQRPanelClick1->setObjectName(QStringLiteral("ZEQRPanelClick1"));
    ZEQRPanelClick1->setGeometry(568, 2, 198, 514);
    // Kind filter: each box starts checked, and a click rebuilds the list under all three filters.
    auto filter = [&](const char* name, const char* caption, int x) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), ZEQRPanelClick1);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(true);
        c->setGeometry(x, 4, 64, 24);
        connect(c, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
        return c;
    };
    CheckBox1 = filter("CheckBox1", "ABC", 2);
    CheckBox2 = filter("CheckBox2", "1, 2, 3...", 66);
    CheckBox3 = filter("CheckBox3", "1.25, 2.5...", 130);
    Varlist = new QTableWidget(ZEQRPanelClick1);
    Varlist->setObjectName(QStringLiteral("Varlist"));
    Varlist->setGeometry(2, 30, 194, 480);
    Varlist->setColumnCount(2);
    // Column 0 is only 2 pixels wide, so the "{Name}" cell stays nearly hidden while insertion and
    // pasting still read it.
    Varlist->setColumnWidth(0, 2);
    Varlist->setColumnWidth(1, 169);
    Varlist->verticalHeader()->hide();
    // Read-only list; a selection covers whole rows, and several rows can be selected for pasting
    // a format.
    Varlist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Varlist->setSelectionBehavior(QAbstractItemView::SelectRows);
    Varlist->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Varlist->setContextMenuPolicy(Qt::CustomContextMenu);
    Varlist->setStyleSheet(QStringLiteral("QTableWidget { background: %1; } QTableWidget::item:selected { background: %2; color: black; }")
                               .arg(ToQColor(FormColor).name(), ToQColor(SelectColor).name()));
    // A double click inserts the row's reference into the last focused template.
    connect(Varlist, &QTableWidget::cellDoubleClicked, this, [this] { VarlistDblClick(); });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Varformat = PopupMenu1->addAction(QString());
    Varformat->setObjectName(QStringLiteral("Varformat"));
    Varcopy = PopupMenu1->addAction(QString());
    Varcopy->setObjectName(QStringLiteral("Varcopy"));
    Varinsert = PopupMenu1->addAction(QString());
    Varinsert->setObjectName(QStringLiteral("Varinsert"));
    {
        // Format and copy are shown bold; insert keeps the normal font.
        QFont bold = PopupMenu1->font();
        bold.setBold(true);
        Varformat->setFont(bold);
        Varcopy->setFont(bold);
    }
    connect(Varformat, &QAction::triggered, this, [this] { VarformatClick(); });
    connect(Varcopy, &QAction::triggered, this, [this] { VarcopyClick(); });
    connect(Varinsert, &QAction::triggered, this, [this] { VarinsertClick(); });
    // Before each showing, insert is enabled only once a format was copied.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    connect(Varlist, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right click outside the selection selects the row clicked.
        const int row = Varlist->rowAt(pos.y());
        // A click below the last row keeps the current selection.
        if (row >= 0) {
            const auto* item = Varlist->item(row, 1);
            // Rows select whole, so the state of column 1 stands for the row.
            if (!item || !item->isSelected())
                Varlist->setCurrentCell(row, 1);
        }
        PopupMenu1->popup(Varlist->viewport()->mapToGlobal(pos));
    });

    Varformatpnl = new TZEQRPanel(Treiberdefpnl);
    Varformatpnl->setObjectName(QStringLiteral("Varformatpnl"));
    Varformatpnl->setGeometry(150, 120, 300, 260);
    // Label17 shows the name; the hidden Label18 keeps the table position that OK writes back to.
    Label17 = makeLabel(Varformatpnl, "Label17", 10, 6, 280);
    Label18 = makeLabel(Varformatpnl, "Label18", 250, 6, 40);
    Label18->hide();
    rechoplbl = makeLabel(Varformatpnl, "rechoplbl", 10, 30);
    rechenop = new QLineEdit(Varformatpnl);
    rechenop->setObjectName(QStringLiteral("rechenop"));
    rechenop->setGeometry(160, 28, 120, 24);
    // A TMmInch used as a plain whole-number field: no inch factor, no decimals kept, range 0 to
    // max.
    auto count = [&](const char* name, QLabel*& label, const char* labelName, int y, double max) {
        label = makeLabel(Varformatpnl, labelName, 10, y + 2);
        auto* m = new TMmInch(Varformatpnl);
        m->setObjectName(QString::fromLatin1(name));
        m->setGeometry(160, y, 80, 24);
        m->SetValDezMM(0);
        m->SetValDezINCH(0);
        m->ValKorrInch = 1.0; // a count, never converted
        m->KeptDecimalsMM = 0; // kept whole as shown (a pasted "5,7" shows 6)
        m->SetMinValue(0);
        m->SetMaxValue(max);
        return m;
    };
    // Limits: 100 characters, 6 decimals and a width of 1000, the same as MaxFieldWidth in the
    // reader.
    maxlen = count("maxlen", maxlenlbl, "maxlenlbl", 58, 100);
    nachkomma = count("nachkomma", nachkommalbl, "nachkommalbl", 86, 6);
    minlen = count("minlen", minlenlbl, "minlenlbl", 114, 1000);
    // TKeyCheckBox lets keypad keys move between fields and 0 or 1 clear or set each box.
    linksbund = new TKeyCheckBox(Varformatpnl);
    linksbund->setObjectName(QStringLiteral("linksbund"));
    linksbund->setGeometry(10, 144, 280, 22);
    allgross = new TKeyCheckBox(Varformatpnl);
    allgross->setObjectName(QStringLiteral("allgross"));
    allgross->setGeometry(10, 168, 280, 22);
    allklein = new TKeyCheckBox(Varformatpnl);
    allklein->setObjectName(QStringLiteral("allklein"));
    allklein->setGeometry(10, 192, 280, 22);
    ZEQRPanelClickBm5 = makeButton(Varformatpnl, "ZEQRPanelClickBm5", 150, 218, 70, 36);
    ZEQRPanelClickBm5->SetCaption("X");
    ZEQRPanelClickBm11 = makeButton(Varformatpnl, "ZEQRPanelClickBm11", 224, 218, 70, 36);
    ZEQRPanelClickBm11->SetCaption("OK");
    // The format panel stays hidden until VarformatClick.
    Varformatpnl->hide();

    // Left margin as a whole count from 0 to 100, the range the reader clamps to.
    LiRand->SetValDezMM(0);
    LiRand->SetValDezINCH(0);
    LiRand->ValKorrInch = 1.0;
    LiRand->KeptDecimalsMM = 0;
    LiRand->SetMinValue(0);
    LiRand->SetMaxValue(100);
    LiRand->Tag = 9;
    // Both pages start hidden until a bar button chooses one.
    Treiberdefpnl->hide();

    // ---- Export page ----
    ExpPnl = new QWidget(this);
    ExpPnl->setObjectName(QStringLiteral("ExpPnl"));
    ExpPnl->setGeometry(0, 41, 770, 520);
    Label19 = makeLabel(ExpPnl, "Label19", 4, 4);
    Vexptreiber = new QLineEdit(ExpPnl);
    Vexptreiber->setObjectName(QStringLiteral("Vexptreiber"));
    // Shows only the file name of the chosen driver; its path is kept in ExportDriverFile.
    Vexptreiber->setReadOnly(true);
    Vexptreiber->setGeometry(4, 24, 200, 26);
    ZEQRPanelClickBm13 = makeButton(ExpPnl, "ZEQRPanelClickBm13", 208, 22, 40, 30);
    ZEQRPanelClickBm13->SetCaption("...");
    Label23 = makeLabel(ExpPnl, "Label23", 256, 4);
    Exportfilename = new QLineEdit(ExpPnl);
    Exportfilename->setObjectName(QStringLiteral("Exportfilename"));
    Exportfilename->setGeometry(256, 24, 160, 26);
    Label24 = makeLabel(ExpPnl, "Label24", 424, 4);
    Exportauftrag = new QLineEdit(ExpPnl);
    Exportauftrag->setObjectName(QStringLiteral("Exportauftrag"));
    // The order path is set only through the open dialog.
    Exportauftrag->setReadOnly(true);
    Exportauftrag->setGeometry(424, 24, 200, 26);
    ZEQRPanelClickBm16 = makeButton(ExpPnl, "ZEQRPanelClickBm16", 628, 22, 40, 30);
    ZEQRPanelClickBm16->SetCaption("...");
    // Bm15 prints the preview, Bm14 writes it to the export file.
    ZEQRPanelClickBm15 = makeButton(ExpPnl, "ZEQRPanelClickBm15", 676, 10, 42, 42);
    ZEQRPanelClickBm14 = makeButton(ExpPnl, "ZEQRPanelClickBm14", 722, 10, 42, 42);
    Label20 = makeLabel(ExpPnl, "Label20", 4, 58);
    Vorschau = new QPlainTextEdit(ExpPnl);
    Vorschau->setObjectName(QStringLiteral("Vorschau"));
    // No wrapping, so the columns of the exported lines stay aligned.
    Vorschau->setReadOnly(true);
    Vorschau->setLineWrapMode(QPlainTextEdit::NoWrap);
    Vorschau->setGeometry(4, 78, 762, 438);
    ExpPnl->hide();

    DruckPanel = new TZEQRPanel(this);
    DruckPanel->setObjectName(QStringLiteral("DruckPanel"));
    DruckPanel->setGeometry(0, 0, 300, 60);
    // Progress panel, shown only while a driver is saved.
    DruckBar = new QProgressBar(DruckPanel);
    DruckBar->setObjectName(QStringLiteral("DruckBar"));
    DruckBar->setRange(0, 100);
    DruckBar->setGeometry(10, 18, 280, 24);
    DruckPanel->hide();

    ZEQTouchDlg1 = new TZEQTouchDlg(this);
    ZEQTouchDlg1->setObjectName(QStringLiteral("ZEQTouchDlg1"));
    // Filters are "description|pattern" pairs.
    ZEQTouchDlg1->Filter = "Exportdatei (*.exp)|*.exp|Alle Dateien (*.*)|*.*";
    ZEQTouchDlg2 = new TZEQTouchDlg(this);
    ZEQTouchDlg2->setObjectName(QStringLiteral("ZEQTouchDlg2"));
    ZEQTouchDlg2->Filter = "Auftragsdateien (*.S01)|*.S01|Alle Dateien (*.*)|*.*";
    ZEQBox1 = new TZEQBox(this);
    ZEQBox1->setObjectName(QStringLiteral("ZEQBox1"));
    ZEQBox1->Color1 = TouchFocusColor;
    ZEQBox1->Color2 = TouchButtonColor;

    // Bindings.
    ZEQRPanelClickBm9->OnClick = [this](QObject*) { ZEQRPanelClickBm9Click(); };
    ZEQRPanelClickBm2->OnClick = [this](QObject*) { ZEQRPanelClickBm2Click(); };
    ZEQRPanelClickBm3->OnClick = [this](QObject*) { ZEQRPanelClickBm3Click(); };
    ZEQRPanelClickBm4->OnClick = [this](QObject*) { ZEQRPanelClickBm4Click(); };
    ZEQRPanelClickBm6->OnClick = [this](QObject*) { ZEQRPanelClickBm6Click(); };
    ZEQRPanelClickBm13->OnClick = [this](QObject*) { ZEQRPanelClickBm13Click(); };
    ZEQRPanelClickBm16->OnClick = [this](QObject*) { ZEQRPanelClickBm16Click(); };
    ZEQRPanelClickBm15->OnClick = [this](QObject*) { ZEQRPanelClickBm15Click(); };
    ZEQRPanelClickBm14->OnClick = [this](QObject*) { ZEQRPanelClickBm14Click(); };
    ZEQRPanelClickBm7->OnClick = [this](QObject*) { ZEQRPanelClickBm7Click(); };
    ZEQRPanelClickBm8->OnClick = [this](QObject*) { ZEQRPanelClickBm8Click(); };
    ZEQRPanelClickBm11->OnClick = [this](QObject*) { ZEQRPanelClickBm11Click(); };
    ZEQRPanelClickBm5->OnClick = [this](QObject*) { ZEQRPanelClickBm5Click(); };
}

void TFormExport::SetCaptions()
{
    // Texts come from the active language file; Label1 and Label23 share the file-name caption.
    auto set = [](QLabel* l, const char* section, const char* key) { l->setText(Q(LangText(section, key))); };
    set(Label20, "Export", "Vorschau");
    set(Label19, "Export", "Exptreiber");
    set(Label23, "Export", "NameExpFile");
    set(Label24, "Export", "ToexpOrder");
    set(Label1, "Export", "NameExpFile");
    set(Label2, "Export", "Schrift");
    set(Label3, "Export", "Schriftgr");
    set(Label4, "Export", "Randlinks");
    Fontbold->setText(Q(LangText("Export", "Fett")));
    // The four header labels and the four footer labels each share one caption.
    for (QLabel* l : {Label5, Label6, Label7, Label8})
        set(l, "Export", "Header");
    for (QLabel* l : {Label9, Label10, Label11, Label12})
        set(l, "Export", "Footer");
    set(Label15, "Export", "Restzeilen");
    set(Label13, "Export", "Materialzeilen");
    set(Label14, "Export", "Elementzeilen");
    ZEQRPanelClickBm9->SetCaption(LangText("Export", "ExportAuftrag"));
    ZEQRPanelClickBm2->SetCaption(LangText("Export", "Treibernew"));
    ZEQRPanelClickBm3->SetCaption(LangText("Export", "Treiberopen"));
    ZEQSeite1->SetCaption(LangText("Export", "GesamterAuftrag"));
    ZEQSeite3->SetCaption(LangText("Konfig", "BT1"));
    ZEQSeite2->SetCaption(LangText("Konfig", "STKL3"));
    ZEQSeite4->SetCaption(LangText("Auftr", "Rest"));
    Varlist->setHorizontalHeaderLabels({Q(LangText("Bauteile", "Variablen")), Q(LangText("Konfig", "STKL4"))});
    set(rechoplbl, "Export", "Rechenop");
    set(maxlenlbl, "Export", "maxlen");
    set(nachkommalbl, "Export", "Nachkomma");
    set(minlenlbl, "Export", "BreitePlatzhalter");
    linksbund->setText(Q(LangText("Export", "linksb")));
    allgross->setText(Q(LangText("Export", "allgross")));
    allklein->setText(Q(LangText("Export", "allklein")));
    Varformat->setText(Q(LangText("Export", "Variableformat")));
    Varcopy->setText(Q(LangText("Export", "Formatierungcopy")));
    Varinsert->setText(Q(LangText("Export", "Formatierungpaste")));
}

QPlainTextEdit* TFormExport::Template(const std::string& Key) const
{
    // Returns nullptr for a key not in TemplateKeys.
    const auto& keys = TemplateKeys();
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == Key)
            return Templates[i];
    return nullptr;
}

int TFormExport::Message(const std::string& Text, const std::string& Caption, int Flags)
{
    // Returns the button id the box reports, which callers compare with IDYES and IDNO.
    return ZEQBox1->MessageBox(Text, Caption, Flags);
}

bool TFormExport::RunDialog(TZEQTouchDlg& Dialog)
{
    // Without a hook every dialog counts as cancelled.
    return ExecuteDialog ? ExecuteDialog(Dialog) : false;
}

bool TFormExport::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only focus entering a template editor updates LastRich; no event is consumed.
    if (Event->type() == QEvent::FocusIn)
        for (QPlainTextEdit* e : Templates)
            if (e == Watched)
                LastRich = e;
    return QWidget::eventFilter(Watched, Event);
}

// ---- Pages ----

void TFormExport::ZEQRPanelClickBm9Click()
{
    // Switches to the export page; ExportPending is cleared only when that page was hidden, so a
    // click while it shows keeps the export pending.
    Treiberdefpnl->hide();
    if (ExpPnl->isHidden()) {
        ExpPnl->show();
        ExportPending = false;
    }
}

void TFormExport::AskWritePending()
{
    // Offers to write a shown but unwritten export before a step that replaces it; pending is
    // cleared whatever the answer and whether or not writing succeeds.
    if (ExportPending) {
        if (Message(LangText("Export", "SpeichernAsk"), LangText("Mat", "Speichern"), MB_YESNO | MB_ICONQUESTION) ==
            IDYES)
            ZEQRPanelClickBm14Click();
    }
    ExportPending = false;
}

void TFormExport::SelectListRowAtStart()
{
    // As a right click at (54, 55) of the list would.
    const int row = Varlist->rowAt(55 - Varlist->horizontalHeader()->height());
    if (row >= 0)
        Varlist->setCurrentCell(row, 1);
}

void TFormExport::ShowDriverPage()
{
    Treiberdefpnl->show();
    // Rebuilds the list under the current filters before a start row is chosen.
    CheckBox1Click();
    SelectListRowAtStart();
}

void TFormExport::ZEQRPanelClickBm2Click()
{
    AskWritePending();
    ExpPnl->hide();
    // Only switching to the page clears: a click while the driver page shows returns before the
    // editors are cleared. The GLOBAL edits and the formats in ExpDef keep their values.
    if (!Treiberdefpnl->isHidden())
        return;
    ShowDriverPage();
    for (QPlainTextEdit* e : Templates)
        e->clear();
    Vorschau->clear();
}

void TFormExport::ZEQRPanelClickBm3Click()
{
    AskWritePending();
    ExpPnl->hide();
    // The page is shown before the dialog, so a cancelled dialog still leaves it showing with its
    // earlier contents.
    if (Treiberdefpnl->isHidden())
        ShowDriverPage();
    ZEQTouchDlg1->Title.clear();
    ZEQTouchDlg1->Opendialog = true;
    ZEQTouchDlg1->SetInitialDir(TreiberPfad);
    if (!RunDialog(*ZEQTouchDlg1))
        return;
    const std::string path = ZEQTouchDlg1->FileName;
    // A missing file only gives a message; the page keeps what it showed.
    if (fileExists(path))
        ReadDriverIntoPage(path);
    else
        Message(fileNamePart(path) + "\r" + NotExist1, MsgBoxCaption, MB_OK | MB_ICONERROR);
}

void TFormExport::ReadDriverIntoPage(const std::string& Path)
{
    // d is local: GLOBAL values and templates pass through it into the edits, while the formats go
    // straight into ExpDef.
    TExportDriver d;
    ReadExportDriver(Path, d, ExpDef);
    Expfile->setText(Q(d.Global.Expfile));
    FontName->setText(Q(d.Global.FontName));
    Fontsize->setText(Q(d.Global.Fontsize));
    Fontbold->setChecked(d.Global.Fontbold);
    LiRand->SetValue(d.Global.LiRand);
    for (std::size_t i = 0; i < Templates.size(); ++i)
        setEditorLines(Templates[i], d.Templates[i]);
}

void TFormExport::ZEQRPanelClickBm4Click()
{
    // A blank output file name is refused before any dialog opens.
    if (TrimText(S(Expfile->text())).empty()) {
        Message(LangText("Export", "DefFilename"), MsgBoxCaption, MB_OK | MB_ICONERROR);
        return;
    }
    ZEQTouchDlg1->Title = SaveAsTitle;
    ZEQTouchDlg1->Opendialog = false;
    ZEQTouchDlg1->SetInitialDir(TreiberPfad);
    if (!RunDialog(*ZEQTouchDlg1))
        return;
    // Any typed extension is replaced, e.g. "drv.txt" is saved as "drv.exp".
    const std::string path = changeFileExt(ZEQTouchDlg1->FileName, ".exp");
    const std::string name = fileNamePart(path);
    // An existing file is replaced only after the user confirms.
    if (fileExists(path) &&
        Message(name + "  " + FileExist1 + "\r" + FileExist2, MsgBoxCaption, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // The older file is replaced only once the new one is complete.
    DruckPanel->move((width() - DruckPanel->width()) / 2, (height() - DruckPanel->height()) / 2);
    // Raised above the pages so the centred panel is visible.
    DruckPanel->raise();
    DruckPanel->show();
    DruckBar->setValue(0);
    TExportDriver d;
    d.Global.Expfile = S(Expfile->text());
    d.Global.FontName = S(FontName->text());
    d.Global.Fontsize = S(Fontsize->text());
    d.Global.Fontbold = Fontbold->isChecked();
    d.Global.LiRand = static_cast<int>(LiRand->Value());
    for (std::size_t i = 0; i < Templates.size(); ++i)
        d.Templates[i] = editorLines(Templates[i]);
    std::string unwritable;
    int err = 0;
    // The write trims trailing empty lines from d.Templates; the loop then resets only the editors
    // whose lines changed, since setPlainText also resets the caret and undo history.
    const bool ok = WriteExportDriver(path, d, ExpDef, &err, &unwritable);
    // The editors lose their empty last lines, as the stored text does.
    for (std::size_t i = 0; i < Templates.size(); ++i)
        if (editorLines(Templates[i]) != d.Templates[i])
            setEditorLines(Templates[i], d.Templates[i]);
    // Progress goes to 30 just before the panel hides.
    DruckBar->setValue(30);
    DruckPanel->hide();
    // A character the code page cannot hold is named, as the order save
    // names it, and so are a folder, pipe or device at the driver's name and
    // another save of it at the same time; the older driver stays as it was.
    if (!ok)
        Message(unwritable.empty() ? NotWrittenMessage(name, err, NoCreat1 + " " + name + " " + NoCreat2)
                                   : UnwritableCharactersMessage(name, unwritable),
                MsgBoxCaption, MB_OK | MB_ICONERROR);
}

void TFormExport::ZEQRPanelClickBm6Click()
{
    // Arial is used when no font name is set yet.
    QFont f(FontName->text().isEmpty() ? QStringLiteral("Arial") : FontName->text());
    // Only a positive size is applied, so an empty or "0" edit keeps the default size.
    if (Fontsize->text().toInt() > 0)
        f.setPointSize(Fontsize->text().toInt());
    f.setBold(Fontbold->isChecked());
    // No hook or a cancelled dialog leaves all three font fields unchanged.
    if (!ChooseFont || !ChooseFont(f))
        return;
    FontName->setText(f.family());
    Fontsize->setText(QString::number(f.pointSize()));
    // Bold is kept only for a plain bold style: choosing bold italic clears the box.
    Fontbold->setChecked(f.bold() && !f.italic() && !f.underline() && !f.strikeOut());
}

void TFormExport::ApplyPreviewFont(const TExportPageSettings& Settings)
{
    QFont f(Q(Settings.FontName));
    // A size of 0 or less keeps the font's default size.
    if (Settings.Fontsize > 0)
        f.setPointSize(Settings.Fontsize);
    f.setBold(Settings.FontBold);
    Vorschau->setFont(f);
}

void TFormExport::ZEQRPanelClickBm13Click()
{
    // Choosing a driver replaces the run context, so a pending export is offered for writing
    // first.
    AskWritePending();
    ZEQTouchDlg1->Title.clear();
    ZEQTouchDlg1->Opendialog = true;
    ZEQTouchDlg1->SetInitialDir(TreiberPfad);
    if (!RunDialog(*ZEQTouchDlg1))
        return;
    // The file's existence is checked only when an order is run.
    ExportDriverFile = ZEQTouchDlg1->FileName;
    Vexptreiber->setText(Q(fileNamePart(ExportDriverFile)));
    const TExportPageSettings s = ReadExportPageSettings(ExportDriverFile);
    // The driver's own output name is offered as the export file name, and its font is used for
    // the preview.
    Exportfilename->setText(Q(s.Expfile));
    ApplyPreviewFont(s);
}

// ---- Run, write, print ----

void TFormExport::ZEQRPanelClickBm16Click()
{
    AskWritePending();
    ZEQTouchDlg2->Title = LangText("FORMMAIN", "OpenAuftr");
    ZEQTouchDlg2->Opendialog = true;
    ZEQTouchDlg2->SetInitialDir(Stucklistenpfad);
    if (!RunDialog(*ZEQTouchDlg2))
        return;
    const std::string chosen = ZEQTouchDlg2->FileName;
    // Old results are dropped before any check, so a failed or refused run leaves an empty preview
    // and nothing pending.
    RunData.Clear();
    PreviewLines.clear();
    Vorschau->clear();
    Exportauftrag->setText(Q(chosen));
    // A missing order file returns silently, after its name is already shown.
    if (!fileExists(chosen))
        return;
    // Without a driver every template would be empty: say so rather than
    // show an empty export.
    if (ExportDriverFile.empty()) {
        Message(LangText("Export", "KeinTreiber"), MsgBoxCaption, MB_OK | MB_ICONERROR);
        return;
    }
    if (!fileExists(ExportDriverFile)) {
        Message(fileNamePart(ExportDriverFile) + "\r" + NotExist1, MsgBoxCaption, MB_OK | MB_ICONERROR);
        return;
    }
    // RunExport fills RunData and PreviewLines; a non-empty Refused text stops here with no
    // preview, and ExportPending stays false.
    RunExport(ExportDriverFile, chosen, ExpDef, RunData, PreviewLines);
    if (!RunData.Refused.empty()) {
        Message(RunData.Refused, MsgBoxCaption, MB_OK | MB_ICONERROR);
        return;
    }
    QStringList text;
    for (const std::string& l : PreviewLines)
        text << Q(l);
    Vorschau->setPlainText(text.join(QLatin1Char('\n')));
    // Only a shown preview counts as pending.
    ExportPending = true;
    if (!RunData.Skipped.empty()) {
        std::string names;
        // Each skipped file's name follows the message on a line of its own.
        for (const std::string& p : RunData.Skipped)
            names += "\r" + fileNamePart(p);
        Message(LangText("Export", "NichtGelesen") + names, MsgBoxCaption, MB_OK | MB_ICONWARNING);
    }
}

bool TFormExport::ZEQRPanelClickBm14Click()
{
    // Returns true only when the file was written; ExportPending is left to AskWritePending and
    // closeEvent.
    const std::string name = S(Exportfilename->text());
    if (TrimText(name).empty()) {
        Message(LangText("Export", "DefFilename"), MsgBoxCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    // The name may come from a driver file: only a plain file name inside
    // the export folder is written.
    const std::string path = ExportOutputPath(name);
    // An empty path means ExportOutputPath rejected the name.
    if (path.empty()) {
        Message(LangText("Export", "UngueltigerName") + "\r" + name, MsgBoxCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    if (fileExists(path) &&
        Message(name + "  " + FileExist1 + "\r" + FileExist2, MsgBoxCaption, MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    // The whole of PreviewLines is written, not the text shown in Vorschau.
    if (!WriteExportLines(path, PreviewLines)) {
        Message(NoCreat1 + " " + name + " " + NoCreat2, MsgBoxCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void TFormExport::ZEQRPanelClickBm15Click()
{
    // The printer definition is applied before the preview form is built.
    ApplyPrinterDef();
    auto* form = new TPPForm(this);
    TPrintPreview* pv = form->Preview();
    pv->BeginDoc();
    TPageCanvas& c = pv->Canvas();
    // Prints with the preview's font, so the paper matches the screen.
    const QFont f = Vorschau->font();
    c.SetFontName(S(f.family()));
    // pointSize() is -1 for a pixel-sized font; 10 points is used then.
    c.SetFontSize(f.pointSize() > 0 ? f.pointSize() : 10);
    TFontStyles style;
    style.Bold = f.bold();
    c.SetFontStyle(style);
    const QRect area = pv->PrintableArea();
    // The line height is at least 1, so y always advances.
    const int lineHeight = std::max(1, c.TextHeight("Ag"));
    int y = area.top();
    for (const std::string& line : PreviewLines) {
        // A page break comes only when the line would pass the bottom and the page already holds a
        // line. With top 0, bottom 1000 and a line height of 40, lines print at y 0 to 960 (25
        // lines), and y 1000 starts a new page.
        if (y + lineHeight > area.bottom() && y > area.top()) {
            pv->NewPage();
            // The font is set again for each new page.
            c.SetFontName(S(f.family()));
            c.SetFontSize(f.pointSize() > 0 ? f.pointSize() : 10);
            c.SetFontStyle(style);
            y = area.top();
        }
        c.TextOut(area.left(), y, line);
        y += lineHeight;
    }
    pv->EndDoc();
}

void TFormExport::ZEQRPanelClickBm7Click()
{
    // Looks for ProgPfad/Help/<base name of the language file>/Export.pdf, matching the file name
    // without regard to case.
    std::string lang = baseNamePart(SprachDatei);
    std::string folder = joinPath(withTrailingSlash(ProgPfad), "Help");
    folder = joinPath(folder, lang);
    const std::string path = findFileNoCase(withTrailingSlash(folder), "Export.pdf");
    if (path.empty()) {
        Message(LangText("Error", "NoManual"), LangText("Error", "Fehler"), MB_OK | MB_ICONERROR);
        return;
    }
    // No hook or a failed open gives the help-program message.
    if (!OpenDocument || !OpenDocument(path))
        Message(LangText("Error", "NoHelpExe"), LangText("Error", "Fehler"), MB_OK | MB_ICONERROR);
}

// Closing goes through closeEvent, which may keep the window open.
void TFormExport::ZEQRPanelClickBm8Click() { close(); }

void TFormExport::closeEvent(QCloseEvent* Event)
{
    // A pending export asks yes, no or cancel; pending is cleared before the answer is acted on.
    if (ExportPending) {
        const int answer = Message(LangText("Export", "SpeichernAsk"), LangText("Mat", "Speichern"),
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
        ExportPending = false;
        // Yes writes and then closes, even when writing fails.
        if (answer == IDYES)
            ZEQRPanelClickBm14Click();
        else if (answer != IDNO) {
            Event->ignore();
            return;
        }
    }
    Event->accept();
}

void TFormExport::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The bar spans the top, the close button stays 5 pixels from the
    // right edge, the pages fill the area below the bar.
    if (!ZEQRPanelClickBm1)
        return;
    ZEQRPanelClickBm1->resize(width(), ZEQRPanelClickBm1->height());
    Panel4->move(width() - Panel4->width() - 5, Panel4->y());
    // The height below the bar, never negative.
    const int h = std::max(0, height() - ZEQRPanelClickBm1->height());
    Treiberdefpnl->resize(width(), h);
    ExpPnl->resize(width(), h);
    // The preview keeps a 4-pixel margin at the right and bottom.
    Vorschau->resize(std::max(0, width() - 8), std::max(0, h - Vorschau->y() - 4));
}

// ---- Variable list and formats ----

void TFormExport::CheckBox1Click()
{
    // Rows are counted first so the row count is set once, then filled in table order; the row
    // numbers match VarAtRow only while the filters stay as they are.
    Varlist->clearContents();
    int rows = 0;
    for (const TImpDat& v : ExpDef.Vars)
        if (Listed(v))
            ++rows;
    Varlist->setRowCount(rows);
    int row = 0;
    for (const TImpDat& v : ExpDef.Vars) {
        if (!Listed(v))
            continue;
        // Column 0 holds the reference as written in templates, column 1 the description.
        Varlist->setItem(row, 0, new QTableWidgetItem(Q("{" + v.Name + "}")));
        Varlist->setItem(row, 1, new QTableWidgetItem(Q(v.Beschreibung)));
        ++row;
    }
}

bool TFormExport::Listed(const TImpDat& Var) const
{
    // A variable is listed when the filter box of its kind is checked.
    return (Var.Art == ArtText && CheckBox1->isChecked()) || (Var.Art == ArtInteger && CheckBox2->isChecked()) ||
           (Var.Art == ArtDecimal && CheckBox3->isChecked());
}

int TFormExport::VarAtRow(int Row) const
{
    // Maps a list row back to a table position by counting listed variables. Example: with only
    // integers listed, row 0 is Elnr at position 3.
    if (Row < 0)
        return -1;
    int count = 0;
    for (std::size_t i = 0; i < ExpDef.Vars.size(); ++i) {
        if (!Listed(ExpDef.Vars[i]))
            continue;
        if (count == Row)
            return static_cast<int>(i);
        ++count;
    }
    return -1;
}

void TFormExport::VarlistDblClick()
{
    // Nothing happens until a template editor has had focus once.
    if (!LastRich)
        return;
    // With several rows selected, the topmost one is inserted.
    int top = -1;
    for (const QTableWidgetItem* item : Varlist->selectedItems())
        if (top < 0 || item->row() < top)
            top = item->row();
    if (top < 0)
        top = Varlist->currentRow();
    if (top < 0 || !Varlist->item(top, 0))
        return;
    // For example "{Elnr} ", with the blank ending the reference.
    const QString ref = Varlist->item(top, 0)->text() + QLatin1Char(' ');
    // At the caret: at its column within its line, at the start of the
    // line it stands before, or on the empty place after the last line,
    // where the reference becomes a line of its own.
    QTextCursor cursor = LastRich->textCursor();
    // Inserting at the cursor replaces any text selected in the editor.
    cursor.insertText(ref);
    LastRich->setTextCursor(cursor);
    // The list is rebuilt after insertion, and focus returns to the editor so typing can go on.
    CheckBox1Click();
    LastRich->setFocus();
}

void TFormExport::VarformatClick()
{
    // Ignored while the panel is already open.
    if (!Varformatpnl->isHidden())
        return;
    const int pos = VarAtRow(Varlist->currentRow());
    if (pos < 0)
        return;
    const TImpDat& v = ExpDef.Vars[static_cast<std::size_t>(pos)];
    // The position is parked in the hidden label for ZEQRPanelClickBm11Click.
    Label18->setText(QString::number(pos));
    Label17->setText(Q(v.Name));
    rechenop->clear();
    rechenop->setEnabled(false);
    // Everything is first cleared and disabled, then enabled by kind; integer variables get only
    // the width.
    for (TMmInch* m : {maxlen, nachkomma, minlen}) {
        m->SetValue(0);
        m->SetEnabled(false);
    }
    for (TKeyCheckBox* c : {linksbund, allgross, allklein}) {
        c->SetChecked(false);
        c->setEnabled(false);
    }
    minlen->SetEnabled(true);
    minlen->SetValue(v.MinFeldbreite);
    if (v.Art == ArtDecimal) {
        nachkomma->SetEnabled(true);
        nachkomma->SetValue(v.Nachkomma);
        rechenop->setEnabled(true);
        rechenop->setText(Q(v.Dim));
    } else if (v.Art == ArtText) {
        maxlen->SetEnabled(true);
        // Text maximum length is kept as digits in Dim and parsed here.
        maxlen->SetValue(StrToIntStrict(v.Dim));
        for (TKeyCheckBox* c : {linksbund, allgross, allklein})
            c->setEnabled(true);
        linksbund->SetChecked(v.Linksb);
        allgross->SetChecked(v.Allgross);
        allklein->SetChecked(v.Allklein);
    }
    Varformatpnl->raise();
    Varformatpnl->show();
    // The list is disabled so the edited variable cannot change while the panel is open.
    Varlist->setEnabled(false);
}

void TFormExport::ZEQRPanelClickBm11Click()
{
    // The position comes from the label set when the panel opened; an out-of-range value writes
    // nothing but still closes.
    const int pos = Label18->text().toInt();
    if (pos >= 0 && pos < static_cast<int>(ExpDef.Vars.size())) {
        TImpDat& v = ExpDef.Vars[static_cast<std::size_t>(pos)];
        v.MinFeldbreite = static_cast<int>(minlen->Value());
        if (v.Art == ArtDecimal) {
            v.Nachkomma = static_cast<int>(nachkomma->Value());
            v.Dim = S(rechenop->text());
        } else if (v.Art == ArtText) {
            // Text length goes back into Dim as digits, e.g. 25 becomes "25".
            v.Dim = std::to_string(static_cast<int>(maxlen->Value()));
            v.Linksb = linksbund->Checked();
            v.Allgross = allgross->Checked();
            v.Allklein = allklein->Checked();
        }
    }
    Varformatpnl->hide();
    Varlist->setEnabled(true);
}

void TFormExport::ZEQRPanelClickBm5Click()
{
    // Cancel discards the panel's values.
    Varformatpnl->hide();
    Varlist->setEnabled(true);
}

// Remembers the row number, not the variable; insertion reads that row again later.
void TFormExport::VarcopyClick() { CopiedRow = Varlist->currentRow(); }

void TFormExport::PopupMenu1Popup() { Varinsert->setEnabled(CopiedRow >= 0); }

void TFormExport::VarinsertClick()
{
    // The copied row is read now, so it names whatever variable the current list shows there.
    if (CopiedRow < 0 || CopiedRow >= Varlist->rowCount() || !Varlist->item(CopiedRow, 0))
        return;
    const std::string key = S(Varlist->item(CopiedRow, 0)->text());
    const std::string value = Varlist->item(CopiedRow, 1) ? S(Varlist->item(CopiedRow, 1)->text()) : std::string();
    const TImpDat* source = nullptr;
    for (const TImpDat& v : ExpDef.Vars)
        if ("{" + v.Name + "}" == key && v.Beschreibung == value) {
            source = &v;
            break;
        }
    if (!source)
        return;
    // A copy, so values read stay fixed while selected rows, which may include the source, are
    // overwritten.
    const TImpDat src = *source;
    std::set<int> rows;
    // selectedItems returns one item per cell; the set keeps each row once, in ascending order.
    for (const QTableWidgetItem* item : Varlist->selectedItems())
        rows.insert(item->row());
    for (int row : rows) {
        const int pos = VarAtRow(row);
        if (pos < 0)
            continue;
        // All six format fields are copied whatever the kinds of source and target.
        TImpDat& v = ExpDef.Vars[static_cast<std::size_t>(pos)];
        v.Dim = src.Dim;
        v.Linksb = src.Linksb;
        v.MinFeldbreite = src.MinFeldbreite;
        v.Nachkomma = src.Nachkomma;
        v.Allklein = src.Allklein;
        v.Allgross = src.Allgross;
    }
}

} // namespace velto
