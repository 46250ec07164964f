/*
 * The results page builds all its widgets once in the constructor and shows, under a head row,
 * either the plan view (plan list, board fields, surface preview and drawing) or the consumption
 * grid, or neither. Choosing a material in the combo box runs MaterialienClick, which maps the
 * listed text back to an index into the order's materials and refills whichever view is visible.
 * DrawCuttingPlan then hands the chosen plan to the drawing. shownMaterial_ and shownPlan_ are the
 * state that list, drawing and fields share; refills run under signal blockers so they do not
 * reach the handlers wired to the operator's choices. While no results exist, a centred message
 * covers the disabled page. The booking group lists materials, all ticked, and books the ticked
 * ones with the options of its two check boxes.
 */
#include "order/ResultsPage.h"

#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Units.h"
#include "controls/TouchScrollStrip.h"
#include "controls/ZEQCheckbox.h"
#include "order/run/Consumption.h"
#include "order/OrderButtonPictures.h"
#include "order/files/OrderFiles.h"
#include "order/files/OrderMaterials.h"
#include "order/OrderWidgets.h"
#include "order/PlanDrawing.h"
#include "order/run/ResultReader.h"
#include "order/run/RunController.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace {

// The colour of the consumption grid's totals row.
constexpr TColor TotalsColour = TouchButtonColor;

// Makes a label with the given object name in the standard font, bold when asked; its text is set
// later by ApplyLanguageTexts.
QLabel* MakeLabel(QWidget* Parent, const char* Name, bool Bold = false)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(QLatin1String(Name));
    QFont f(Q(StdFont));
    f.setBold(Bold);
    l->setFont(f);
    return l;
}

// A display-only field: the operator can neither edit nor focus it. DrawCuttingPlan fills it and
// ClearForRun empties it.
QLineEdit* MakeField(QWidget* Parent, const char* Name)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// A grid's selected cell: filled with the window colour while the grid has
// the focus, with the grid's own colour otherwise.
void SelectionColours(QTableWidget* Grid)
{
    QPalette pal = Grid->palette();
    pal.setColor(QPalette::Active, QPalette::Highlight, ToQColor(OrderFormColor));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Base));
    // Highlighted text keeps the normal text colour, so the selected cell's text reads the same
    // against either fill.
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Text));
    Grid->setPalette(pal);
}

// Some row of the order is of this material.
bool MaterialInUse(const TOrdDat& Ord, const std::string& Material)
{
    // Each row's Plakb is compared with the material through SameTextTrim; an order without rows
    // gives false, so none of its materials is listed.
    return std::any_of(Ord.Elemente.begin(), Ord.Elemente.end(),
                       [&](const auto& r) { return SameTextTrim(r->Plakb.str(), Material); });
}

} // namespace

// ---------------------------------------------------------------- results page

