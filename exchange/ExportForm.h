// The export window: writes order data through the text templates of
// export drivers. An MDI child of the main window. This is the window's
// shell; the export itself comes with the export work. No command of the
// main window opens it.
#pragma once

#include <QWidget>

namespace velto {

class TKeyCheckBox;

class TFormExport : public QWidget {
    Q_OBJECT
public:
    // Owner: the main window.
    explicit TFormExport(QWidget* Owner = nullptr);
    ~TFormExport() override;

    TKeyCheckBox* linksbund = nullptr;
    TKeyCheckBox* allgross = nullptr;
    TKeyCheckBox* allklein = nullptr;
};

} // namespace velto
