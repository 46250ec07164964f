// The main window's collective-order commands: the panel on which the
// operator ticks order files of several orders and saves them as a
// collective order (.S00), and the opening of a saved collective order in
// an order window.
#include "common/AppState.h"
#include "app/MainForm.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Version.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQTouchDlg.h"
#include "order/AuftrForm.h"
#include "order/CollectiveOrder.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>

namespace velto {

namespace {

const char* const SaveSAMORDTitle = "Sammelauftrag speichern";
const char* const SaveSAMORDFilter = "Sammelauftragsdateien (*.S00)|*.S00|Alle Dateien (*.*)|*.*";
const char* const OpenSORDFilter = "Sammelauftragsdatei (*.S00)|*.S00|Alle Dateien (*.*)|*.*";
constexpr TColor SammelPanelColor = 12754302;

// The path with its extension (if any) replaced by Ext.
std::string WithExtension(const std::string& Path, const std::string& Ext)
{
    std::string p = Path;
    const auto slash = p.rfind('/');
    const auto dot = p.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        p.erase(dot);
    return p + Ext;
}

// The touch file dialog, run with one file to choose; File holds the name
// proposed in save mode.
bool TouchChooseOne(QObject* Owner, bool Open, const std::string& Title, const std::string& InitialDir,
                    const std::string& Filter, std::string& File)
{
    TZEQTouchDlg dlg(Owner);
    dlg.FileName = Open ? std::string() : File;
    dlg.Opendialog = Open;
    dlg.Multiselect = false;
    dlg.Title = Title;
    dlg.Filter = Filter;
    dlg.SetInitialDir(InitialDir);
    dlg.LargeFont = !OfficeMode;
    if (!dlg.Execute())
        return false;
    File = Open && !dlg.Files.empty() ? dlg.Files.front() : dlg.FileName;
    return !File.empty();
}

void DiscardWindow(TFormAuftr* Window)
{
    if (QWidget* sw = Window->parentWidget(); qobject_cast<QMdiSubWindow*>(sw))
        delete sw;
    else
        delete Window;
}

} // namespace

void TFormMain::BuildSammelPanel()
{
    pnlSammelOrder = new TZEQRPanel(Client);
    pnlSammelOrder->setObjectName(QStringLiteral("pnlSammelOrder"));
    pnlSammelOrder->SetRBorderStyle(r3Dr);
    pnlSammelOrder->SetColor(SammelPanelColor);
    pnlSammelOrder->resize(657, 309);

    Label1 = new QLabel(pnlSammelOrder);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 6, 641, 32);
    Label1->setAlignment(Qt::AlignCenter);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(24);
    title.setBold(true);
    Label1->setFont(title);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    SORDNAME = new QLineEdit(pnlSammelOrder);
    SORDNAME->setObjectName(QStringLiteral("SORDNAME"));
    SORDNAME->setGeometry(16, 42, 625, 30);
    // The name typed here is the one the save dialog proposes; after the
    // save the field shows the name chosen there.
    SORDNAME->setMaxLength(200);

    SORDDATEIEN = new QListWidget(pnlSammelOrder);
    SORDDATEIEN->setObjectName(QStringLiteral("SORDDATEIEN"));
    SORDDATEIEN->setGeometry(16, 78, 625, 160);
    QFont list(QStringLiteral("Arial"));
    list.setPixelSize(24);
    list.setBold(true);
    SORDDATEIEN->setFont(list);
    SORDDATEIEN->setUniformItemSizes(true);

    Button2 = MakeButton(pnlSammelOrder, "Button2");
    Button2->setGeometry(16, 246, 200, 52);
    Button1 = MakeButton(pnlSammelOrder, "Button1");
    Button1->setGeometry(228, 246, 200, 52);
    Button3 = MakeButton(pnlSammelOrder, "Button3");
    Button3->setGeometry(441, 246, 200, 52);
    Label2 = new QLabel(pnlSammelOrder);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(Button1->geometry());
    Label2->setWordWrap(true);
    QFont hint(QStringLiteral("Arial"));
    hint.setPixelSize(16);
    hint.setBold(true);
    Label2->setFont(hint);
    Label2->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
    // Captions centred (and wrapped where they must be) in their buttons.
    for (TZEQRPanelClickBm* b : {Button1, Button2, Button3}) {
        b->SetCaptionLeft(0);
        b->SetCaptionTop(0);
    }
    Button1->OnClick = [this](QObject*) { Button1Click(); };
    Button2->OnClick = [this](QObject*) { Button2Click(); };
    Button3->OnClick = [this](QObject*) { Button3Click(); };
    Button2->setEnabled(false);
    pnlSammelOrder->hide();
}

void TFormMain::pnlSammelOrderEnter()
{
    MMAMSammelauftrag->setEnabled(false);
    MMAMSammelauftrag->FontColor = clGray;
    MMAMSammelauftrag->update();
}

void TFormMain::MMAMSammelauftragClick()
{
    MenuExit();
    CollectiveEntries = ListCollectiveCandidates(Stucklistenpfad);
    // The entries come sorted by name; every item keeps the index of its
    // entry, so a ticked item stands for the file it names.
    SORDDATEIEN->clear();
    for (std::size_t i = 0; i < CollectiveEntries.size(); ++i) {
        auto* item = new QListWidgetItem(Q(CollectiveItemText(CollectiveEntries[i])));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, static_cast<int>(i));
        item->setSizeHint(QSize(0, 29));
        SORDDATEIEN->addItem(item);
    }
    pnlSammelOrder->move(Client->width() / 2 - pnlSammelOrder->width() / 2,
                         Client->height() / 2 - pnlSammelOrder->height() / 2);
    SORDNAME->clear();
    Button2->setEnabled(true);
    pnlSammelOrder->show();
    pnlSammelOrder->raise();
    Label2->show();
    Button1->hide();
    // New, open and compose stay disabled while the panel is open.
    ApplyRules(AuftrMenuRules(MenuState()));
    pnlSammelOrderEnter();
    SORDDATEIEN->setFocus(Qt::OtherFocusReason);
}

