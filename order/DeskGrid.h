// The columns of a grid laid out by a table layout file (*.desk): which
// logical column each grid column shows, in which order and how wide. The
// order window and the material window both lay out their grids this way.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QTableView;
class QTableWidget;

namespace velto {

// One key of a layout: the 1-based display position of a logical column
// and its width in pixels (-1 hides it).
struct TLayoutEntry {
    int Pos = 0;
    int Width = 60;
};

// The entries prefix1 ... prefixN of Section in DeskFile (default: n 60).
std::vector<TLayoutEntry> ReadLayoutEntries(const std::string& DeskFile, const std::string& Section,
                                            const std::string& Prefix, int N);

// The columns of a grid laid out from entries: the grid has as many columns
// as the largest position; grid column c is claimed by the lowest key
// number whose position is c + 1 (-1 when none claims it). A position above
// MaxLayoutColumns (a damaged file) claims no column, like one that is not
// a number: the logical column is not shown.
constexpr int MaxLayoutColumns = 256;
struct TGridColumns {
    std::vector<int> Key;   // 1-based key number per grid column, -1 none
    std::vector<int> Width; // per grid column; -1 hidden
};
TGridColumns LayoutColumns(const std::vector<TLayoutEntry>& Entries);

// A grid whose columns follow a layout: the section and key prefix, the
// number of logical columns and the columns as last applied. The widths
// are kept here because a hidden header section reports width 0.
struct TGridLayout {
    std::string Section; // "Auftrag" or "Material"
    std::string Prefix;  // "STKL", "MVL", "STD", "F"
    int N = 0;
    std::vector<TLayoutEntry> Entries;
    TGridColumns Columns;
};

// Reads the layout from DeskFile and applies it to Grid: column count,
// titles (language text [Konfig] prefix + n; empty for unclaimed columns),
// widths and hidden columns. Moved header sections are put back in order.
void LoadGridLayout(QTableWidget& Grid, TGridLayout& Layout, const std::string& DeskFile);
// The same for a view whose model takes its columns from the layout:
// SetColumns gives the model the key of each grid column (its titles are
// the model's), then the widths and hidden columns are applied.
void LoadViewLayout(QTableView& View, TGridLayout& Layout, const std::string& DeskFile,
                    const std::function<void(const std::vector<int>& Keys)>& SetColumns);

// Writes every key prefix + n of the layout into DeskFile: the column's
// current position, a blank and the current width of the grid column at
// that position (-1 for a hidden one).
bool SaveGridLayout(const QTableView& Grid, const TGridLayout& Layout, const std::string& DeskFile);

} // namespace velto
