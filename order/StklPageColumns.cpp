// The parts-list page's columns: the layout file's column map and widths,
// columns widened to their texts, and the menus that show or hide columns.
#include "order/StklPage.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "order/StklModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStyle>

#include <algorithm>

namespace velto {

// ---------------------------------------------------------------- layout

void TStklPage::ReloadLayout()
{
    ReadStklColumnMap(stklMap_, DesktopPfad, StatusDatei);
    LoadColumnLayout();
    zusatzHeight_ = std::max(0, ReadIniInt("Auftrag", "SplitterZusDatGrosse", 381, DesktopPfad));
    FillStklGrid();
}

void TStklPage::LoadColumnLayout()
{
    {
        // The columns change under the cursor, which keeps its cell.
        const QScopedValueRollback filling(filling_, true);
        const int row = STKLGrid->currentRow(), col = STKLGrid->currentColumn();
        ClearPending();
        LoadViewLayout(*STKLGrid, layout_, DesktopPfad, [this](const std::vector<int>& Keys) { model_->SetColumns(Keys); });
        if (row >= 0 && col >= 0)
            STKLGrid->setCurrentCell(std::min(row, model_->rowCount() - 1), std::min(col, model_->columnCount() - 1));
    }
    // Laid out again for an order that has rows (Save As, a layout file
    // loaded), the columns fit those rows as they did on opening.
    FitDefaultColumnsToRows();
    BuildColumnMenus();
}

void TStklPage::SaveColumnLayout(const std::string& DeskFile)
{
    SaveGridLayout(*STKLGrid, layout_, DeskFile);
    WriteIniInt("Auftrag", "SplitterZusDatGrosse", zusatzHeight_, DesktopPfad);
}

void TStklPage::FitDefaultColumnsToRows() { FitDefaultColumns(0, RowCount() - 1); }

void TStklPage::FitDefaultColumns(int FirstRow, int LastRow)
{
    // A column the layout file says nothing about gets the default width,
    // which would cut most titles and material names: it is widened to
    // show its title and the texts read or typed (up to a limit, so that
    // one long name does not push the other columns off the page). Widths
    // the layout file gives are kept as they are.
    constexpr int MaxFittedWidth = 260;
    constexpr int MaxMeasuredRows = 500;
    auto& cols = layout_.Columns;
    if (!STKLGrid)
        return;
    const auto& rows = doc_.Ord.Elemente;
    FirstRow = std::max(FirstRow, 0);
    LastRow = std::min({LastRow, static_cast<int>(rows.size()) - 1, FirstRow + MaxMeasuredRows - 1});
    QHeaderView* h = STKLGrid->horizontalHeader();
    const QFontMetrics cells(STKLGrid->font());
    const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 6;
    for (std::size_t c = 0; c < cols.Key.size() && c < cols.Width.size(); ++c) {
        const int n = cols.Key[c];
        if (n < 1 || cols.Width[c] < 0
            || !ReadIniStr("Auftrag", "STKL" + std::to_string(n), "", DesktopPfad).empty())
            continue;
        const QString text = model_->headerData(static_cast<int>(c), Qt::Horizontal).toString();
        int wanted = h->fontMetrics().horizontalAdvance(text) + margin;
        for (int r = FirstRow; r <= LastRow; ++r)
            wanted = std::max(wanted, std::min(MaxFittedWidth,
                                               cells.horizontalAdvance(Q(StklCellText(*rows[static_cast<std::size_t>(r)], n)))
                                                   + margin));
        if (wanted > cols.Width[c]) {
            cols.Width[c] = wanted;
            STKLGrid->setColumnWidth(static_cast<int>(c), wanted);
        }
    }
}

void TStklPage::BuildColumnMenus()
{
    // The column submenu of the grid's popup and the column popup of the
    // strip's Listdef button hold the same items.
    const auto& keys = layout_.Columns.Key;
    for (auto [menu, prefix] : {std::pair{Spaltenea, "STKLp"}, std::pair{SPaltenPOPUP, "STKLpx"}}) {
        if (!menu)
            continue;
        menu->clear();
        for (std::size_t c = 0; c < keys.size(); ++c) {
            const int n = keys[c];
            if (n < 1)
                continue;
            QAction* a = menu->addAction(Q(LangText("Konfig", "STKL" + std::to_string(n))));
            a->setObjectName(Q(prefix + std::to_string(n)));
            a->setCheckable(true);
            a->setChecked(!STKLGrid->isColumnHidden(static_cast<int>(c)));
            connect(a, &QAction::triggered, this, [this, n] { ToggleColumn(n); });
        }
    }
}

void TStklPage::ToggleColumn(int n)
{
    const int c = GridColumn(n);
    if (c < 0)
        return;
    const bool show = STKLGrid->isColumnHidden(c);
    STKLGrid->setColumnHidden(c, !show);
    if (show)
        STKLGrid->setColumnWidth(c, 60);
    // Both column menus show the column's new state.
    for (QMenu* menu : {Spaltenea, SPaltenPOPUP})
        for (const std::string& name : {"STKLp" + std::to_string(n), "STKLpx" + std::to_string(n)})
            if (QAction* a = menu ? menu->findChild<QAction*>(Q(name)) : nullptr)
                a->setChecked(show);
}

int TStklPage::LogicalColumn(int Col) const { return model_->LogicalColumn(Col); }

int TStklPage::GridColumn(int n) const { return model_->ColumnOf(n); }

int TStklPage::ColumnKind(int Col) const
{
    const int n = LogicalColumn(Col);
    return n > 0 ? stklMap_[static_cast<std::size_t>(n - 1)].Kind : KindText;
}

} // namespace velto
