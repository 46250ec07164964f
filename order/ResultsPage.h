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

#include <QWidget>

class QComboBox;
class QListWidget;
class QMenu;
class QTableWidget;

namespace velto {

struct TOrderDoc;
class TOrderUi;
class TRunController;
class TZEQCheckbox;
class TPlatte;

// The colours the plan drawing fills the pieces with.
struct TBoardColours {
    TColor Block = 12639424, Fullteil = 12632256, Element = 15780518, Rest = 8421376;
};

class TResultsPage : public TZEQSeite {
    Q_OBJECT
public:
    // Pages: the window's page control. Doc and Run belong to the window and
    // outlive the page.
    TResultsPage(TOrderDoc& Doc, const TRunController& Run, TZEQSeiteControl* Pages);

    // The list of optimised materials, after a run or a load.
    void FillResults();
    // The plans of the chosen material.
    void FillPlanList();
    // Shows the plans (when there are results) / the consumption grid.
    void ButtonSPlanClick();
    void ButtonEAInfClick();
    // Fills the consumption grid for the chosen material.
    void MaterialienClick();
    void ApplyLanguageTexts();
    // The consumption grid's column layout and its column menu.
    void LoadColumnLayout(const std::string& DeskFile);
    void SaveColumnLayout(const std::string& DeskFile);
    void BuildColumnMenu();

    TBoardColours Colours;

    QComboBox* Materialien = nullptr;
    TZEQRPanelClickBm *ButtonSPlan = nullptr, *ButtonEAInf = nullptr;
    QWidget* SPlan = nullptr;
    QListWidget* SchnittplanBox = nullptr;
    QWidget* Platte = nullptr;
    QWidget* Matverbrauchsinfo = nullptr;
    QTableWidget* MVLGrid = nullptr;
    QMenu* MVLSpaltenea = nullptr;

private:
    bool ResultsShown() const;

    TOrderDoc& doc_;
    const TRunController& run_;
    TPlatte* board_ = nullptr;
    TGridLayout mvl_{"Auftrag", "MVL", 12, {}, {}};
    int planMaterial_ = -1;
};

// The booking group: the order's bookings, open ones to tick, and the
// button that books the ticked ones.
class TBookingGroup : public QWidget {
    Q_OBJECT
public:
    // Ui answers the booking's messages; it outlives the group.
    TBookingGroup(TOrderDoc& Doc, TOrderUi* Ui, QWidget* Parent);

    void FillBookingList();
    void BuchenButtonClick();
    // Ticks every open booking and books them (closing with open bookings).
    void BookAll();
    void ApplyLanguageTexts();

    TZEQRPanelClickBm* BuchenButton = nullptr;
    TZEQCheckbox *Materialbuchen = nullptr, *Fullteilebuchen = nullptr;
    QListWidget* BuchungsMaterialien = nullptr;

private:
    TOrderDoc& doc_;
    TOrderUi* ui_;
};

} // namespace velto
