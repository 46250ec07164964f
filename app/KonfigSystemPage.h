// The system page of the configuration dialog: the folders with their
// "..." buttons, the unit (never shown), the keyboard option (machine mode
// only), backup and restore of the configuration, and the colours of
// elements and filler parts in the plans.
#pragma once

#include "app/KonfigControls.h"

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace velto {

class TZEQCheckbox;
class TZEQRadioButton;
class TZEQRPanelClickBm;

class TKonfigSystemPage : public TKonfigPage {
    Q_OBJECT
public:
    explicit TKonfigSystemPage(TZEQSeiteControl* Pages);

    void LoadSettings(const TKonfigSettings& Settings) override;
    void SaveSettings(TKonfigSettings& Settings) const override;

    // The keyboard option is offered in machine mode only.
    void ShowKeyboardOption(bool Show);
    // The unit chosen on the page: inches.
    bool InchChosen() const;
    // The folder field of a "..." button's Tag (1, 2, 4, 5, 6) takes Folder.
    void SetFolder(int Tag, const std::string& Folder);

    // The colour buttons: the colour dialog, a confirmed colour paints the button.
    void ZEQRPanelClickBm1Click();
    void ZEQRPanelClickBm3Click();
    int ElementColor() const { return elementColor_; }
    int FillerColor() const { return fillerColor_; }

signals:
    // A "..." button with its Tag: 1 orders, 2 materials, 4 export, 5 import, 6 disk.
    void folderButtonClicked(int Tag);
    void backupClicked();
    void restoreClicked();
    // A unit radio button was clicked.
    void unitClicked();

private:
    friend struct TKonfigProbe;

    void ChooseColor(int& Color);
    void PaintColorButtons();

    QGroupBox* GBSyspfad = nullptr;
    QLabel *LBLStucklist = nullptr, *LBLMatlist = nullptr, *LBLDatexp = nullptr, *Label28 = nullptr,
           *label199 = nullptr;
    QLineEdit *EStucklist = nullptr, *EMatlist = nullptr, *EDatExp = nullptr, *EDatImp = nullptr, *EDatDisk = nullptr;
    TZEQRPanelClickBm *Button1 = nullptr, *Button2 = nullptr, *Button4 = nullptr, *Button5 = nullptr,
                      *ZEQRPanelClickBm5 = nullptr;
    QGroupBox* Masssystem = nullptr; // never shown
    TZEQRadioButton *Masssystemmm = nullptr, *Masssysteminch = nullptr;
    TZEQCheckbox* Touchtast = nullptr;
    TZEQRPanelClickBm *Savekonfig = nullptr, *Loadkonfig = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    QLabel *Label93 = nullptr, *Label95 = nullptr;
    TZEQRPanelClickBm *ZEQRPanelClickBm1 = nullptr, *ZEQRPanelClickBm3 = nullptr; // element, filler colour

    int elementColor_ = 15780518;
    int fillerColor_ = 12632256;
};

} // namespace velto
