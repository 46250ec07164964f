/*
 * Builds a folder tree that is read lazily. LoadPlaces fills the top level with places, each
 * storing its path in a data role and showing an expand arrow. Expanding a node calls Populate,
 * which reads its subfolders once, sorts them case-insensitively and adds child nodes carrying
 * their joined paths. Reload clears and re-reads a node that was already read. NodeFor picks the
 * place with the longest path that leads to a target folder, then walks the rest of the path one
 * part at a time, populating and expanding each node it passes.
 */
#include "controls/ShellTree.h"

#include "platform/CaseFold.h"
#include "platform/PathUtil.h"

#include <QDir>
#include <QStyle>

#include <algorithm>

namespace velto {

namespace {

// The full folder path of each node is kept here, apart from the shown text, which for a place is
// its caption.
constexpr int PathRole = Qt::UserRole + 1;
// Set once the node's subfolders have been read.
constexpr int ReadRole = Qt::UserRole + 2;

} // namespace

TShellTree::TShellTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Every expansion calls Populate; the ReadRole check inside it makes expansions after the
    // first do nothing.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* n) { Populate(n); });
}

std::string TShellTree::PathOf(const QTreeWidgetItem* Node)
{
    return Node ? Node->data(0, PathRole).toString().toStdString() : std::string();
}

void TShellTree::LoadPlaces(const std::vector<TDlgPlace>& Places)
{
    // Filling the tree chooses no folder; the caller positions it.
    const QSignalBlocker block(this);
    clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const TDlgPlace& p : Places) {
        auto* n = new QTreeWidgetItem(this, {QString::fromStdString(p.Caption)});
        n->setIcon(0, icon);
        n->setToolTip(0, QString::fromStdString(p.Path));
        n->setData(0, PathRole, QString::fromStdString(p.Path));
        // Places show an arrow before they are read, because their children only exist after the
        // first expansion.
        n->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

void TShellTree::Populate(QTreeWidgetItem* Node)
{
    // A null node, or one already read, returns at once, so children are never added twice.
    if (!Node || Node->data(0, ReadRole).toBool())
        return;
    Node->setData(0, ReadRole, true); // read
    const QDir dir(Node->data(0, PathRole).toString());
    // NoSort is used because the names are sorted below with lessNoCase; Hidden lists hidden
    // folders too.
    QStringList names = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    std::vector<std::string> sorted;
    for (const QString& n : names)
        sorted.push_back(n.toStdString());
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    const std::string base = PathOf(Node);
    for (const std::string& n : sorted) {
        auto* c = new QTreeWidgetItem(Node, {QString::fromStdString(n)});
        c->setIcon(0, icon);
        c->setData(0, PathRole, QString::fromStdString(joinPath(base, n)));
        c->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // A folder with no subfolders loses its arrow once read, for example an empty folder after its
    // first expansion.
    if (sorted.empty())
        Node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TShellTree::Reload(QTreeWidgetItem* Node)
{
    if (!Node || !Node->data(0, ReadRole).toBool())
        return;
    // The expansion state is saved here and restored after the rebuild, and ReadRole is cleared so
    // that Populate does not return early.
    const bool expanded = Node->isExpanded();
    qDeleteAll(Node->takeChildren());
    Node->setData(0, ReadRole, false);
    Populate(Node);
    Node->setExpanded(expanded);
}

QTreeWidgetItem* TShellTree::NodeFor(const std::string& Folder)
{
    const std::string target = DlgTrimFolder(Folder);
    QTreeWidgetItem* best = nullptr;
    std::size_t bestLen = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* n = topLevelItem(i);
        const std::string p = PathOf(n);
        // A place matches when it equals the target, is "/", or is followed by a slash in the
        // target, so "/data" does not match "/database". For the target "/home/a/b" with places
        // "/" and "/home", both match and "/home" wins as the longer one.
        const bool under = target == p || p == "/" || target.compare(0, p.size() + 1, p + "/") == 0;
        if (under && (best == nullptr || p.size() > bestLen)) {
            best = n;
            bestLen = p.size();
        }
    }
    if (!best)
        return nullptr;
    // With "/home" chosen, rest is "/a/b"; the loop skips runs of slashes and takes "a", then "b".
    std::string rest = target.size() > bestLen ? target.substr(bestLen) : std::string();
    QTreeWidgetItem* node = best;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        while (pos < rest.size() && rest[pos] == '/')
            ++pos;
        if (pos >= rest.size())
            break;
        auto next = rest.find('/', pos);
        const std::string part = rest.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        pos = next == std::string::npos ? rest.size() : next;
        Populate(node);
        QTreeWidgetItem* child = nullptr;
        // Names are compared exactly, case included, even though the children were sorted without
        // case.
        for (int i = 0; i < node->childCount() && !child; ++i)
            if (node->child(i)->text(0).toStdString() == part)
                child = node->child(i);
        // When a part is not found, the deepest node reached is returned, so the result can lie
        // above the requested folder.
        if (!child)
            return node;
        // Populate has already run on this node, so the Populate triggered by this expansion
        // returns early.
        node->setExpanded(true);
        node = child;
    }
    return node;
}

} // namespace velto