TResultsPage::TResultsPage(TOrderDoc& Doc, TRunController& Run, TZEQSeiteControl* Pages)
    : TZEQSeite(Pages), doc_(Doc), run_(Run)
{
    setObjectName(QStringLiteral("AuftrErgebniss"));
    auto* v = new QVBoxLayout(this);
    // A QBoxLayout rather than a fixed horizontal one, so that FitHead can switch it between side
    // by side and stacked.
    head_ = new QBoxLayout(QBoxLayout::LeftToRight);
    auto* head = headChoice_ = new QHBoxLayout;
    Label6 = MakeLabel(this, "Label6", true);
    head->addWidget(Label6);
    Materialien = new QComboBox(this);
    Materialien->setObjectName(QStringLiteral("Materialien"));
    Materialien->setMinimumHeight(36);
    Materialien->setMinimumContentsLength(14);
    head->addWidget(Materialien, 1);
    ButtonSPlan = MakeOrderButton(this, "ButtonSPlan", QRect(0, 0, 140, 36));
    ButtonSPlan->setMinimumHeight(36);
    ButtonEAInf = MakeOrderButton(this, "ButtonEAInf", QRect(0, 0, 140, 36));
    ButtonEAInf->setMinimumHeight(36);
    head->addWidget(ButtonSPlan);
    head->addWidget(ButtonEAInf);
    // The stretch comes first, so buttons added to this row after it sit at its right end.
    headButtons_ = new QHBoxLayout;
    headButtons_->addStretch(1);
    head_->addLayout(head, 1);
    head_->addLayout(headButtons_);
    v->addLayout(head_);
    BindClick(ButtonSPlan, [this] { ButtonSPlanClick(); });
    BindClick(ButtonEAInf, [this] { ButtonEAInfClick(); });
    // Only the operator's choice counts: a refill of the list is not one.
    connect(Materialien, &QComboBox::activated, this, [this] { MaterialienClick(); });

    SPlan = new QWidget(this);
    SPlan->setObjectName(QStringLiteral("SPlan"));
    auto* sh = new QHBoxLayout(SPlan);
    sh->setContentsMargins(0, 0, 0, 0);
    auto* side = new QVBoxLayout;
    Label71 = MakeLabel(SPlan, "Label71", true);
    SchnittplanBox = new QListWidget(SPlan);
    SchnittplanBox->setObjectName(QStringLiteral("SchnittplanBox"));
    Label72 = MakeLabel(SPlan, "Label72", true);
    EditFormat = MakeField(SPlan, "EditFormat");
    Label73 = MakeLabel(SPlan, "Label73", true);
    Editstuck = MakeField(SPlan, "Editstuck");
    Label133 = MakeLabel(SPlan, "Label133", true);
    Oberflans = new TSurfacePreview(SPlan);
    Oberflans->setObjectName(QStringLiteral("Oberflans"));
    ShowSchnittlinien = new TZEQCheckbox(SPlan);
    ShowSchnittlinien->setObjectName(QStringLiteral("ShowSchnittlinien"));
    ShowElementText = new TZEQCheckbox(SPlan);
    ShowElementText->setObjectName(QStringLiteral("ShowElementText"));
    for (TZEQCheckbox* c : {ShowSchnittlinien, ShowElementText}) {
        c->setMinimumHeight(32);
        c->SetColor(OrderFormColor);
        // Ticking by key or by touch draws the plan again. The cut-line box
        // changes nothing else: every piece is always drawn outlined.
        c->OnKeyUp = [this](QObject*, int&, Qt::KeyboardModifiers) { DrawCuttingPlan(); };
        c->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { DrawCuttingPlan(); };
    }
    ShowElementText->SetChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{Label71, SchnittplanBox, Label72, EditFormat, Label73,
                                                      Editstuck, Label133, Oberflans, ShowSchnittlinien,
                                                      ShowElementText})
        side->addWidget(w, w == SchnittplanBox ? 1 : 0);
    auto* sideBox = new QWidget(SPlan);
    sideBox->setLayout(side);
    // The side column keeps 250 pixels and the drawing, added with stretch 1, takes the rest of
    // the width.
    sideBox->setFixedWidth(250);
    side->setContentsMargins(0, 0, 0, 0);
    Platte = new TPlanDrawing(SPlan);
    Platte->setObjectName(QStringLiteral("Platte"));
    sh->addWidget(sideBox);
    sh->addWidget(Platte, 1);
    // The list reports -1 when it is emptied; that case keeps the previous shownPlan_.
    // FillPlanList and ClearForRun change the list under a signal blocker, so their refills do not
    // reach this handler.
    connect(SchnittplanBox, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r < 0)
            return;
        shownPlan_ = r;
        DrawCuttingPlan();
    });
    v->addWidget(SPlan, 1);

    Matverbrauchsinfo = new QWidget(this);
    Matverbrauchsinfo->setObjectName(QStringLiteral("Matverbrauchsinfo"));
    auto* mh = new QVBoxLayout(Matverbrauchsinfo);
    MVLGrid = new QTableWidget(Matverbrauchsinfo);
    MVLGrid->setObjectName(QStringLiteral("MVLGrid"));
    MVLGrid->horizontalHeader()->setSectionsMovable(true);
    MVLGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MVLGrid->verticalHeader()->hide();
    // One empty row before any material is chosen; FillConsumptionGrid falls back to the same
    // single row when it has nothing to show.
    MVLGrid->setRowCount(1);
    SelectionColours(MVLGrid);
    mh->addWidget(MVLGrid);
    strips_ = TTouchScrollStrips::Attach(MVLGrid, QStringLiteral("Gauge13"), QStringLiteral("Gauge14"));
    v->addWidget(Matverbrauchsinfo, 1);
    // With both views hidden the head row keeps its height at the top.
    v->addStretch(0);
    // Filled by BuildColumnMenu; ApplyLanguageTexts sets its title.
    MVLSpaltenea = new QMenu(this);

    // The message panel is not placed in the layout: it floats over the views, and resizeEvent and
    // UpdateOverlay centre it. Its label is inset 10 pixels within the 420 x 110 panel.
    ZEQRPanelClickBm116 = new TZEQRPanelClickBm(this);
    ZEQRPanelClickBm116->setObjectName(QStringLiteral("ZEQRPanelClickBm116"));
    ZEQRPanelClickBm116->SetColor(OrderButtonColor);
    ZEQRPanelClickBm116->SetRBorderStyle(r3D);
    ZEQRPanelClickBm116->resize(420, 110);
    Label139 = MakeLabel(ZEQRPanelClickBm116, "Label139", true);
    Label139->setAlignment(Qt::AlignCenter);
    Label139->setWordWrap(true);
    Label139->setStyleSheet(QStringLiteral("color: white; background: transparent"));
    Label139->setGeometry(10, 10, 400, 90);
    {
        QFont f = Label139->font();
        f.setPointSize(14);
        Label139->setFont(f);
    }

    // Only becoming active refills the materials; deactivation does nothing.
    OnActivate = [this](QObject*, bool Active) {
        if (Active)
            AuftrErgebnissActivate();
    };
    // Both views start hidden; UpdateOverlay then puts up the message if no results are shown.
    Matverbrauchsinfo->hide();
    SPlan->hide();
    UpdateOverlay();
}

