// The results page of the order window (its third page): the optimised
// materials, the cutting plans of the chosen material with the plan drawn
// beside the list, and the material consumption grid. Also the booking group
// the settings page shows: the order's bookings and the button that books
// them. Both read the order of the window and the run that filled it.
#pragma once

#include "controls/TouchStyle.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQSeiten.h"
#include "order/DeskGrid.h"
#include "order/PlanDrawing.h"
#include "order/run/PlanLabels.h"

#include <QWidget>

#include <vector>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTableWidget;

namespace velto {

struct TMOrd;
struct TOrderDoc;
class TOrderUi;
class TRunController;
class TTouchScrollStrips;
class TZEQCheckbox;

class TResultsPage : public TZEQSeite {
    Q_OBJECT
public:
    // Pages: the window's page control. Doc and Run belong to the window and
    // outlive the page.
    TResultsPage(TOrderDoc& Doc, TRunController& Run, TZEQSeiteControl* Pages);

    // Reads every material's results back from its .ncr file (opening an
    // order); the page may then show plans.
    void LoadResults();
    // The list of optimised materials, after a run or a load: every material
    // some row uses. The shown plan is taken afresh from the order.
    void FillResults();
    // The start of a run: the lists are emptied and the views hidden, so
    // that no plan of the previous run stays visible.
    void ClearForRun();
    // What happens when the page becomes active: the materials listed anew,
    // the first chosen and its plans shown.
    void AuftrErgebnissActivate();
    // The plans of the chosen material.
    void FillPlanList();
    // Draws the chosen plan of the chosen material and fills the board fields.
    void DrawCuttingPlan();
    // Shows the plans (when there are results) / the consumption grid.
    void ButtonSPlanClick();
    void ButtonEAInfClick();
    // Chooses the shown material; fills the consumption grid when it is shown.
    void MaterialienClick();
    void ApplyLanguageTexts();
    // The consumption grid's column layout and its column menu.
    void LoadColumnLayout(const std::string& DeskFile);
    void SaveColumnLayout(const std::string& DeskFile);
    void BuildColumnMenu();
    void SetColours(const TBoardColours& Colours);
    // The row of the head where other units add their buttons (the print
    // buttons). On a narrow page it goes below the material choice.
    QBoxLayout* HeadButtonRow() const { return headButtons_; }

    // The material and plan shown (indices into the order's materials and
    // that material's plans).
    int ShownMaterial() const { return shownMaterial_; }
    int ShownPlan() const { return shownPlan_; }
    bool PlanViewOpened() const { return planViewOpened_; }

    // The touch strips of the consumption grid follow it again.
    void UpdateScrollGauges();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend struct TOrderWindowProbe;

    bool ResultsShown() const;
    void UpdateOverlay();
    // Puts the head's button row beside the material choice when both fit
    // the page's width, else below it.
    void FitHead();
    void FillConsumptionGrid(const std::string& Material);
    // Widens the shown columns whose title or texts do not fit, short of a
    // width the operator set.
    void WidenColumnsToFit();
    const TMOrd* Shown() const;

    TOrderDoc& doc_;
    TRunController& run_;
    QBoxLayout* head_ = nullptr;        // the material choice and the button row
    QBoxLayout* headChoice_ = nullptr;  // Label6, Materialien and the two view buttons
    QBoxLayout* headButtons_ = nullptr; // buttons other units add
    TGridLayout mvl_{"Auftrag", "MVL", 12, {}, {}};
    // Columns shown wider than the layout gives, to fit their titles and
    // texts; the layout file keeps the layout's widths.
    struct TWidened {
        int Column, Layout, Shown;
    };
    std::vector<TWidened> widened_;
    int shownMaterial_ = 0;
    int shownPlan_ = 0;
    bool planViewOpened_ = false;
    TBoardColours colours_;
    TTouchScrollStrips* strips_ = nullptr;

    QLabel* Label6 = nullptr;
    QComboBox* Materialien = nullptr;
    TZEQRPanelClickBm *ButtonSPlan = nullptr, *ButtonEAInf = nullptr;
    QWidget* SPlan = nullptr;
    QLabel* Label71 = nullptr;
    QListWidget* SchnittplanBox = nullptr;
    QLabel *Label72 = nullptr, *Label73 = nullptr, *Label133 = nullptr;
    QLineEdit *EditFormat = nullptr, *Editstuck = nullptr;
    TSurfacePreview* Oberflans = nullptr;
    TZEQCheckbox *ShowSchnittlinien = nullptr, *ShowElementText = nullptr;
    TPlanDrawing* Platte = nullptr;
    QWidget* Matverbrauchsinfo = nullptr;
    QTableWidget* MVLGrid = nullptr;
    QMenu* MVLSpaltenea = nullptr;
    // The message over the page while there are no results.
    TZEQRPanelClickBm* ZEQRPanelClickBm116 = nullptr;
    QLabel* Label139 = nullptr;
};

// The booking group: the order's bookings, open ones to tick, and the
// button that books the ticked ones.
class TBookingGroup : public QWidget {
    Q_OBJECT
public:
    // Ui answers the booking's messages; it outlives the group.
    TBookingGroup(TOrderDoc& Doc, TOrderUi* Ui, QWidget* Parent);

    // Lists the materials not yet booked, all ticked.
    void FillBookingList();
    // Books the ticked materials, then lists the open ones again.
    void BuchenButtonClick();
    // Ticks every open booking and books them (closing with open bookings).
    void BookAll();
    void ApplyLanguageTexts();

private:
    friend struct TOrderWindowProbe;

    TOrderDoc& doc_;
    TOrderUi* ui_;
    TZEQRPanelClickBm* BuchenButton = nullptr;
    TZEQCheckbox *Materialbuchen = nullptr, *Fullteilebuchen = nullptr;
    QListWidget* BuchungsMaterialien = nullptr;
};

} // namespace velto
