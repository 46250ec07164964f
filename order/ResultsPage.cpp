#include "order/ResultsPage.h"

#include "common/Language.h"
#include "common/Units.h"
#include "controls/ZEQCheckbox.h"
#include "order/Consumption.h"
#include "order/OrderFiles.h"
#include "order/OrderMaterials.h"
#include "order/OrderWidgets.h"
#include "order/RunController.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velto {

// The paint box of the cutting plan: the plan's pieces scaled into the box.
class TPlatte : public QWidget {
public:
    TPlatte(QWidget* Parent, const TBoardColours& Colours) : QWidget(Parent), colours_(Colours) {}
    const TSchnittplan* Plan = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(OrderFormColor));
        if (!Plan || Plan->Lange <= Currency() || Plan->Breite <= Currency())
            return;
        const double L = Plan->Lange.toDouble(), W = Plan->Breite.toDouble();
        const double scale = std::min((width() - 10) / L, (height() - 10) / W);
        const double ox = (width() - L * scale) / 2, oy = (height() - W * scale) / 2;
        p.fillRect(QRectF(ox, oy, L * scale, W * scale), Qt::white);
        p.setPen(Qt::black);
        p.drawRect(QRectF(ox, oy, L * scale, W * scale));
        for (const TVTeil& t : Plan->Teile) {
            const TColor c = t.Typ == 2 ? colours_.Block
                           : t.Typ == 3 ? colours_.Fullteil
                           : t.Typ == 4 ? colours_.Rest
                                        : colours_.Element;
            const QRectF r(ox + t.X1.toDouble() * scale, oy + t.Y1.toDouble() * scale,
                           (t.X2 - t.X1).toDouble() * scale, (t.Y2 - t.Y1).toDouble() * scale);
            p.fillRect(r, ToQColor(c));
            p.drawRect(r);
        }
    }

private:
    const TBoardColours& colours_;
};

// ---------------------------------------------------------------- results page

TResultsPage::TResultsPage(TOrderDoc& Doc, const TRunController& Run, TZEQSeiteControl* Pages)
    : TZEQSeite(Pages), doc_(Doc), run_(Run)
{
    setObjectName(QStringLiteral("AuftrErgebniss"));
    auto* v = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    Materialien = new QComboBox(this);
    Materialien->setObjectName(QStringLiteral("Materialien"));
    head->addWidget(Materialien, 1);
    ButtonSPlan = MakeOrderButton(this, "ButtonSPlan", QRect(0, 0, 140, 36));
    ButtonSPlan->setMinimumSize(140, 36);
    ButtonEAInf = MakeOrderButton(this, "ButtonEAInf", QRect(0, 0, 140, 36));
    ButtonEAInf->setMinimumSize(140, 36);
    head->addWidget(ButtonSPlan);
    head->addWidget(ButtonEAInf);
    v->addLayout(head);
    BindClick(ButtonSPlan, [this] { ButtonSPlanClick(); });
    BindClick(ButtonEAInf, [this] { ButtonEAInfClick(); });
    connect(Materialien, &QComboBox::currentIndexChanged, this, [this] {
        if (!SPlan->isHidden())
            FillPlanList();
        else if (!Matverbrauchsinfo->isHidden())
            MaterialienClick();
    });

    SPlan = new QWidget(this);
    SPlan->setObjectName(QStringLiteral("SPlan"));
    auto* sh = new QHBoxLayout(SPlan);
    SchnittplanBox = new QListWidget(SPlan);
    SchnittplanBox->setObjectName(QStringLiteral("SchnittplanBox"));
    SchnittplanBox->setMaximumWidth(260);
    board_ = new TPlatte(SPlan, Colours);
    Platte = board_;
    Platte->setObjectName(QStringLiteral("Platte"));
    sh->addWidget(SchnittplanBox);
    sh->addWidget(Platte, 1);
    connect(SchnittplanBox, &QListWidget::currentRowChanged, this, [this](int r) {
        board_->Plan = nullptr;
        const auto& ms = doc_.Ord.Materialien;
        if (planMaterial_ >= 0 && planMaterial_ < static_cast<int>(ms.size()) && r >= 0
            && r < static_cast<int>(ms[static_cast<std::size_t>(planMaterial_)]->Schnittplane.size()))
            board_->Plan = &ms[static_cast<std::size_t>(planMaterial_)]->Schnittplane[static_cast<std::size_t>(r)];
        Platte->update();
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
    mh->addWidget(MVLGrid);
    v->addWidget(Matverbrauchsinfo, 1);
    MVLSpaltenea = new QMenu(this);

    Matverbrauchsinfo->hide();
    SPlan->hide();
}

bool TResultsPage::ResultsShown() const { return run_.ResultsShown; }

void TResultsPage::ApplyLanguageTexts()
{
    SetCaption(LangText("Auftr", "Erg"));
    ButtonSPlan->SetCaption(LangText("Auftr", "Schnittplan"));
    ButtonEAInf->SetCaption(LangText("Auftr", "Auftragsinfo"));
    MVLSpaltenea->setTitle(OrderQ(LangText("Konfig", "Spalte")));
}

void TResultsPage::FillResults()
{
    const QSignalBlocker quiet(Materialien); // a refill is not the operator choosing a material
    Materialien->clear();
    for (const auto& m : doc_.Ord.Materialien)
        Materialien->addItem(OrderQ(m->Material.str()));
}

void TResultsPage::FillPlanList()
{
    SchnittplanBox->clear();
    planMaterial_ = Materialien->currentIndex();
    const auto& ms = doc_.Ord.Materialien;
    if (planMaterial_ < 0 || planMaterial_ >= static_cast<int>(ms.size()))
        return;
    const TMOrd& m = *ms[static_cast<std::size_t>(planMaterial_)];
    int k = 0;
    for (const TSchnittplan& p : m.Schnittplane)
        SchnittplanBox->addItem(OrderQ(SchnittplanText + " " + std::to_string(++k) + "  " + std::to_string(p.Anzahl)
                                       + " x  " + FormatLength(MMToDisplay(p.Lange)) + " x "
                                       + FormatLength(MMToDisplay(p.Breite))));
    if (SchnittplanBox->count() > 0)
        SchnittplanBox->setCurrentRow(0);
}

void TResultsPage::ButtonSPlanClick()
{
    if (!ResultsShown())
        return;
    SPlan->show();
    Matverbrauchsinfo->hide();
    if (Materialien->currentIndex() < 0 && Materialien->count() > 0)
        Materialien->setCurrentIndex(0);
    FillPlanList();
}

void TResultsPage::ButtonEAInfClick()
{
    SPlan->hide();
    Matverbrauchsinfo->show();
    MaterialienClick();
}

void TResultsPage::MaterialienClick()
{
    const std::string material = OrderS(Materialien->currentText());
    MVLGrid->setRowCount(0);
    if (material.empty())
        return;
    MaterialConsumption(doc_.Ord, material);
    const auto rows = ConsumptionGridTexts(doc_.Ord, material);
    MVLGrid->setRowCount(static_cast<int>(rows.size()));
    const auto& keys = mvl_.Columns.Key;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(keys.size()); ++c) {
            const int n = keys[static_cast<std::size_t>(c)];
            if (n < 1 || n > 12)
                continue;
            const std::string& text = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(n - 1)];
            MVLGrid->setItem(r, c, new QTableWidgetItem(OrderQ(text)));
        }
}

