// The material overview: every material file of the material folder as a
// tree, one node per material with its margin value and under it one node
// per standard-board format. From it a material is opened in a material
// window, deleted or printed.
#pragma once

#include "common/Records.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QMenu;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace velto {

class TFormMat;
class TZEQBox;
class TZEQRPanel;
class TZEQRPanelClickBm;

class TFormMatStamm : public QWidget {
    Q_OBJECT
public:
    explicit TFormMatStamm(QWidget* Owner = nullptr);
    ~TFormMatStamm() override;

    std::string MatCaption;
    int Tag = 0;

    // The materials read, in the order of the folder listing (by name).
    std::vector<TMats> Mats;

    // Creates the material window that Open fills; set by the main window
    // (an MDI child of its own). Without it the window is a top-level one.
    std::function<TFormMat*()> CreateMaterialWindow;

    void ApplyLanguageTexts();
    void ScanMaterialFiles();
    void BuildTree();
    // The material file of the selected node (or of its root), empty when
    // nothing is selected.
    std::string SelectedPath() const;
    void OffnenClick();
    void LoschenClick();
    void ZEQRPanelClickBm15Click(); // print
    void ZEQRPanelClickBm3Click();  // printer setup
    void ZEQRPanelClickBm8Click();  // close

protected:
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend struct TMatWindowProbe;

    QTreeWidget* TreeView1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *Offnen = nullptr, *Loschen = nullptr;
    TZEQRPanel* Panel3 = nullptr; // top bar
    TZEQRPanelClickBm *ZEQRPanelClickBm3 = nullptr, *ZEQRPanelClickBm15 = nullptr, *ZEQRPanelClickBm5 = nullptr,
                      *ZEQRPanelClickBm4 = nullptr;
    TZEQRPanel* Panel4 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm8 = nullptr; // close
    QGroupBox* GroupBox3 = nullptr;
    TZEQBox* ZEQBox1 = nullptr;

    std::vector<std::string> paths_; // the file of each entry of Mats
    bool counted_ = false;
};

} // namespace velto
