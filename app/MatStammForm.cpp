/*
 * Lists the material files of the material folder as a tree and opens, deletes or prints them from
 * it. ScanMaterialFiles reads each readable .vmf file into Mats and its path into paths_ at the
 * same index, then BuildTree makes one root per entry in that order, so a root's top-level index
 * is its index in both vectors. Open and delete climb from the current node to its root and use
 * the path stored on it. The overview count MatStammCount goes up once on construction and down
 * once, in closeEvent or the destructor, whichever runs first.
 */
#include "app/MatStammForm.h"

#include "print/ListReports.h"

#include "common/AppState.h"
#include "app/MatForm.h"
#include "materials/MaterialFile.h"
#include "materials/MaterialOpen.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Units.h"
#include "controls/LanguageFont.h"
#include "controls/TouchStyle.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"
#include "print/PPreview.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace velto {

namespace {

// Data role of a root node that holds its material file's path.
constexpr int PathRole = Qt::UserRole + 1;

// Field N of a record line as a Currency, read by GetFieldCurr.
Currency Field(int N, const std::string& Line)
{
    return GetFieldCurr(N, Line);
}

} // namespace

TFormMatStamm::TFormMatStamm(QWidget* Owner) : QWidget(Owner, Qt::Widget)
{
    // The widget is deleted after closing, so the destructor follows closeEvent; counted_ keeps
    // the count from dropping twice.
    setAttribute(Qt::WA_DeleteOnClose);
    // Not named like a material window: the main window's material commands
    // must not take the overview for one.
    setObjectName(QStringLiteral("MatStammForm"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    Panel3 = new TZEQRPanel(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(56);
    auto* bar = new QHBoxLayout(Panel3);
    bar->setContentsMargins(4, 4, 4, 4);
    // Shared styling for every bar button; a caller may resize one afterwards, as the close button
    // is.
    auto button = [&](QWidget* parent, const char* name) {
        auto* b = new TZEQRPanelClickBm(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(120, 46);
        b->SetRBorderStyle(r3D);
        b->SetColor(ButtonColor);
        b->SetCaptionLeft(8);
        b->SetCaptionTop(14);
        ApplyTouchButtonConvention(b, true);
        return b;
    };
    ZEQRPanelClickBm3 = button(Panel3, "ZEQRPanelClickBm3");
    ZEQRPanelClickBm15 = button(Panel3, "ZEQRPanelClickBm15");
    ZEQRPanelClickBm5 = button(Panel3, "ZEQRPanelClickBm5");
    ZEQRPanelClickBm4 = button(Panel3, "ZEQRPanelClickBm4");
    for (auto* b : {ZEQRPanelClickBm3, ZEQRPanelClickBm15, ZEQRPanelClickBm5, ZEQRPanelClickBm4})
        bar->addWidget(b);
    bar->addStretch(1);
    // Button and handler names cross over: Bm5 runs the print handler ZEQRPanelClickBm15Click and
    // Bm4 runs the printer setup ZEQRPanelClickBm3Click.
    ZEQRPanelClickBm3->OnClick = [this](QObject*) { OffnenClick(); };
    ZEQRPanelClickBm15->OnClick = [this](QObject*) { LoschenClick(); };
    ZEQRPanelClickBm5->OnClick = [this](QObject*) { ZEQRPanelClickBm15Click(); };
    ZEQRPanelClickBm4->OnClick = [this](QObject*) { ZEQRPanelClickBm3Click(); };
    // Printing the list and the printer setup come with the printing
    // subsystem; until then their buttons are not offered.
    outer->addWidget(Panel3);

    GroupBox3 = new QGroupBox(this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* g = new QVBoxLayout(GroupBox3);
    TreeView1 = new QTreeWidget(GroupBox3);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    g->addWidget(TreeView1);
    outer->addWidget(GroupBox3, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Offnen = PopupMenu1->addAction(QString());
    Offnen->setObjectName(QStringLiteral("Offnen"));
    Loschen = PopupMenu1->addAction(QString());
    Loschen->setObjectName(QStringLiteral("Loschen"));
    connect(Offnen, &QAction::triggered, this, [this] { OffnenClick(); });
    connect(Loschen, &QAction::triggered, this, [this] { LoschenClick(); });
    // The requested point is in viewport coordinates and is mapped to the screen for the popup.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pt) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(pt)); });

    Panel4 = new TZEQRPanel(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->resize(60, 50);
    ZEQRPanelClickBm8 = button(Panel4, "ZEQRPanelClickBm8");
    ZEQRPanelClickBm8->setFixedSize(52, 44);
    ZEQRPanelClickBm8->move(4, 3);
    ZEQRPanelClickBm8->SetCaption("X");
    ZEQRPanelClickBm8->OnClick = [this](QObject*) { ZEQRPanelClickBm8Click(); };

    ZEQBox1 = new TZEQBox(this);
    ZEQBox1->setObjectName(QStringLiteral("ZEQBox1"));
    ZEQBox1->Color1 = TouchFocusColor;
    ZEQBox1->Color2 = TouchButtonColor;

    ApplyLanguageFont(this);
    // Tag takes the count after the increment: with no overview open, this one gets 1.
    ++MatStammCount;
    Tag = MatStammCount;
    // Must run before setWindowTitle, which shows the MatCaption this sets.
    ApplyLanguageTexts();
    setWindowTitle(Q(MatCaption));
    Panel4->move(width() - Panel4->width() - 5, 0);
    Panel4->raise();
}

TFormMatStamm::~TFormMatStamm()
{
    if (!counted_) {
        counted_ = true;
        --MatStammCount;
    }
}

void TFormMatStamm::ApplyLanguageTexts()
{
    MatCaption = LangText("FormMain", "MMMat");
    Offnen->setText(Q(LangText("FORMMAIN", "MMAuftrOffnen")));
    Loschen->setText(Q(LangText("AUFTR", "Delzeile")));
    GroupBox3->setTitle(Q(LangText("Konfig", "STKL3")));
    // The bar buttons take the actions' texts, so both always read alike.
    ZEQRPanelClickBm3->SetCaption(Offnen->text().toStdString());
    ZEQRPanelClickBm15->SetCaption(Loschen->text().toStdString());
    ZEQRPanelClickBm5->SetCaption(LangText("Mat", "Matdrucken"));
    ZEQRPanelClickBm4->SetCaption(LangText("Auftr", "Druckersetup"));
}

void TFormMatStamm::ScanMaterialFiles()
{
    // Both vectors are cleared together to stay index-aligned.
    Mats.clear();
    paths_.clear();
    const std::string folder = withTrailingSlash(Materiallistenpfad);
    for (const std::string& file : listFilesNoCase(folder, "*.vmf")) {
        const std::string path = joinPath(folder, file);
        // A file that cannot be opened gets no entry in Mats or paths_.
        const int fd = openFileForReading(path);
        if (fd < 0)
            continue;
        TMats m;
        // Drops the four-character extension: "Oak.vmf" gives "Oak".
        m.Name = file.substr(0, file.size() - 4);
        std::string line;
        for (TFileLines lines(fd); lines.Next(line);) {
            if (line.empty())
                continue;
            // The first character picks the record; a later 'O' line overwrites an earlier one's
            // value.
            if (line[0] == 'O') {
                m.Materialstarke = Field(2, line) / 10;
            } else if (line[0] == 'M' && m.Formate.size() < MaxMatPlatten) {
                const Currency l = Field(1, line), w = Field(2, line);
                if (l.raw > 0 && w.raw > 0) {
                    TFormats f;
                    f.Nr = static_cast<int32_t>(m.Formate.size()) + 1;
                    f.Lange = l / 10;
                    f.Breite = w / 10;
                    f.Stuck = Field(3, line) / 10;
                    m.Formate.push_back(f);
                }
            }
        }
        ::close(fd);
        Mats.push_back(std::move(m));
        paths_.push_back(path);
    }
    // The tree is rebuilt from the new lists every scan.
    BuildTree();
}

void TFormMatStamm::BuildTree()
{
    TreeView1->clear();
    const std::string format = LangText("Konfig", "STKL5");
    for (std::size_t i = 0; i < Mats.size(); ++i) {
        const TMats& m = Mats[i];
        auto* root = new QTreeWidgetItem(TreeView1);
        root->setText(0, Q(m.Name + " (" + CurrToStr(MMToDisplay(m.Materialstarke)) + " " + MassText + ")"));
        // The node keeps its file, so that a name with "(" still names it.
        root->setData(0, PathRole, Q(i < paths_.size() ? paths_[i] : std::string()));
        for (const TFormats& f : m.Formate) {
            auto* child = new QTreeWidgetItem(root);
            // Each format line shows its count, then length and width divided by 1000 and
            // converted for display.
            child->setText(0, Q(format + ": " + CurrToStr(f.Stuck) + "   " + CurrToStr(LengthMToDisplay(f.Lange / 1000)) +
                                MeterText + "   " + CurrToStr(LengthMToDisplay(f.Breite / 1000)) + MeterText));
        }
    }
}

std::string TFormMatStamm::SelectedPath() const
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item)
        return std::string();
    // A format node resolves to its material's root.
    while (item->parent())
        item = item->parent();
    return item->data(0, PathRole).toString().toStdString();
}

void TFormMatStamm::OffnenClick()
{
    // Set before any check, so it is raised even when nothing opens.
    MatListChanged = true;
    const std::string path = SelectedPath();
    if (path.empty() || !fileExists(path))
        return;
    int fd = -1;
    bool readOnly = false;
    // fd and readOnly are filled by the call; any result but Opened stops here, after its messages
    // went through ZEQBox1.
    if (OpenMaterialForWindow(
            path, TMaterialOpenRule::AskWhenNotWritable,
            [this](const std::string& Text, int Flags) { return ZEQBox1->MessageBox(Text, MsgBoxCaption, Flags); }, fd,
            readOnly)
        != TMaterialOpenResult::Opened)
        return;
    // Without the main window's factory the material window is a shown top-level window.
    TFormMat* w = CreateMaterialWindow ? CreateMaterialWindow() : nullptr;
    if (!w) {
        w = new TFormMat(nullptr);
        w->show();
    }
    // The name is set before the read.
    w->SetMaterialFileName(path);
    w->ReadMaterialFile(fd, readOnly);
}

void TFormMatStamm::LoschenClick()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item)
        return;
    while (item->parent())
        item = item->parent();
    const std::string path = item->data(0, PathRole).toString().toStdString();
    if (path.empty() || !fileExists(path))
        return;
    // A file that a material window holds cannot be deleted.
    if (FileRegistry::instance().isOpen(path))
        return;
    // A failed unlink leaves the tree and lists as they were.
    if (::unlink(path.c_str()) != 0)
        return;
    // The index is taken before the item is deleted; deleting the second root (index 1) erases
    // Mats[1] and paths_[1].
    const int index = TreeView1->indexOfTopLevelItem(item);
    delete item;
    if (index >= 0 && index < static_cast<int>(Mats.size())) {
        Mats.erase(Mats.begin() + index);
        paths_.erase(paths_.begin() + index);
    }
}

void TFormMatStamm::ZEQRPanelClickBm15Click()
{
    // The preview's progress bar follows the list printing; PrintingDone then ends the printing.
    TPPForm* preview = TPPForm::OpenForPrinting(this);
    PrintMaterialMasterList("STD", Mats, preview->ProgressBar());
    preview->PrintingDone();
}

void TFormMatStamm::ZEQRPanelClickBm3Click()
{
    RunPrinterSetup(this);
}

void TFormMatStamm::ZEQRPanelClickBm8Click()
{
    // Inside an MDI child the frame closes, which closes this widget with it.
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sw->close();
    else
        close();
}

void TFormMatStamm::closeEvent(QCloseEvent* e)
{
    // Clears the lists and drops the count unless the destructor already did.
    Mats.clear();
    paths_.clear();
    if (!counted_) {
        counted_ = true;
        --MatStammCount;
    }
    e->accept();
}

void TFormMatStamm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (Panel4) {
        // Keeps the close panel at the top right, 5 pixels from the edge, above the bar.
        Panel4->move(width() - Panel4->width() - 5, 0);
        Panel4->raise();
    }
}

} // namespace velto