bool TResultsPage::ResultsShown() const { return run_.ResultsShown(); }

// Example: a choice part of 600, spacing 6, a button row of 200 and margins of 9 on each side need
// 824 pixels, so on an 800 pixel page the buttons go below. The direction is set only when it
// changes.
void TResultsPage::FitHead()
{
    const QMargins m = layout()->contentsMargins();
    const int needed = headChoice_->sizeHint().width() + head_->spacing() + headButtons_->sizeHint().width()
                       + m.left() + m.right();
    const auto direction = needed <= width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (head_->direction() != direction)
        head_->setDirection(direction);
}

void TResultsPage::resizeEvent(QResizeEvent* e)
{
    TZEQSeite::resizeEvent(e);
    FitHead();
    // Integer centring: on a 1000 by 700 page the 420 by 110 panel goes to (290, 295).
    ZEQRPanelClickBm116->move((width() - ZEQRPanelClickBm116->width()) / 2,
                              (height() - ZEQRPanelClickBm116->height()) / 2);
}

void TResultsPage::UpdateOverlay()
{
    // With results, the message goes and the page takes input again. Without them, the text is set
    // afresh, the panel is centred and raised over both views, and the whole page is disabled.
    if (ResultsShown()) {
        ZEQRPanelClickBm116->hide();
        setEnabled(true);
        return;
    }
    Label139->setText(Q(LangText("auftr", "nichtoptimiert")));
    ZEQRPanelClickBm116->move((width() - ZEQRPanelClickBm116->width()) / 2,
                              (height() - ZEQRPanelClickBm116->height()) / 2);
    ZEQRPanelClickBm116->show();
    ZEQRPanelClickBm116->raise();
    setEnabled(false);
}

void TResultsPage::ApplyLanguageTexts()
{
    SetCaption(LangText("Auftr", "Erg"));
    Label6->setText(Q(LangText("FormMain", "Materialien")));
    SetOrderButtonCaption(ButtonSPlan, LangText("Auftr", "Schnittplan"));
    SetOrderButtonCaption(ButtonEAInf, LangText("Auftr", "Auftragsinfo"));
    Label71->setText(Q(LangText("Auftr", "Schnittplan")));
    Label72->setText(Q(LangText("Auftr", "Format")));
    Label73->setText(Q(LangText("Auftr", "Stk")));
    Label133->setText(Q(LangText("Mat", "Oberflache")));
    ShowSchnittlinien->SetCaption(LangText("Auftr", "SHowschnittplanlinien"));
    ShowElementText->SetCaption(LangText("Auftr", "ShowElementinfo"));
    // New captions change the head's size hints, so its direction is chosen again.
    FitHead();
    MVLSpaltenea->setTitle(Q(LangText("Konfig", "Spalte")));
    Label139->setText(Q(LangText("auftr", "nichtoptimiert")));
}

