// The main window's collective-order commands: the panel on which the
// operator ticks order files of several orders and saves them as a
// collective order (.S00), and the opening of a saved collective order in
// an order window.
#include "common/AppState.h"
#include "app/MainForm.h"
#include "common/FieldText.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Version.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "order/AuftrForm.h"
#include "order/BoxUi.h"
#include "order/files/CollectiveOrder.h"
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
    ui_.pnlSammelOrder = new TZEQRPanel(ui_.Client);
    ui_.pnlSammelOrder->setObjectName(QStringLiteral("pnlSammelOrder"));
    ui_.pnlSammelOrder->SetRBorderStyle(r3Dr);
    ui_.pnlSammelOrder->SetColor(TouchPanelColor);
    ui_.pnlSammelOrder->resize(657, 309);

    ui_.Label1 = new QLabel(ui_.pnlSammelOrder);
    ui_.Label1->setObjectName(QStringLiteral("Label1"));
    ui_.Label1->setGeometry(8, 6, 641, 32);
    ui_.Label1->setAlignment(Qt::AlignCenter);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(24);
    title.setBold(true);
    ui_.Label1->setFont(title);
    ui_.Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    ui_.SORDNAME = new QLineEdit(ui_.pnlSammelOrder);
    ui_.SORDNAME->setObjectName(QStringLiteral("SORDNAME"));
    ui_.SORDNAME->setGeometry(16, 42, 625, 30);
    // Not for typing: after the save it shows the name chosen in the save
    // dialog.
    ui_.SORDNAME->setEnabled(false);

    ui_.SORDDATEIEN = new QListWidget(ui_.pnlSammelOrder);
    ui_.SORDDATEIEN->setObjectName(QStringLiteral("SORDDATEIEN"));
    ui_.SORDDATEIEN->setGeometry(16, 78, 625, 160);
    QFont list(QStringLiteral("Arial"));
    list.setPixelSize(24);
    list.setBold(true);
    ui_.SORDDATEIEN->setFont(list);
    ui_.SORDDATEIEN->setUniformItemSizes(true);

    ui_.Button2 = MakeButton(ui_.pnlSammelOrder, "Button2");
    ui_.Button2->setGeometry(16, 246, 200, 52);
    ui_.Button1 = MakeButton(ui_.pnlSammelOrder, "Button1");
    ui_.Button1->setGeometry(228, 246, 200, 52);
    ui_.Button3 = MakeButton(ui_.pnlSammelOrder, "Button3");
    ui_.Button3->setGeometry(441, 246, 200, 52);
    ui_.Label2 = new QLabel(ui_.pnlSammelOrder);
    ui_.Label2->setObjectName(QStringLiteral("Label2"));
    ui_.Label2->setGeometry(ui_.Button1->geometry());
    ui_.Label2->setWordWrap(true);
    QFont hint(QStringLiteral("Arial"));
    hint.setPixelSize(16);
    hint.setBold(true);
    ui_.Label2->setFont(hint);
    ui_.Label2->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
    // Captions centred (and wrapped where they must be) in their buttons.
    for (TZEQRPanelClickBm* b : {ui_.Button1, ui_.Button2, ui_.Button3}) {
        b->SetCaptionLeft(0);
        b->SetCaptionTop(0);
    }
    ui_.Button1->OnClick = [this](QObject*) { Button1Click(); };
    ui_.Button2->OnClick = [this](QObject*) { Button2Click(); };
    ui_.Button3->OnClick = [this](QObject*) { Button3Click(); };
    ui_.Button2->setEnabled(false);
    ui_.pnlSammelOrder->hide();
    captions_.insert(captions_.end(), {{ui_.Button3, TextKey("FORMMAIN", "cancel")},
                                       {ui_.Button1, TextKey("FORMMAIN", "SOrdoffnen")},
                                       {ui_.Button2, TextKey("FORMMAIN", "SOrdspeichern")},
                                       {ui_.Label1, TextKey("FORMMAIN", "SOrderstellen")},
                                       {ui_.Label2, TextKey("FORMMAIN", "Ordwahlen")}});
}

void TFormMain::pnlSammelOrderEnter()
{
    ui_.MMAMSammelauftrag->setEnabled(false);
    ui_.MMAMSammelauftrag->FontColor = clGray;
    ui_.MMAMSammelauftrag->update();
}

