// The folder picker of the configuration dialog: a panel over the pages
// with a title, the folder tree and OK and Cancel. It picks the folders of
// the system page and the folder that backup and restore use; what the
// pick is for is the dialog's business.
#pragma once

#include "app/KonfigControls.h"
#include "controls/ZEQPages.h"

#include <string>

class QFileSystemModel;
class QLabel;
class QTreeView;

namespace velto {

class TKonfigFolderPicker : public TZEQRPanel {
    Q_OBJECT
public:
    explicit TKonfigFolderPicker(QWidget* Parent);

    // Shows the picker in front with the tree focused.
    void Open();
    void SetTitle(const std::string& Title);
    // The selected folder; empty when none is selected.
    std::string SelectedFolder() const;
    // Points the tree at a folder (tests and the initial view).
    void SelectFolder(const std::string& Folder);

signals:
    void okClicked();
    void cancelClicked();

private:
    friend struct TKonfigProbe;

    TKonfigControlSet controls_;
    QLabel* Label72 = nullptr;
    QTreeView* shelltree = nullptr;
    QFileSystemModel* shellmodel = nullptr;
    TZEQRPanelClickBm *Buttonok = nullptr, *Buttoncancel = nullptr;
};

} // namespace velto