void TResultsPage::UpdateScrollGauges() { strips_->Update(); }

// Kept so that DrawCuttingPlan can apply them again before each drawing; the four board colours
// map one to one onto the drawing's piece kinds.
void TResultsPage::SetColours(const TBoardColours& C)
{
    colours_ = C;
    Platte->SetColours({C.Element, C.Block, C.Fullteil, C.Rest});
}

// Null for any index outside the order's materials, including the -1 that MaterialienClick and
// FillResults set when nothing matches.
const TMOrd* TResultsPage::Shown() const
{
    const auto& ms = doc_.Ord.Materialien;
    if (shownMaterial_ < 0 || shownMaterial_ >= static_cast<int>(ms.size()))
        return nullptr;
    return ms[static_cast<std::size_t>(shownMaterial_)].get();
}

void TResultsPage::LoadResults()
{
    run_.LoadResults();
    FillResults();
}

void TResultsPage::FillResults()
{
    // Read before the list is emptied, so that the same material is chosen again when it is still
    // listed; otherwise the first item is chosen, or none when the list is empty.
    const std::string chosen = S(Materialien->currentText());
    {
        const QSignalBlocker quiet(Materialien); // a refill is not the operator choosing a material
        Materialien->clear();
        for (const auto& m : doc_.Ord.Materialien)
            if (MaterialInUse(doc_.Ord, m->Material.str()))
                Materialien->addItem(Q(m->Material.str()));
        const int again = Materialien->findText(Q(chosen));
        Materialien->setCurrentIndex(again >= 0 ? again : (Materialien->count() > 0 ? 0 : -1));
    }
    // The plans may have been read anew or the materials changed: what is
    // shown is taken from the order again.
    if (Materialien->currentIndex() >= 0)
        MaterialienClick();
    else {
        // No material listed: Shown() now returns null, so DrawCuttingPlan clears and hides the
        // drawing and empties the board fields.
        shownMaterial_ = -1;
        SchnittplanBox->clear();
        DrawCuttingPlan();
    }
    UpdateOverlay();
}

void TResultsPage::ClearForRun()
{
    {
        // Emptying the plan list would otherwise reach its row handler with -1.
        const QSignalBlocker quietM(Materialien);
        const QSignalBlocker quietP(SchnittplanBox);
        Materialien->clear();
        SchnittplanBox->clear();
    }
    // Drops the drawing's own copy of the previous plan, not just its visibility.
    Platte->Clear();
    Platte->hide();
    SPlan->hide();
    Matverbrauchsinfo->hide();
    EditFormat->clear();
    Editstuck->clear();
    Oberflans->SetPattern(-1);
}

// Unlike FillResults, this always starts at the first listed material. ButtonSPlanClick returns at
// once when there are no results, and the message then stays over the page.
void TResultsPage::AuftrErgebnissActivate()
{
    FitOrderButtonCaptions(this);
    {
        const QSignalBlocker quiet(Materialien);
        Materialien->clear();
        for (const auto& m : doc_.Ord.Materialien)
            if (MaterialInUse(doc_.Ord, m->Material.str()))
                Materialien->addItem(Q(m->Material.str()));
    }
    if (Materialien->count() > 0) {
        Materialien->setCurrentIndex(0);
        ButtonSPlanClick();
    }
    UpdateOverlay();
}

