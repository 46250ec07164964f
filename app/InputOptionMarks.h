// The input options of the parts-list columns on the configuration
// dialog's order page, shown in a grid: one row per column (its name, then
// "Std.", "Copy", "Empty" and "Skip"), an X marking the chosen mode and
// whether the column is skipped. A double-click, Space or the keypad's 1
// and 0 set the marks. The grid stays a plain table, so that it takes the
// language's font like every other table.
#pragma once

#include "app/KonfigSettings.h"

#include <QObject>

#include <array>

class QTableWidget;

namespace velto {

class TInputOptionMarks : public QObject {
    Q_OBJECT
public:
    // Sets Grid up and handles its double-clicks and keys; a child of Grid.
    explicit TInputOptionMarks(QTableWidget* Grid);

    void ApplyLanguageTexts();
    void ShowOptions(const std::array<TInputOption, InputOptionRows>& Options);
    // "Std." wins over "Copy", "Copy" over "Empty", whatever the others hold.
    std::array<TInputOption, InputOptionRows> Options() const;

    // Column 4 toggles "Skip"; columns 1 ... 3 mark the one clicked and
    // clear the other two; the name column does nothing.
    void InputOptionGridDblClick(int Row, int Col);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void InputOptionKey(int Key, bool Keypad);
    bool OptionX(int Row, int Col) const;
    void SetOptionX(int Row, int Col, bool On);

    QTableWidget* grid_;
};

} // namespace velto
