// The error panel of the order window: the faults of the last parts-list
// test or run in a grid, with a button that shows the faulty row in the
// parts list. The faults belong to the run; the panel only shows them.
#pragma once

#include "controls/ZEQPages.h"

#include <QFrame>

class QTableWidget;

namespace velto {

class TRunController;

class TErrorPanel : public QFrame {
    Q_OBJECT
public:
    // Window: the order window the panel is shown centred over.
    TErrorPanel(const TRunController& Run, QWidget* Window);

    // Fills the grid from the run's fault list.
    void FillErrorGrid();
    // Fills the grid and shows the panel.
    void ShowErrors();
    // Shows the row of the chosen fault (elementChosen) and hides the panel.
    void Button7Click();
    void ApplyLanguageTexts();

    QTableWidget* ErrorGrid = nullptr;
    TZEQRPanelClickBm *Button7 = nullptr, *Button8 = nullptr;

signals:
    // The fault of the row with id Id was chosen.
    void elementChosen(int Id);

private:
    const TRunController& run_;
};

} // namespace velto
