// The order page of the configuration dialog, with pages of its own: the
// standard parts-list element, the input options of the parts-list columns
// (kept in the table layout file) and the order options (never shown).
#pragma once

#include "app/KonfigControls.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace velto {

class TInputOptionMarks;
class TMmInch;
class TZEQCheckbox;

class TKonfigOrderPage : public TKonfigPage {
    Q_OBJECT
public:
    explicit TKonfigOrderPage(TZEQSeiteControl* Pages);

    void ApplyLanguageTexts() override;
    void LoadSettings(const TKonfigSettings& Settings) override;
    void SaveSettings(TKonfigSettings& Settings) const override;
    // The page of the standard element comes first.
    void ShowStandardElementPage();
    // The input options from and into the current table layout file (DesktopPfad).
    void LoadInputOptions();
    [[nodiscard]] bool SaveInputOptions(int* ErrorNumber = nullptr);

private:
    friend struct TKonfigProbe;

    TZEQSeiteControl* PageControl2 = nullptr;
    TZEQSeite *TabSheet14 = nullptr, *KSAuftrEingabe = nullptr, *KSAuftrEinst = nullptr;
    QLabel *Label84 = nullptr, *Label85 = nullptr, *Label86 = nullptr, *Label87 = nullptr, *Label88 = nullptr,
           *Label51 = nullptr, *Label75 = nullptr;
    TMmInch *ElemNr = nullptr, *Stk = nullptr, *Lange = nullptr, *Breite = nullptr;
    QLineEdit *PosNr = nullptr, *Material = nullptr, *Bezeichnung = nullptr;
    TZEQCheckbox* Drehbar = nullptr;
    QTableWidget* InputOptionGrid = nullptr;
    TInputOptionMarks* marks_ = nullptr; // the marks InputOptionGrid shows and how it reacts
    QLabel* Label4 = nullptr;
    TMmInch* Serienfaktor = nullptr;
    TZEQCheckbox* ErsterStreifenzuerst = nullptr;
};

} // namespace velto
