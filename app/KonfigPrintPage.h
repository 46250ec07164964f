// The print settings page of the configuration dialog: whether the grain is
// printed, and the page header of the reports (PrintKopf.txt): the header
// line, the logo, four free texts and the title with its position.
#pragma once

#include "app/KonfigControls.h"

#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace velto {

class TIniBatch;
class TMmInch;
class TZEQCheckbox;
class TZEQRadioButton;
class TZEQRPanelClickBm;

class TKonfigPrintPage : public TKonfigPage {
    Q_OBJECT
public:
    explicit TKonfigPrintPage(TZEQSeiteControl* Pages);

    // The page header from and into PrintKopfDatei; false when the file
    // could not be written (it then keeps its old text; ErrorNumber, when
    // given, says why as TIniBatch::Write does).
    void LoadPrintHeader();
    [[nodiscard]] bool SavePrintHeader(int* ErrorNumber = nullptr);
    // The characters of the header's texts (and of the file) that the code
    // page cannot hold: a save refuses them.
    std::string UnwritableHeaderCharacters() const;
    // A position button of the title: 0 left, 1 centred, 2 right.
    void ZEQRadioButton3Click(int Index);

private:
    friend struct TKonfigProbe;

    // The logo, free texts and title lines of the header in Section.
    void AddHeaderBlock(TIniBatch& Batch, const std::string& Section);
    void ChooseFont(int Tag);
    void ChooseLogo();

    TZEQCheckbox* PrintMasserung = nullptr;
    QGroupBox *GbKopf = nullptr, *GbLogo = nullptr, *GBText1 = nullptr, *GBText2 = nullptr, *GBText3 = nullptr,
              *GbText4 = nullptr, *GbUberschrift = nullptr;
    QLineEdit* Kopfzeile = nullptr;
    QComboBox *Kopfmitte = nullptr, *Kopfrechts = nullptr;
    QLineEdit* Picture = nullptr;
    QLabel* Image1 = nullptr;
    TMmInch *Imlange = nullptr, *Imbreite = nullptr, *Imxpos = nullptr, *Imypos = nullptr;
    QLabel *Label101 = nullptr, *Label102 = nullptr, *Label103 = nullptr, *Label104 = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr, *Text4 = nullptr;
    QLineEdit* Uberschrift = nullptr;
    QGroupBox* POS = nullptr;
    TZEQRadioButton* POSButtons[3] = {}; // left, centred, right
    TZEQRPanelClickBm* ZEQRPanelClickBm6 = nullptr;  // logo
    TZEQRPanelClickBm* ZEQRPanelClickBm11 = nullptr; // header-line font (Tag 0)
    TZEQRPanelClickBm* FontButtons[4] = {};          // Text1 ... Text4 (Tag 1 ... 4)
    TZEQRPanelClickBm* Uberschriftfont = nullptr;    // title font (Tag 5)
};

} // namespace velto
