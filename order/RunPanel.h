// The run panel of the order window: the order's materials to tick, the
// run's progress bar, the material being optimised, the elapsed time and
// the message line, the buttons that tick all, tick none, start and cancel
// or close, and the margin and gap control of the highlighted material. It
// shows what the run controller reports; starting the run with the
// window's margins and what follows a run are the window's (startRequested,
// closed, finished).
#pragma once

#include "controls/ZEQPages.h"

#include <QFrame>
#include <QRect>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;

namespace velto {

class TRunController;
class TMmInch;
struct Currency;
struct TMarginGap;

class TRunPanel : public QFrame {
    Q_OBJECT
public:
    // Window: the order window the panel is shown centred over.
    TRunPanel(TRunController& Run, QWidget* Window);
    ~TRunPanel() override;

    // Lists Materials, all ticked, and shows the panel with the start
    // button focused.
    void Open(const std::vector<std::string>& Materials);
    void Button2Click(); // tick all
    void abwahl1Click(); // tick none
    void Button3Click(); // start
    void Button4Click(); // cancel the run, or close the panel
    // The margin and gap control of the highlighted material: opens it /
    // stores the corrections in the material's file and closes it.
    void ZEQRPanelClickBm3Click();
    void ZEQRPanelClickBm4Click();
    void ApplyLanguageTexts();
    // The line in the window the panel keeps free above it (the bottom of
    // the page control's tab row); none when unset.
    std::function<int()> FreeTop;

signals:
    // Start was pressed with these materials ticked.
    void startRequested(const std::vector<std::string>& Ticked);
    // The panel was closed without a run going on.
    void closed();
    // A run ended successfully and the panel was hidden.
    void finished();
    // A run ended with faults in the run's fault list.
    void failedWithErrors();

private:
    friend struct TOrderWindowProbe;

    // Keys 1 and 0 tick and untick the focused material.
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void OnRunFinished(bool Success, const std::string& Key);
    void ShowMessage(const std::string& Text, bool Error);
    void ShowRunLines(bool Shown);
    // Sizes the panel to the window and shows it centred below FreeTop.
    void Place();
    // A margin or gap taken over by Edit: kept as its correction to Base
    // goes into the material file (KeptMarginGap).
    void KeepCorrection(TMmInch* Edit, Currency Base);

    TRunController& run_;
    // The material file of the open margin and gap control.
    std::unique_ptr<TMarginGap> margin_;
    // The controls below the material list, with their places in a window
    // tall enough for the whole list.
    std::vector<std::pair<QWidget*, int>> belowList_;
    int designHeight_ = 0;
    QRect designList_;

    QLabel *Label28 = nullptr, *Label29 = nullptr;
    QListWidget* OMaterialien = nullptr;
    QProgressBar* OptiBar = nullptr;
    QLabel* OptiAktMat = nullptr;
    QLabel* Label134 = nullptr;
    QLabel* OptiMeldung = nullptr;
    TZEQRPanelClickBm *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr, *abwahl1 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm3 = nullptr;
    // The margin and gap control.
    QFrame* ContrPnl = nullptr;
    QLabel *Label20 = nullptr, *Label27 = nullptr, *Label11 = nullptr, *Label19 = nullptr, *Label18 = nullptr,
           *Label10 = nullptr, *deltarand = nullptr, *deltazwischenraum = nullptr;
    TMmInch *MmInch1 = nullptr, *MmInch5 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm4 = nullptr;
};

} // namespace velto