// The shown index is the first order material whose name matches the listed text, or -1 when none
// does. Each new material starts at its first plan. With both views hidden, only these indices
// change.
void TResultsPage::MaterialienClick()
{
    const auto& ms = doc_.Ord.Materialien;
    if (Materialien->currentIndex() < 0 || ms.empty())
        return;
    const std::string material = S(Materialien->currentText());
    shownMaterial_ = -1;
    for (std::size_t i = 0; i < ms.size(); ++i)
        if (SameTextTrim(ms[i]->Material.str(), material)) {
            shownMaterial_ = static_cast<int>(i);
            break;
        }
    shownPlan_ = 0;
    if (!Matverbrauchsinfo->isHidden()) {
        // The material's consumption is worked out on the order first; FillConsumptionGrid then
        // reads its texts from the same order.
        MaterialConsumption(doc_.Ord, material);
        FillConsumptionGrid(material);
        EdgeConsumption(doc_.Ord, material);
    }
    if (!SPlan->isHidden()) {
        Label71->show();
        SchnittplanBox->show();
        FillPlanList();
        DrawCuttingPlan();
    }
}

// Plans are numbered from 1 in the list: the third plan reads as SchnittplanText followed by 3 and
// has index 2. Row 0 is chosen under the blocker, so shownPlan_ is set here directly rather than
// by the row handler.
void TResultsPage::FillPlanList()
{
    const QSignalBlocker quiet(SchnittplanBox);
    SchnittplanBox->clear();
    const TMOrd* m = Shown();
    if (Materialien->count() == 0 || !m)
        return;
    for (std::size_t k = 1; k <= m->Schnittplane.size(); ++k)
        SchnittplanBox->addItem(Q(SchnittplanText + " " + std::to_string(k)));
    if (SchnittplanBox->count() > 0)
        SchnittplanBox->setCurrentRow(0);
    shownPlan_ = 0;
}

void TResultsPage::DrawCuttingPlan()
{
    // Colours, piece visibility and the text switch are pushed to the drawing on every draw, so a
    // change to any of them shows the next time this runs.
    SetColours(colours_);
    Platte->SetPiecesShown(planViewOpened_);
    Platte->SetTextsShown(ShowElementText->Checked());
    const TMOrd* m = Shown();
    // A material without plans or a plan index out of range leaves nothing drawn: no drawing, no
    // surface preview (-1) and empty board fields.
    if (!m || m->Schnittplane.empty() || shownPlan_ < 0
        || shownPlan_ >= static_cast<int>(m->Schnittplane.size())) {
        Platte->Clear();
        Platte->hide();
        Oberflans->SetPattern(-1);
        EditFormat->clear();
        Editstuck->clear();
        return;
    }
    const TSchnittplan& plan = m->Schnittplane[static_cast<std::size_t>(shownPlan_)];
    Platte->show();
    // The surface kind is the material's ErgebnisWert2; with the plan's Kennzeichen as the turned
    // flag it also picks the preview pattern.
    Platte->SetPlan(&plan, m->ErgebnisWert2);
    Oberflans->SetPattern(SurfacePreviewIndex(m->ErgebnisWert2, plan.Kennzeichen));
    // The board fields are filled only once the plan view has been opened. The format caption
    // follows the board kind, so Label72 is overwritten here.
    if (planViewOpened_) {
        Label72->setText(Q(PlanFormatCaption(plan)));
        EditFormat->setText(Q(PlanFormatText(plan)));
        Editstuck->setText(Q(PlanCountText(plan)));
    }
}

void TResultsPage::ButtonSPlanClick()
{
    if (!ResultsShown())
        return;
    SPlan->show();
    Label71->show();
    SchnittplanBox->show();
    Matverbrauchsinfo->hide();
    // From now on DrawCuttingPlan shows the pieces and fills the board fields.
    planViewOpened_ = true;
    // A list that has items but no current one gets its first chosen, so MaterialienClick finds a
    // material.
    if (Materialien->currentIndex() < 0 && Materialien->count() > 0)
        Materialien->setCurrentIndex(0);
    // The listed material is the one drawn, whichever way it was chosen.
    MaterialienClick();
}

// No results check here; without results the whole page is disabled by UpdateOverlay.
void TResultsPage::ButtonEAInfClick()
{
    SPlan->hide();
    Matverbrauchsinfo->show();
    MaterialienClick();
}

