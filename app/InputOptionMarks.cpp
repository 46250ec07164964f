/*
 * Keeps the marks only as cell text: the constructor gives every cell an empty item and sends
 * double-clicks and the filtered keys to one marking routine. ShowOptions writes the marks from
 * TInputOption values, and Options reads them back from the text. A cell counts as marked only
 * when its text equals X exactly, so the reading side and the writing side must use the same
 * string.
 */
#include "app/InputOptionMarks.h"

#include "common/Language.h"
#include "common/QtText.h"
#include "controls/TouchStyle.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

#include <string>

namespace velto {

namespace {

// Compared as whole text, so any other spelling, such as a lone "X" without the spaces, reads as
// unmarked.
const char* const X = "    X";

} // namespace

TInputOptionMarks::TInputOptionMarks(QTableWidget* Grid) : QObject(Grid), grid_(Grid)
{
    grid_->setRowCount(InputOptionRows);
    grid_->setColumnCount(5);
    grid_->verticalHeader()->hide();
    // With no edit triggers, typed text can never change a mark; only the double-click and key
    // paths below do.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("  Std."), QStringLiteral(" Copy"), QStringLiteral("Empty"), QStringLiteral(" Skip")});
    static const int Widths[] = {120, 40, 40, 40, 40};
    for (int c = 0; c < 5; ++c)
        grid_->setColumnWidth(c, Widths[c]);
    // Every cell gets an item here because ApplyLanguageTexts and SetOptionX call item() and use
    // the result without checking for null.
    for (int r = 0; r < InputOptionRows; ++r) {
        grid_->setRowHeight(r, 24);
        for (int c = 0; c < 5; ++c)
            grid_->setItem(r, c, new QTableWidgetItem());
    }
    // Selected cells: the focused one in the panel colour, the others in the
    // grid's colour with window text.
    QPalette pal = grid_->palette();
    pal.setColor(QPalette::Highlight, ToQColor(TouchFocusColor));
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::WindowText));
    grid_->setPalette(pal);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { InputOptionGridDblClick(r, c); });
    // Installed on the grid itself, so the filter sees its key presses before the table's own key
    // handling does.
    grid_->installEventFilter(this);
}

void TInputOptionMarks::ApplyLanguageTexts()
{
    for (int r = 0; r < InputOptionRows; ++r)
        grid_->item(r, 0)->setText(Q(LangText("Konfig", "STKL" + std::to_string(r + 1))));
}

bool TInputOptionMarks::OptionX(int Row, int Col) const
{
    const QTableWidgetItem* i = grid_->item(Row, Col);
    return i && i->text() == QLatin1String(X);
}

void TInputOptionMarks::SetOptionX(int Row, int Col, bool On)
{
    grid_->item(Row, Col)->setText(On ? QLatin1String(X) : QString());
}

void TInputOptionMarks::ShowOptions(const std::array<TInputOption, InputOptionRows>& Options)
{
    for (int r = 0; r < InputOptionRows; ++r) {
        const TInputOption& o = Options[static_cast<std::size_t>(r)];
        // Mode 0, 1 and 2 map to columns 1, 2 and 3. For example, Mode 1 marks "Copy" and clears
        // the other two. A Mode outside 0 to 2 leaves all three empty, and Options then reads that
        // row back as 2.
        for (int c = 1; c <= 3; ++c)
            SetOptionX(r, c, o.Mode + 1 == c);
        SetOptionX(r, 4, o.Skip);
    }
}

std::array<TInputOption, InputOptionRows> TInputOptionMarks::Options() const
{
    std::array<TInputOption, InputOptionRows> options;
    for (int r = 0; r < InputOptionRows; ++r) {
        TInputOption& o = options[static_cast<std::size_t>(r)];
        // A row with no mode mark reads as 2, the same as a marked "Empty".
        o.Mode = OptionX(r, 1) ? 0 : OptionX(r, 2) ? 1 : 2;
        o.Skip = OptionX(r, 4);
    }
    return options;
}

void TInputOptionMarks::InputOptionGridDblClick(int Row, int Col)
{
    // Only the row is bounds-checked here; column 0 and any column above 4 match neither branch
    // below and change nothing.
    if (Row < 0 || Row >= InputOptionRows)
        return;
    if (Col == 4) {
        SetOptionX(Row, 4, !OptionX(Row, 4));
    } else if (Col >= 1 && Col <= 3) {
        for (int c = 1; c <= 3; ++c)
            SetOptionX(Row, c, c == Col);
    }
}

bool TInputOptionMarks::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == grid_ && Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        const bool keypad = k->modifiers() & Qt::KeypadModifier;
        // These keys are consumed by returning true. The digits 0 and 1 on the main row carry no
        // keypad modifier, so they still reach the table.
        if (k->key() == Qt::Key_Space || (keypad && (k->key() == Qt::Key_0 || k->key() == Qt::Key_1))) {
            InputOptionKey(k->key(), keypad);
            return true;
        }
    }
    return QObject::eventFilter(Watched, Event);
}

void TInputOptionMarks::InputOptionKey(int Key, bool Keypad)
{
    const int r = grid_->currentRow();
    const int c = grid_->currentColumn();
    // A grid with no current cell reports -1, and then there is nothing to mark.
    if (r < 0 || c < 0)
        return;
    // On the Skip column, Space takes the second branch and toggles through the double-click path,
    // whereas the keypad keys set a fixed state.
    if (Keypad && c == 4 && (Key == Qt::Key_1 || Key == Qt::Key_0)) {
        // Keypad 1 sets "Skip", keypad 0 clears it.
        SetOptionX(r, 4, Key == Qt::Key_1);
    } else if (Key == Qt::Key_Space || (Keypad && (Key == Qt::Key_1 || Key == Qt::Key_0))) {
        // Space acts as a double-click; keypad 1 and 0 mark a mode column.
        InputOptionGridDblClick(r, c);
    }
}

} // namespace velto
