// The order window: one order (or collective order) in an MDI child of the
// main window. This is the window's shell with the operations the main
// window calls; the parts-list editor, the run and the results come with
// the order window's own work.
#pragma once

#include "order/OrderFiles.h"

#include <QWidget>

#include <functional>
#include <string>

class QTableWidget;

namespace velto {

class TZEQSeiteControl;

// Open order windows (the main window's menus read it).
inline int AuftrFormCount = 0;

// The main window's MaximizeActiveChild, which every child window calls
// when it is destroyed; set by the main window.
inline std::function<void()> MaximizeActiveChildHook;

class TFormAuftr : public QWidget {
    Q_OBJECT
public:
    // Owner: the main window, which shows the window as its MDI child.
    explicit TFormAuftr(QWidget* Owner = nullptr);
    ~TFormAuftr() override;

    // Stores the file name; the order name is the name without folder and
    // extension; caption := OrderCaption + " " + order name; rebuilds both
    // grids' columns from the current layout file.
    void SetOrderFileName(const std::string& FileName);
    // The order's settings from Konfig.txt.
    void LoadOrderSettings();
    // Reads one order file (Collective: a .S00 collective order).
    bool LoadOrderFile(std::string& FileName, bool Collective);
    void CreateMissingMaterialFiles();
    // Finishes the reading of an order.
    void OrderLoaded();
    void NewOrder(const std::string& FileName);
    // Handle of the kept-open .S01 file, -1 when none.
    int OrderFileHandle = -1;
    int GetOrderFileHandle() const { return OrderFileHandle; }
    void GetOrderFileName(std::string& Name) const;
    const std::string& OrderName() const { return orderName_; }

    // Layout: both grids from the current layout file, and their keys
    // written into DeskFile.
    void ReloadLayout();
    void SaveColumnLayout(const std::string& DeskFile);

    const TOrderDoc& Doc() const { return doc_; }
    // Whether the order is a collective order (its file ends in ".S00").
    bool IsCollective() const;

    // The page control that gets the focus back from the main window's menus.
    TZEQSeiteControl* Page = nullptr;
    // The parts-list grid (8 logical columns) and the material-consumption
    // grid (12).
    QTableWidget* Grid = nullptr;
    QTableWidget* MVLGrid = nullptr;

private:
    TOrderDoc doc_;
    std::string fileName_;
    std::string orderName_;
    struct Layouts;
    Layouts* layouts_ = nullptr;
};

} // namespace velto
