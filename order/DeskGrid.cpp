/*
 * Reads where each logical column of a grid sits and how wide it is from a desk file, turns these
 * entries into grid columns, applies them to a table widget or a model-backed view, and writes
 * them back. Both loaders fill the given TGridLayout with the entries and columns they applied.
 * SaveGridLayout relies on those stored keys to map each grid column back to its key, so it needs
 * a layout filled by a loader.
 */
#include "order/DeskGrid.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace velto {

std::vector<TLayoutEntry> ReadLayoutEntries(const std::string& DeskFile, const std::string& Section,
                                            const std::string& Prefix, int N)
{
    std::vector<TLayoutEntry> entries;
    for (int n = 1; n <= N; ++n) {
        const std::string v =
            ReadIniStr(Section, Prefix + std::to_string(n), std::to_string(n) + " 60", DeskFile);
        entries.push_back({LayoutColPos(v), LayoutColWidth(v)});
    }
    return entries;
}

TGridColumns LayoutColumns(const std::vector<TLayoutEntry>& Entries)
{
    // The grid has as many columns as the largest position up to MaxLayoutColumns; positions {2,
    // 5, 300} give 5 columns.
    int count = 0;
    for (const auto& e : Entries)
        if (e.Pos <= MaxLayoutColumns)
            count = std::max(count, e.Pos);
    TGridColumns c;
    c.Key.assign(static_cast<std::size_t>(count), -1);
    c.Width.assign(static_cast<std::size_t>(count), 60);
    // The lowest key number of a position claims its column.
    for (std::size_t n = 0; n < Entries.size(); ++n) {
        const int pos = Entries[n].Pos;
        // A position below 1 or above count is skipped. Two keys at one position: the earlier key
        // wins, so keys 1 and 2 both at position 2 leave column 1 to key 1 and column 0 unclaimed
        // (key -1, width 60).
        if (pos < 1 || pos > count || c.Key[static_cast<std::size_t>(pos - 1)] != -1)
            continue;
        c.Key[static_cast<std::size_t>(pos - 1)] = static_cast<int>(n) + 1;
        c.Width[static_cast<std::size_t>(pos - 1)] = Entries[n].Width;
    }
    return c;
}

void LoadGridLayout(QTableWidget& Grid, TGridLayout& Layout, const std::string& DeskFile)
{
    Layout.Entries = ReadLayoutEntries(DeskFile, Layout.Section, Layout.Prefix, Layout.N);
    Layout.Columns = LayoutColumns(Layout.Entries);
    const int count = static_cast<int>(Layout.Columns.Key.size());
    QHeaderView* header = Grid.horizontalHeader();
    // Start from the logical order; a drag moved sections away from it.
    for (int c = 0; c < Grid.columnCount(); ++c)
        if (header->visualIndex(c) != c)
            header->moveSection(header->visualIndex(c), c);
    // The column count is set only after the sections are back in logical order, so grid column c
    // is also visual column c.
    Grid.setColumnCount(count);
    for (int c = 0; c < count; ++c) {
        const int key = Layout.Columns.Key[static_cast<std::size_t>(c)];
        const int width = Layout.Columns.Width[static_cast<std::size_t>(c)];
        const std::string title = key > 0 ? LangText("Konfig", Layout.Prefix + std::to_string(key)) : std::string();
        Grid.setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromStdString(title)));
        // Any negative width hides the column without touching its stored header width.
        Grid.setColumnHidden(c, width < 0);
        if (width >= 0)
            Grid.setColumnWidth(c, width);
    }
}

void LoadViewLayout(QTableView& View, TGridLayout& Layout, const std::string& DeskFile,
                    const std::function<void(const std::vector<int>& Keys)>& SetColumns)
{
    Layout.Entries = ReadLayoutEntries(DeskFile, Layout.Section, Layout.Prefix, Layout.N);
    Layout.Columns = LayoutColumns(Layout.Entries);
    QHeaderView* header = View.horizontalHeader();
    // Start from the logical order; a drag moved sections away from it.
    for (int c = 0; c < header->count(); ++c)
        if (header->visualIndex(c) != c)
            header->moveSection(header->visualIndex(c), c);
    // The model gets its columns before the widths are applied, so the widths land on the columns
    // it now has.
    SetColumns(Layout.Columns.Key);
    const int count = static_cast<int>(Layout.Columns.Key.size());
    for (int c = 0; c < count; ++c) {
        const int width = Layout.Columns.Width[static_cast<std::size_t>(c)];
        View.setColumnHidden(c, width < 0);
        if (width >= 0)
            View.setColumnWidth(c, width);
    }
}

bool SaveGridLayout(const QTableView& Grid, const TGridLayout& Layout, const std::string& DeskFile)
{
    const QHeaderView* header = Grid.horizontalHeader();
    // A column outside the header yields 60; a hidden one yields -1 rather than the 0 a hidden
    // section reports.
    auto widthAt = [&](int col) {
        if (col < 0 || col >= header->count())
            return 60;
        return Grid.isColumnHidden(col) ? -1 : Grid.columnWidth(col);
    };
    bool ok = true;
    for (int n = 1; n <= Layout.N; ++n) {
        int pos = n <= static_cast<int>(Layout.Entries.size()) ? Layout.Entries[static_cast<std::size_t>(n - 1)].Pos : n;
        int width = 60;
        const auto& keys = Layout.Columns.Key;
        const auto it = std::find(keys.begin(), keys.end(), n);
        if (it != keys.end()) {
            const int col = static_cast<int>(it - keys.begin());
            // A shown key saves the visual place of its grid column, which is where a drag may
            // have moved it.
            pos = header->visualIndex(col) + 1;
            width = widthAt(col);
        } else {
            // Not shown: keep its position; the width is that of the column
            // now at that position.
            width = widthAt(header->logicalIndex(pos - 1));
            // A stored position outside the header falls back to the entry's own width, or 60 when
            // there is no entry.
            if (pos < 1 || pos > header->count())
                width = n <= static_cast<int>(Layout.Entries.size()) ? Layout.Entries[static_cast<std::size_t>(n - 1)].Width : 60;
        }
        // Writing goes on after a failed key, because the write comes before the `&& ok`; the
        // result is false if any single write failed.
        ok = WriteIniStr(Layout.Section, Layout.Prefix + std::to_string(n),
                         std::to_string(pos) + " " + std::to_string(width), DeskFile) && ok;
    }
    return ok;
}

} // namespace velto
