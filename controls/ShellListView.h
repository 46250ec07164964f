// The file list of the touch file dialog: the entries of one folder in a
// model, shown either as a list or as details, with one selection shared by
// both views and in-place renaming of an entry.
#pragma once

#include <QListView>
#include <QTreeView>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QItemSelectionModel;
class QStackedLayout;
class QStandardItemModel;

namespace velto {

// The file list of the current folder: one model shown either as a list or
// as details, with one selection. Entries are folders first, then files,
// each sorted by name; hidden files are listed.
class TShellListView : public QWidget {
    Q_OBJECT
public:
    explicit TShellListView(QWidget* parent = nullptr);

    // Columns of the details view.
    enum { ColName, ColSize, ColType, ColDate, ColCount };

    void SetFolder(const std::string& Folder);
    const std::string& Folder() const { return folder_; }
    void SetMask(const std::string& Mask) { mask_ = Mask; }
    // Reads the folder again; the selection is lost.
    void Refresh();

    int Count() const;
    std::string DisplayName(int Row) const;
    std::string PathAt(int Row) const;
    bool IsFolder(int Row) const;
    int RowOf(const std::string& Name) const;

    // Selected rows in list order; the focused row (-1 when none).
    std::vector<int> SelectedRows() const;
    int FocusedRow() const;
    bool IsSelected(int Row) const;
    // Selects Rows, with Focused as the focused one (-1 keeps none).
    void Select(const std::vector<int>& Rows, int Focused);
    void SetMultiSelect(bool Value);

    bool Details() const { return details_; }
    void SetDetails(bool Value);
    QAbstractItemView* ActiveView() const;
    QTreeView* DetailsView() const { return detailsView_; }
    QListView* ListView() const { return listView_; }

    // In-place editing of an entry's name.
    void StartEdit(int Row);
    // Ends an open editor, taking its text.
    void FinishEdit();
    QWidget* Editor() const;
    // Called when the editor of an entry closes: Committed is true when the
    // text was taken (Enter or focus leaving), ByEnter when Enter ended it.
    std::function<void(bool Committed, bool ByEnter)> OnEditorClosed;

    // Column widths of the details view; 0 = automatic.
    void SetStoredWidths(const std::vector<int>& Widths);
    int ColumnWidth(int Col) const;

    QStandardItemModel* Model() const { return model_; }

protected:
    // Heads and kinds in the language now in force.
    void changeEvent(QEvent* e) override;

private:
    template <class View>
    friend class TListEditView;
    void EditorClosed(int Hint);
    void AutoSizeColumns();
    void SetHeadTexts();

    std::string folder_;
    std::string mask_ = "*.*";
    bool details_ = true;
    QStandardItemModel* model_;
    QItemSelectionModel* selection_;
    QTreeView* detailsView_;
    QListView* listView_;
    QStackedLayout* stack_;
    std::vector<int> storedWidths_;
};

} // namespace velto