// Example: three entries and a totals row make 4 text rows; the grid gets 5 rows and the totals
// index is 3. Each display column c shows text column keys[c] - 1, and a key outside 1 to 12
// leaves that column empty. With no texts the grid keeps one empty row.
void TResultsPage::FillConsumptionGrid(const std::string& Material)
{
    MVLGrid->clearContents();
    MVLGrid->setRowCount(1);
    const auto rows = ConsumptionGridTexts(doc_.Ord, Material);
    if (rows.empty())
        return;
    // The entries, the totals, and an empty row at the end.
    MVLGrid->setRowCount(static_cast<int>(rows.size()) + 1);
    const int totals = static_cast<int>(rows.size()) - 1;
    const auto& keys = mvl_.Columns.Key;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(keys.size()); ++c) {
            const int n = keys[static_cast<std::size_t>(c)];
            if (n < 1 || n > 12)
                continue;
            auto* item = new QTableWidgetItem(
                Q(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(n - 1)]));
            if (r == totals)
                item->setForeground(ToQColor(TotalsColour));
            MVLGrid->setItem(r, c, item);
        }
    // A number cut short reads as another number; lengths and areas in
    // inches take more room than the layouts give.
    WidenColumnsToFit();
}

// A column needs the larger of its title width plus 16 and its widest cell plus margins. With a
// focus frame margin of 2, the margins come to 2 * (2 + 1) + 1 = 7 pixels. Hidden columns and
// columns already wide enough are left alone.
void TResultsPage::WidenColumnsToFit()
{
    const QFontMetrics head(MVLGrid->horizontalHeader()->font());
    const QFontMetrics cells(MVLGrid->font());
    // The room the view leaves beside a cell's text, and a pixel for the
    // grid line.
    const int margins = 2 * (MVLGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, MVLGrid) + 1) + 1;
    for (int c = 0; c < MVLGrid->columnCount(); ++c) {
        if (MVLGrid->isColumnHidden(c))
            continue;
        const QTableWidgetItem* h = MVLGrid->horizontalHeaderItem(c);
        int need = h ? head.horizontalAdvance(h->text()) + 16 : 0;
        for (int r = 0; r < MVLGrid->rowCount(); ++r)
            if (const QTableWidgetItem* item = MVLGrid->item(r, c))
                need = std::max(need, cells.horizontalAdvance(item->text()) + margins);
        const int now = MVLGrid->columnWidth(c);
        if (now >= need)
            continue;
        // The first widening records the layout's width together with the shown one. A later
        // widening happens only while the column still has the width last set here.
        auto w = std::find_if(widened_.begin(), widened_.end(), [c](const TWidened& x) { return x.Column == c; });
        if (w == widened_.end())
            widened_.push_back({c, now, need});
        else if (w->Shown == now)
            w->Shown = need;
        else
            continue; // a width the operator chose after the last widening
        MVLGrid->setColumnWidth(c, need);
    }
}

void TResultsPage::LoadColumnLayout(const std::string& DeskFile)
{
    LoadGridLayout(*MVLGrid, mvl_, DeskFile);
    // A title cut to the column's width reads as another word.
    widened_.clear();
    WidenColumnsToFit();
    BuildColumnMenu();
}

void TResultsPage::SaveColumnLayout(const std::string& DeskFile)
{
    // A column widened only to show its title keeps its width in the layout
    // file; a width the operator set is saved as it is.
    std::vector<TWidened> kept;
    // Example: a column with a layout width of 60, widened to 95 and untouched since, is saved as
    // 60 and then shown at 95 again. One the operator dragged to 120 no longer equals 95 and is
    // saved as 120.
    for (const TWidened& w : widened_)
        if (w.Column < MVLGrid->columnCount() && MVLGrid->columnWidth(w.Column) == w.Shown) {
            MVLGrid->setColumnWidth(w.Column, w.Layout);
            kept.push_back(w);
        }
    SaveGridLayout(*MVLGrid, mvl_, DeskFile);
    for (const TWidened& w : kept)
        MVLGrid->setColumnWidth(w.Column, w.Shown);
}