void TFormMain::Button2Click()
{
    // The name typed in the panel is proposed, without a folder.
    std::string chosen = fileNamePart(toSlashes(TrimText(SORDNAME->text().toStdString())));
    if (ChooseFiles) {
        std::vector<std::string> files;
        if (!chosen.empty())
            files.push_back(chosen);
        if (!ChooseFiles(SaveSAMORDTitle, Stucklistenpfad, SaveSAMORDFilter, false, files) || files.empty())
            return;
        chosen = files.front();
    } else if (!TouchChooseOne(this, false, SaveSAMORDTitle, Stucklistenpfad, SaveSAMORDFilter, chosen)) {
        return;
    }
    if (chosen.empty())
        return;
    chosen = toSlashes(chosen);
    SaveSAMORDFileName = chosen;
    SORDNAME->setText(Q(fileNamePart(chosen)));
    std::string path = WithExtension(chosen, ".S00");
    if (const std::string found = resolveNoCase(path); !found.empty())
        path = found;
    const std::string name = fileNamePart(path);
    if (fileExists(path)
        && ZEQBox1->MessageBox(name + "  " + FileExist1 + "\r" + FileExist2, std::string(), MB_YESNO | MB_ICONWARNING)
            != IDYES)
        return;

    std::vector<std::string> ticked;
    for (int row = 0; row < SORDDATEIEN->count(); ++row) {
        const QListWidgetItem* item = SORDDATEIEN->item(row);
        const int index = item->data(Qt::UserRole).toInt();
        if (item->checkState() == Qt::Checked && index >= 0 && index < static_cast<int>(CollectiveEntries.size()))
            ticked.push_back(CollectiveEntries[static_cast<std::size_t>(index)].AuftrDatei.str());
    }
    // A collective order shown in an order window is not written under it;
    // a file that cannot be written is reported, and the panel stays in
    // the save step instead of offering to open what was not saved.
    int err = 0;
    const std::string folder = folderPart(path);
    if (fileNamePart(path).size() <= 4 || (!folder.empty() && !folderExists(folder))
        || !FileRegistry::instance().mayWrite(path)
        || !WriteCollectiveOrderFile(path, ticked, Stucklistenpfad, &err)) {
        ZEQBox1->MessageBox(NoCreat1 + " " + name + " " + NoCreat2, MsgBoxCaption, MB_ICONERROR);
        return;
    }
    SaveSAMORDFileName = path;
    Button1->show();
    Button1->setEnabled(true);
    Button1->setFocus(Qt::OtherFocusReason);
    Label2->hide();
}

TFormAuftr* TFormMain::OpenCollectiveOrder(const std::string& Path)
{
    TFormAuftr* w = CreateOrderWindow();
    w->SetOrderFileName(Path);
    std::string file = Path;
    if (!w->LoadOrderFile(file, true)) {
        // The reader has said why; a window with part of a collective
        // order would optimise only that part.
        DiscardWindow(w);
        return nullptr;
    }
    w->OrderLoaded();
    return w;
}

void TFormMain::Button1Click()
{
    std::string path = WithExtension(SaveSAMORDFileName, ".S00");
    if (const std::string found = resolveNoCase(path); !found.empty())
        path = found;
    if (SaveSAMORDFileName.empty() || !fileExists(path)) {
        ZEQBox1->MessageBox(fileNamePart(path) + "\r" + NotExist1, ProgName, MB_ICONINFORMATION);
        return;
    }
    OpenCollectiveOrder(path);
    pnlSammelOrder->hide();
    Button2->setEnabled(false);
    ApplyRules(AuftrMenuRules(MenuState()));
}

void TFormMain::Button3Click()
{
    pnlSammelOrder->hide();
    Button2->setEnabled(false);
    ApplyRules(AuftrMenuRules(MenuState()));
}

void TFormMain::MMAMSOrdoffnenClick()
{
    MenuExit();
    const std::string title = MMAMSOrdoffnen->Caption();
    std::string chosen;
    bool picked = false;
    if (ChooseFiles) {
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the freeing of the vector's strings for a free of the local
// string they were copied into (a false positive of -Wfree-nonheap-object).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif
        std::vector<std::string> files;
        picked = ChooseFiles(title, Stucklistenpfad, OpenSORDFilter, false, files) && !files.empty()
                 && !files.front().empty();
        if (picked)
            chosen = files.front();
    } else {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        picked = TouchChooseOne(this, true, title, Stucklistenpfad, OpenSORDFilter, chosen);
    }
    if (picked) {
        chosen = toSlashes(chosen);
        const std::string found = resolveNoCase(chosen);
        if (!found.empty() && fileExists(found))
            OpenCollectiveOrder(found);
        else
            ZEQBox1->MessageBox(fileNamePart(chosen) + "\r" + NotExist1, ProgName, MB_ICONINFORMATION);
    }
    ApplyRules(AuftrMenuRules(MenuState()));
}

} // namespace velto
