// The material page of the configuration dialog: the rotation of new
// materials, the ten info texts, reserving material, the standard board
// (its pieces, priority and use are kept but never shown) and the filler
// part.
#pragma once

#include "app/KonfigControls.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace velto {

class TMmInch;
class TZEQCheckbox;
class TZEQRadioButton;

class TKonfigMaterialPage : public TKonfigPage {
    Q_OBJECT
public:
    explicit TKonfigMaterialPage(TZEQSeiteControl* Pages);

private:
    friend struct TKonfigProbe;

    QGroupBox* Drehbarkeit = nullptr;
    TZEQRadioButton *Drehbarkeitnein = nullptr, *Drehbarkeitja = nullptr, *Drehbarkeitwahlfrei = nullptr;
    QLabel* InfoLabels[10] = {}; // Label8 ... Label17
    QLineEdit* INfo[10] = {};    // INfo1 ... INfo10
    TZEQCheckbox* Reservieren = nullptr;
    QGroupBox* GroupBoxSTD = nullptr;
    QLabel *Label31 = nullptr, *Label32 = nullptr;
    TMmInch *STDlange = nullptr, *STDBreite = nullptr;
    QGroupBox* GroupBox3 = nullptr; // never shown
    QLabel *Label48 = nullptr, *Label71 = nullptr, *Label50 = nullptr;
    TMmInch *STDStk = nullptr, *STDPrioritat = nullptr, *STDminSTk = nullptr;
    TZEQCheckbox* STDVerwenden = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QLabel *Label33 = nullptr, *Label37 = nullptr, *Label66 = nullptr, *Label67 = nullptr;
    TMmInch *Flange = nullptr, *Fbreite = nullptr, *FmaxZahl = nullptr;
    QLineEdit* FBezeichnung = nullptr;
    TZEQCheckbox *Fdrehbar = nullptr, *Fverwenden = nullptr;
};

} // namespace velto
