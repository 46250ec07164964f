// The error panel of the order window: the faults of the last parts-list
// test or run in a grid (one empty row after them), with a button that
// leads to the faulty row of the parts list or to the faulty block. Escape
// closes the panel, Enter acts as the button. The faults belong to the run;
// the panel only shows them.
#pragma once

#include "controls/ZEQPages.h"

#include <QFrame>

#include <functional>

class QLabel;
class QTableWidget;

namespace velto {

class TRunController;
class TTouchScrollStrips;

class TErrorPanel : public QFrame {
    Q_OBJECT
public:
    // Window: the order window the panel is shown centred over.
    TErrorPanel(const TRunController& Run, QWidget* Window);

    // Fills the grid from the run's fault list.
    void FillErrorGrid();
    // Fills the grid and shows the panel.
    void ShowErrors();
    // Leads to the chosen fault: a row fault shows its row in the parts list
    // (elementChosen), a block fault marks its block and names its first
    // member row (blockChosen); the empty last row only has the parts list
    // drawn again (emptyRowChosen).
    void Button7Click();
    void ApplyLanguageTexts();
    // The column widths: the titles shown whole, the messages wrapped in
    // the rest of the grid.
    void FitErrorColumns();
    // The line in the window the panel keeps free above it (the bottom of
    // the page control's tab row); none when unset.
    std::function<int()> FreeTop;

    // The block of the last block fault chosen (1-based position in the
    // order's block list), -1 for none.
    int ChosenErrorBlock() const { return chosenErrorBlock_; }
    // The touch strips of the grid follow it again.
    void UpdateScrollGauges();

signals:
    // The row fault of element Id was chosen.
    void elementChosen(int Id);
    // A block fault was chosen: its block at Position (1-based), -1 when
    // no block has its number; MemberRow is the parts-list position
    // (0-based) of the block's first member row, -1 when no row is its member.
    void blockChosen(int Position, int MemberRow);
    // The empty row after the faults was chosen.
    void emptyRowChosen();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend struct TOrderWindowProbe;

    const TRunController& run_;
    int chosenErrorBlock_ = -1;
    TTouchScrollStrips* strips_ = nullptr;

    QLabel* Label5 = nullptr;
    QTableWidget* ErrorGrid = nullptr;
    TZEQRPanelClickBm *Button7 = nullptr, *Button8 = nullptr;
};

} // namespace velto