void TResultsPage::BuildColumnMenu()
{
    // Rebuilt from scratch: each column key of 1 or more gets a checkable action whose tick
    // mirrors the column's visibility.
    MVLSpaltenea->clear();
    const auto& keys = mvl_.Columns.Key;
    for (std::size_t c = 0; c < keys.size(); ++c) {
        const int n = keys[c];
        if (n < 1)
            continue;
        QAction* a = MVLSpaltenea->addAction(Q(LangText("Konfig", "MVL" + std::to_string(n))));
        a->setObjectName(Q("MVLp" + std::to_string(n)));
        a->setCheckable(true);
        a->setChecked(!MVLGrid->isColumnHidden(static_cast<int>(c)));
        const int col = static_cast<int>(c);
        // Showing a column forgets its earlier widening and starts it at 60 pixels, so
        // WidenColumnsToFit measures it afresh and records 60 as its layout width.
        connect(a, &QAction::triggered, this, [this, col](bool on) {
            MVLGrid->setColumnHidden(col, !on);
            if (on) {
                std::erase_if(widened_, [col](const TWidened& w) { return w.Column == col; });
                MVLGrid->setColumnWidth(col, 60);
                WidenColumnsToFit();
            }
        });
    }
}

// ---------------------------------------------------------------- booking

TBookingGroup::TBookingGroup(TOrderDoc& Doc, TOrderUi* Ui, QWidget* Parent)
    : QWidget(Parent), doc_(Doc), ui_(Ui)
{
    // Fixed positions inside the group; both booking options start ticked.
    setObjectName(QStringLiteral("GroupBox1"));
    BuchenButton = MakeOrderButton(this, "BuchenButton", QRect(10, 10, 150, 40));
    BindClick(BuchenButton, [this] { BuchenButtonClick(); });
    Materialbuchen = new TZEQCheckbox(this);
    Materialbuchen->setObjectName(QStringLiteral("Materialbuchen"));
    Materialbuchen->setGeometry(10, 60, 250, 30);
    Fullteilebuchen = new TZEQCheckbox(this);
    Fullteilebuchen->setObjectName(QStringLiteral("Fullteilebuchen"));
    Fullteilebuchen->setGeometry(10, 95, 250, 30);
    BuchungsMaterialien = new QListWidget(this);
    BuchungsMaterialien->setObjectName(QStringLiteral("BuchungsMaterialien"));
    BuchungsMaterialien->setGeometry(10, 130, 380, 260);
    Materialbuchen->SetChecked(true);
    Fullteilebuchen->SetChecked(true);
}

void TBookingGroup::ApplyLanguageTexts()
{
    Materialbuchen->SetCaption(LangText("Auftr", "Matbuchen"));
    Fullteilebuchen->SetCaption(LangText("Auftr", "Fullteilbuchen"));
    SetOrderButtonCaption(BuchenButton, LangText("Auftr", "Buchen"));
}

void TBookingGroup::FillBookingList()
{
    BuchungsMaterialien->clear();
    // Qualified with the namespace because the member has the same name: the free function gives
    // the material names listed here, each added checkable and ticked.
    for (const std::string& m : velto::FillBookingList(doc_.Ord)) {
        auto* it = new QListWidgetItem(Q(m), BuchungsMaterialien);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Checked);
    }
}

// The ticked names are collected before booking; afterwards every item is unticked and the
// selection cleared, whatever the booking did.
void TBookingGroup::BuchenButtonClick()
{
    std::vector<std::string> ticked;
    for (int i = 0; i < BuchungsMaterialien->count(); ++i) {
        QListWidgetItem* it = BuchungsMaterialien->item(i);
        if (it->checkState() == Qt::Checked)
            ticked.push_back(S(it->text()));
    }
    BookMaterials(doc_.Ord, ticked, Materialbuchen->Checked(), Fullteilebuchen->Checked(), ui_);
    for (int i = 0; i < BuchungsMaterialien->count(); ++i)
        BuchungsMaterialien->item(i)->setCheckState(Qt::Unchecked);
    BuchungsMaterialien->clearSelection();
}

// Ticks every listed material and books them all through the same path as the button.
void TBookingGroup::BookAll()
{
    for (int i = 0; i < BuchungsMaterialien->count(); ++i)
        BuchungsMaterialien->item(i)->setCheckState(Qt::Checked);
    BuchenButtonClick();
}

} // namespace velto