void TResultsPage::LoadColumnLayout(const std::string& DeskFile)
{
    LoadGridLayout(*MVLGrid, mvl_, DeskFile);
    BuildColumnMenu();
}

void TResultsPage::SaveColumnLayout(const std::string& DeskFile)
{
    SaveGridLayout(*MVLGrid, mvl_, DeskFile);
}

void TResultsPage::BuildColumnMenu()
{
    MVLSpaltenea->clear();
    const auto& keys = mvl_.Columns.Key;
    for (std::size_t c = 0; c < keys.size(); ++c) {
        const int n = keys[c];
        if (n < 1)
            continue;
        QAction* a = MVLSpaltenea->addAction(OrderQ(LangText("Konfig", "MVL" + std::to_string(n))));
        a->setObjectName(OrderQ("MVLp" + std::to_string(n)));
        a->setCheckable(true);
        a->setChecked(!MVLGrid->isColumnHidden(static_cast<int>(c)));
        const int col = static_cast<int>(c);
        connect(a, &QAction::triggered, this, [this, col](bool on) {
            MVLGrid->setColumnHidden(col, !on);
            if (on)
                MVLGrid->setColumnWidth(col, 60);
        });
    }
}

// ---------------------------------------------------------------- booking

TBookingGroup::TBookingGroup(TOrderDoc& Doc, TOrderUi* Ui, QWidget* Parent)
    : QWidget(Parent), doc_(Doc), ui_(Ui)
{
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
    BuchenButton->SetCaption(LangText("Auftr", "Buchen"));
}

void TBookingGroup::FillBookingList()
{
    BuchungsMaterialien->clear();
    for (const TBuchung& b : doc_.Ord.Buchungen) {
        auto* it = new QListWidgetItem(OrderQ(b.Material.str()), BuchungsMaterialien);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(b.Gebucht ? Qt::Checked : Qt::Unchecked);
        if (b.Gebucht)
            it->setFlags(it->flags() & ~Qt::ItemIsEnabled);
    }
}

void TBookingGroup::BuchenButtonClick()
{
    std::vector<std::string> ticked;
    for (int i = 0; i < BuchungsMaterialien->count(); ++i) {
        QListWidgetItem* it = BuchungsMaterialien->item(i);
        if (it->checkState() == Qt::Checked && (it->flags() & Qt::ItemIsEnabled))
            ticked.push_back(OrderS(it->text()));
    }
    BookMaterials(doc_.Ord, ticked, Materialbuchen->Checked(), Fullteilebuchen->Checked(), ui_);
    FillBookingList();
}

void TBookingGroup::BookAll()
{
    for (int i = 0; i < BuchungsMaterialien->count(); ++i)
        BuchungsMaterialien->item(i)->setCheckState(Qt::Checked);
    BuchenButtonClick();
}

} // namespace velto
