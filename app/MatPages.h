// The two pages of the material window. The material page holds the board
// grid and the material's settings (corrections, tolerances, price,
// rotation, info texts); the filler page holds the filler grid and the
// filler-use check box. The grids are views over the material's lists
// (MatGridModel); the settings controls are shown from the record and taken
// back into it by the window.
//
// Every length edit holds millimetres and shows the display unit.
#pragma once

#include "app/MatGrid.h"
#include "controls/ZEQSeiten.h"

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace velto {

class TMmInch;
class TZEQBox;
class TZEQCheckbox;
class TZEQRadioButton;

class TMatBoardPage : public TZEQSeite {
    Q_OBJECT
public:
    // Model: the board model over the window's material; Box: the window's
    // message box.
    TMatBoardPage(TBoardModel* Model, TZEQBox* Box, TZEQSeiteControl* Pages);

    // The board grid with its scroll panels and menus.
    TMatGridPanel* BoardPanel() const { return Boards; }

    void ApplyLanguageTexts();
    // The settings of P in the controls.
    void ShowSettings(const TMatParam& P);
    // The controls' settings into P. A number edit the operator left as it
    // was shown keeps P's value (a stored price above the edit's maximum
    // is not cut to it); no rotation button ticked keeps P's rotation.
    void TakeSettings(TMatParam& P);
    // The settings of P that lie beyond what the number edits take (an edit
    // shows such a value held to its range), one text each: caption and
    // value as stored.
    std::vector<std::string> ValuesBeyondEdits(const TMatParam& P) const;

    // Leaving a settings control (the window takes the settings back).
    std::function<void()> OnSettingsLeft;

private:
    friend struct TMatWindowProbe;

    bool eventFilter(QObject* o, QEvent* e) override;

    TMatGridPanel* Boards = nullptr;
    TMatGrid* STDGrid = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr, *GroupBox9 = nullptr,
              *Drehbarkeit = nullptr, *GroupBoxInfo = nullptr;
    // Margin and gap correction, tolerance along and across, price.
    TMmInch *Matstarke = nullptr, *MmInch1 = nullptr, *MmInch2 = nullptr, *MmInch3 = nullptr,
            *Plattenpreism = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr,
           *Label16 = nullptr, *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr;
    TZEQRadioButton *Drehbarkeitnein = nullptr, *Drehbarkeitja = nullptr, *Drehbarkeitwahlfrei = nullptr;
    QLineEdit* INfo[11] = {};   // INfo[1] .. INfo[10]
    QLabel* InfoLabel[11] = {}; // Label3 .. Label12
};

class TMatFillerPage : public TZEQSeite {
    Q_OBJECT
public:
    TMatFillerPage(TFillerModel* Model, TZEQBox* Box, TZEQSeiteControl* Pages);

    // The filler grid with its scroll panels, menus and designation box.
    TMatGridPanel* FillerPanel() const { return Fillers; }
    // The filler-use check box.
    bool FillersUsed() const;
    void ShowFillersUsed(bool Used);

    void ApplyLanguageTexts();
    std::function<void()> OnSettingsLeft;

private:
    friend struct TMatWindowProbe;

    bool eventFilter(QObject* o, QEvent* e) override;

    TMatGridPanel* Fillers = nullptr;
    TMatGrid* FGrid = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    TZEQCheckbox* Fverwenden = nullptr;
    QComboBox* Bezeichnung = nullptr;
};

} // namespace velto
