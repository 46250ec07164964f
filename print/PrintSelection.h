// The print selection of the order window: the panel Matwahlpnl lists the
// order's materials, the operator ticks those to print and the print
// button opens a new preview window with the chosen report. The faulty
// elements of the parts-list test are printed at once.
#pragma once

#include "order/run/PlanLabels.h"
#include "print/ListReports.h"

#include <QFrame>

#include <functional>

class QBoxLayout;
class QLabel;
class QListWidget;

namespace velto {

class TPPForm;
class TZEQBmp16Array;
class TZEQRPanelClickBm;

// What the print selection needs of the order window it serves. The print
// knows no window: whoever joins the two hands this in (app/OrderPrint.h).
struct TOrderPrintHost {
    // The window: the panel lies centred on it, previews open from it.
    QWidget* Window = nullptr;
    // Where the selection's print buttons go: the error panel, and the
    // results page with the row of buttons at its head.
    QWidget* ErrorPanel = nullptr;
    QWidget* ResultsPage = nullptr;
    QBoxLayout* ResultsButtons = nullptr;
    // Binds the parts-list page's print command.
    std::function<void(std::function<void()>)> SetPartsListPrint;
    // The order shown.
    std::function<TOrdDat&()> Order;
    // The faulty elements the last parts-list test found (empty without
    // a run).
    std::function<const TErrorArray&()> Errors;
    // The colours plans are printed with.
    std::function<TBoardColours()> Colours;
    // Shows the cutting plans on the results page.
    std::function<void()> ShowCuttingPlans;
};

class TPrintSelection : public QFrame {
    Q_OBJECT
public:
    // Builds the panel in Host's window (hidden) and binds the window's
    // print buttons to it.
    explicit TPrintSelection(TOrderPrintHost Host);

    // The report Button1 produces: 0 edge list, 1 cutting plans, 2 material
    // consumption, 3 cutting times, 4 parts list, 5 press plans.
    int PrintType = 0;

    void AMStucklClick();
    void AMschnittClick();
    void AMMatverblistClick();
    void AMSchnittzeitClick();
    void ZEQRPanelClickBm5Click();
    void AMkantlistClick();
    void AMfehlerlistClick();
    void Button1Click();
    void Button5Click();
    void abwahlbClick();
    void Button6Click();

    // The entries of Pmaterialien with their ticks.
    TPrintChoices Choices() const;
    // The preview window the last print created.
    TPPForm* LastPreview() const { return lastPreview_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    friend struct TPrintSelectionProbe;

    void OpenPanel(int Type, bool AllRecords);
    TPPForm* NewPreview();
    void FinishPreview(TPPForm* Preview);

    TOrderPrintHost host_;
    TPPForm* lastPreview_ = nullptr;

    QLabel* Label22 = nullptr;
    QListWidget* Pmaterialien = nullptr;
    TZEQRPanelClickBm *Button5 = nullptr, *abwahlb = nullptr, *Button6 = nullptr, *Button1 = nullptr;
    // Buttons the selection adds to the order window.
    TZEQRPanelClickBm* Button9 = nullptr;            // error panel: print the faulty elements
    TZEQRPanelClickBm* ZEQRPanelClickBm2 = nullptr;  // results: cutting plans
    TZEQRPanelClickBm* ZEQRPanelClickBm5 = nullptr;  // results: press plans
    TZEQRPanelClickBm* ZEQRPanelClickBm110 = nullptr; // results: consumption list
    // The board surface pictures of the printed cutting plans, one per
    // surface kind: grain along the length, grain across, plain (drawn at
    // the first print of cutting plans).
    TZEQBmp16Array* Oberflachenarr = nullptr;
};

} // namespace velto
