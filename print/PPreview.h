// The print-preview window: the windows that print create it, point
// ActivePreview at its preview control and let a report draw into it. This
// is the window's shell; the preview control, paging, zoom and printing come
// with the printing work.
#pragma once

#include <QWidget>

namespace velto {

class TZEQProgressBar;
class TZEQRPanel;
class TPrintPreview;

class TPPForm : public QWidget {
    Q_OBJECT
public:
    // Owner: the calling window; the preview window is visible at once.
    explicit TPPForm(QWidget* Owner = nullptr);
    ~TPPForm() override;

    // The preview control that receives the document (none yet).
    TPrintPreview* PrintPreview = nullptr;
    // Progress of a report; callers set it to 0 before drawing.
    TZEQProgressBar* DruckBar = nullptr;
    // Shown centred while a report is drawn.
    TZEQRPanel* DruckPanel = nullptr;
};

// The preview control that the report routines draw on.
inline TPrintPreview* ActivePreview = nullptr;

} // namespace velto
