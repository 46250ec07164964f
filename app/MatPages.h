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

    void ApplyLanguageTexts();
    // The settings of P in the controls.
    void ShowSettings(const TMatParam& P);
    // The controls' settings into P. A number edit the operator left as it
    // was shown keeps P's value (a stored price above the edit's maximum
    // is not cut to it); no rotation button ticked keeps P's rotation.
    void TakeSettings(TMatParam& P);
    // Takes what is being typed in a number edit.
    void CommitTyping();

    // Leaving a settings control (the window takes the settings back).
    std::function<void()> OnSettingsLeft;

private:
    bool eventFilter(QObject* o, QEvent* e) override;
};

class TMatFillerPage : public TZEQSeite {
    Q_OBJECT
public:
    TMatFillerPage(TFillerModel* Model, TZEQBox* Box, TZEQSeiteControl* Pages);

    TMatGridPanel* Fillers = nullptr;
    TMatGrid* FGrid = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    TZEQCheckbox* Fverwenden = nullptr;
    QComboBox* Bezeichnung = nullptr;

    void ApplyLanguageTexts();
    std::function<void()> OnSettingsLeft;

private:
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace velto
