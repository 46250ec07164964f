// The run panel of the order window: the order's materials to tick, the
// run's progress bar and message line, and the buttons that tick all, tick
// none, start and cancel or close. It shows what the run controller reports;
// starting the run with the window's margins and what follows a run are the
// window's (startRequested, closed, finished).
#pragma once

#include "controls/ZEQPages.h"

#include <QFrame>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;

namespace velto {

class TRunController;

class TRunPanel : public QFrame {
    Q_OBJECT
public:
    // Window: the order window the panel is shown centred over.
    TRunPanel(TRunController& Run, QWidget* Window);

    // Lists Materials, all ticked, and shows the panel with the start
    // button focused.
    void Open(const std::vector<std::string>& Materials);
    void Button2Click(); // tick all
    void abwahl1Click(); // tick none
    void Button3Click(); // start
    void Button4Click(); // cancel the run, or close the panel
    void ApplyLanguageTexts();

    QListWidget* OMaterialien = nullptr;
    QProgressBar* OptiBar = nullptr;
    QLabel* OptiMeldung = nullptr;
    TZEQRPanelClickBm *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr, *abwahl1 = nullptr;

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
    void OnRunFinished(bool Success);

    TRunController& run_;
};

} // namespace velto
