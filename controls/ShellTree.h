// The folder tree of the touch file dialog: the places at the top, folders
// below them, each folder read when its node is first expanded.
#pragma once

#include "controls/ZEQTouchDlgFiles.h"

#include <QTreeWidget>

#include <string>
#include <vector>

namespace velto {

// The folder tree: the places at the top, folders below them, read when a
// node is expanded.
class TShellTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TShellTree(QWidget* parent = nullptr);
    // Rebuilds the top level from the places.
    void LoadPlaces(const std::vector<TDlgPlace>& Places);
    // The node of an existing folder, created along the way; nullptr when no
    // place leads to it.
    QTreeWidgetItem* NodeFor(const std::string& Folder);
    static std::string PathOf(const QTreeWidgetItem* Node);
    // Re-reads the children of a node that was read before.
    void Reload(QTreeWidgetItem* Node);

private:
    void Populate(QTreeWidgetItem* Node);
};

} // namespace velto