void TFormMain::MMAMSammelauftragClick()
{
    MenuExit();
    CollectiveEntries = ListCollectiveCandidates(Stucklistenpfad);
    // The entries come sorted by name; every item keeps the index of its
    // entry, so a ticked item stands for the file it names.
    ui_.SORDDATEIEN->clear();
    for (std::size_t i = 0; i < CollectiveEntries.size(); ++i) {
        auto* item = new QListWidgetItem(Q(CollectiveItemText(CollectiveEntries[i])));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, static_cast<int>(i));
        item->setSizeHint(QSize(0, 29));
        ui_.SORDDATEIEN->addItem(item);
    }
    ui_.pnlSammelOrder->move(ui_.Client->width() / 2 - ui_.pnlSammelOrder->width() / 2,
                             ui_.Client->height() / 2 - ui_.pnlSammelOrder->height() / 2);
    ui_.SORDNAME->clear();
    ui_.Button2->setEnabled(true);
    ui_.pnlSammelOrder->show();
    ui_.pnlSammelOrder->raise();
    ui_.Label2->show();
    ui_.Button1->hide();
    // New, open and compose stay disabled while the panel is open.
    ApplyRules(AuftrMenuRules(MenuState()));
    pnlSammelOrderEnter();
    ui_.SORDDATEIEN->setFocus(Qt::OtherFocusReason);
}

void TFormMain::Button2Click()
{
    // The save dialog proposes no name; the one chosen there names the order.
    std::vector<std::string> files;
    if (!ChooseFile({.Title = SaveSAMORDTitle, .InitialDir = Stucklistenpfad, .Filter = SaveSAMORDFilter}, files))
        return;
    const std::string chosen = toSlashes(files.front());
    SaveSAMORDFileName = chosen;
    ui_.SORDNAME->setText(Q(fileNamePart(chosen)));
    std::string path = WithExtension(chosen, ".S00");
    if (const std::string found = resolveNoCase(path); !found.empty())
        path = found;
    const std::string name = fileNamePart(path);
    // Not under the name of an order (a listed one or any other), nor of
    // another collective order whose name gives the same NC programs: the
    // runs of the two would delete and overwrite each other's programs.
    if (TBoxUi box(*ui_.ZEQBox1); RefuseTakenBaseName(folderPart(path), baseNamePart(path), true, &box))
        return;
    if (fileExists(path)
        && ui_.ZEQBox1->MessageBox(name + "  " + FileExist1 + "\r" + FileExist2, std::string(),
                                   MB_YESNO | MB_ICONWARNING)
               != IDYES)
        return;

    std::vector<std::string> ticked;
    for (int row = 0; row < ui_.SORDDATEIEN->count(); ++row) {
        const QListWidgetItem* item = ui_.SORDDATEIEN->item(row);
        const int index = item->data(Qt::UserRole).toInt();
        if (item->checkState() == Qt::Checked && index >= 0 && index < static_cast<int>(CollectiveEntries.size()))
            ticked.push_back(CollectiveEntries[static_cast<std::size_t>(index)].AuftrDatei.str());
    }
    // A collective order shown in an order window is not written under it;
    // a file that cannot be written is reported, and the panel stays in
    // the save step instead of offering to open what was not saved.
    int err = 0;
    std::string unwritable;
    const std::string folder = folderPart(path);
    if (fileNamePart(path).size() <= 4 || (!folder.empty() && !folderExists(folder))
        || !FileRegistry::instance().mayWrite(path)
        || !WriteCollectiveOrderFile(path, ticked, Stucklistenpfad, &err, &unwritable)) {
        // A name or material the code page cannot hold is named, as the
        // order save names it.
        ui_.ZEQBox1->MessageBox(unwritable.empty() ? NoCreat1 + " " + name + " " + NoCreat2
                                                   : UnwritableCharactersMessage(name, unwritable),
                                MsgBoxCaption, MB_ICONERROR);
        return;
    }
    SaveSAMORDFileName = path;
    ui_.Button1->show();
    ui_.Button1->setEnabled(true);
    ui_.Button1->setFocus(Qt::OtherFocusReason);
    ui_.Label2->hide();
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
        ui_.ZEQBox1->MessageBox(fileNamePart(path) + "\r" + NotExist1, ProgName, MB_ICONINFORMATION);
        return;
    }
    OpenCollectiveOrder(path);
    ui_.pnlSammelOrder->hide();
    ui_.Button2->setEnabled(false);
    ApplyRules(AuftrMenuRules(MenuState()));
}

void TFormMain::Button3Click()
{
    ui_.pnlSammelOrder->hide();
    ui_.Button2->setEnabled(false);
    ApplyRules(AuftrMenuRules(MenuState()));
}

void TFormMain::MMAMSOrdoffnenClick()
{
    MenuExit();
    const std::string title = ui_.MMAMSOrdoffnen->Caption();
    std::vector<std::string> files;
    const bool picked = ChooseFile({.Title = title, .InitialDir = Stucklistenpfad, .Filter = OpenSORDFilter, .Open = true}, files);
    if (picked) {
        const std::string chosen = toSlashes(files.front());
        const std::string found = resolveNoCase(chosen);
        if (!found.empty() && fileExists(found))
            OpenCollectiveOrder(found);
        else
            ui_.ZEQBox1->MessageBox(fileNamePart(chosen) + "\r" + NotExist1, ProgName, MB_ICONINFORMATION);
    }
    ApplyRules(AuftrMenuRules(MenuState()));
}

} // namespace velto
