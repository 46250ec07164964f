/*
 * Builds the system page of the configuration dialog from one table of control rows, then wires
 * its buttons to signals and local handlers. The five "..." buttons only emit folderButtonClicked
 * with their tag; the receiver chooses a folder and hands it back through SetFolder, which writes
 * the field of that tag. LoadSettings and SaveSettings first let the base page move the settings
 * bound in the table, then handle the unit and the two colours themselves. The colours live in two
 * members, which the colour buttons show and change.
 */
#include "app/KonfigSystemPage.h"

#include "common/QtText.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace velto {

// Every pointer member is set by Build, so all wiring below must come after it; the unit and the
// colours have no setting in the table and are handled by this page's own overrides.
TKonfigSystemPage::TKonfigSystemPage(TZEQSeiteControl* Pages)
    : TKonfigPage(Pages, "KSSyst", TextKey("Konfig", "Systemeinstellungen"))
{
    using K = TKonfigKind;
    using S = TKonfigSettings;
    // Each row: kind, member, name, parent, geometry (left, top, width,
    // height), then the caption, the setting and the limits where there are
    // any. Labels are 22 pixels high, text fields 26, check boxes and radio
    // buttons 28.
    controls_.Build(
        {
            {K::Group, &GBSyspfad, "GBSyspfad", "", {8, 8, 620, 200}, TextKey("Konfig", "Systempfade")},
            {K::Label, &LBLStucklist, "LBLStucklist", "GBSyspfad", {10, 24, 180, 22}, TextKey("Konfig", "Stucklisten")},
            {K::ConfirmedEdit, &EStucklist, "EStucklist", "GBSyspfad", {190, 22, 360, 26}, {}, &S::Stucklistenpfad},
            {K::Button, &Button1, "Button1", "GBSyspfad", {556, 22, 50, 28}},
            {K::Label, &LBLMatlist, "LBLMatlist", "GBSyspfad", {10, 58, 180, 22}, TextKey("Konfig", "Materiallisten")},
            {K::ConfirmedEdit, &EMatlist, "EMatlist", "GBSyspfad", {190, 56, 360, 26}, {}, &S::Materiallistenpfad},
            {K::Button, &Button2, "Button2", "GBSyspfad", {556, 56, 50, 28}},
            {K::Label, &LBLDatexp, "LBLDatexp", "GBSyspfad", {10, 92, 180, 22}, TextKey("Konfig", "Datenexporte")},
            {K::ConfirmedEdit, &EDatExp, "EDatExp", "GBSyspfad", {190, 90, 360, 26}, {}, &S::Datenexportpfad},
            {K::Button, &Button4, "Button4", "GBSyspfad", {556, 90, 50, 28}},
            {K::Label, &Label28, "Label28", "GBSyspfad", {10, 126, 180, 22}, TextKey("Konfig", "Datenimporte")},
            {K::Edit, &EDatImp, "EDatImp", "GBSyspfad", {190, 124, 360, 26}, {}, &S::Importpfad},
            {K::Button, &Button5, "Button5", "GBSyspfad", {556, 124, 50, 28}},
            {K::Label, &label199, "label199", "GBSyspfad", {10, 160, 180, 22}, TextKey("Auftr", "Diskdrive")},
            {K::Edit, &EDatDisk, "EDatDisk", "GBSyspfad", {190, 158, 360, 26}, {}, &S::Diskdrive},
            {K::Button, &ZEQRPanelClickBm5, "ZEQRPanelClickBm5", "GBSyspfad", {556, 158, 50, 28}},
            {K::Group, &Masssystem, "Masssystem", "", {640, 8, 140, 90}, TextKey("Konfig", "Masseinheit")},
            {K::Radio, &Masssystemmm, "Masssystemmm", "Masssystem", {8, 22, 120, 28}, TextKey("Konfig", "mm")},
            {K::Radio, &Masssysteminch, "Masssysteminch", "Masssystem", {8, 54, 120, 28}, TextKey("Konfig", "inch")},
            {K::Check, &Touchtast, "Touchtast", "", {8, 216, 260, 28}, {}, &S::Touchkeyboard},
            {K::Button, &Savekonfig, "Savekonfig", "", {8, 252, 240, 41}, TextKey("Konfig", "Savekonfig")},
            {K::Button, &Loadkonfig, "Loadkonfig", "", {256, 252, 240, 41}, TextKey("Konfig", "Loadkonfig")},
            {K::Group, &GroupBox8, "GroupBox8", "", {8, 300, 400, 100}, TextKey("Konfig", "Grafikfarben")},
            {K::Label, &Label93, "Label93", "GroupBox8", {10, 28, 180, 22}, TextKey("Konfig", "Elementfarbe")},
            {K::Label, &Label95, "Label95", "GroupBox8", {10, 64, 180, 22}, TextKey("Konfig", "Fullteilfarbe")},
            {K::ColorButton, &ZEQRPanelClickBm1, "ZEQRPanelClickBm1", "GroupBox8", {200, 24, 80, 30}},
            {K::ColorButton, &ZEQRPanelClickBm3, "ZEQRPanelClickBm3", "GroupBox8", {200, 60, 80, 30}},
        },
        this);

    // The index advances with the loop, so the buttons get their tags in list order: Button4,
    // third in the list, gets Tags[2] = 4, and SetFolder(4) fills EDatExp. The tag 3 is skipped,
    // matching the cases of SetFolder.
    int tag = 0;
    for (TZEQRPanelClickBm* b : {Button1, Button2, Button4, Button5, ZEQRPanelClickBm5}) {
        static const int Tags[] = {1, 2, 4, 5, 6};
        const int t = Tags[tag++];
        b->setProperty("Tag", t);
        b->SetCaption("...");
        // The tag is captured by value, so each button emits its own number rather than the last
        // one set.
        b->OnClick = [this, t](QObject*) { emit folderButtonClicked(t); };
    }
    Masssystemmm->OnClick = [this](QObject*) { emit unitClicked(); };
    Masssysteminch->OnClick = [this](QObject*) { emit unitClicked(); };
    // The hidden group still takes part in load and save, so the stored unit passes through
    // unchanged by the operator.
    Masssystem->hide();
    Savekonfig->OnClick = [this](QObject*) { emit backupClicked(); };
    Loadkonfig->OnClick = [this](QObject*) { emit restoreClicked(); };
    ZEQRPanelClickBm1->OnClick = [this](QObject*) { ZEQRPanelClickBm1Click(); };
    ZEQRPanelClickBm3->OnClick = [this](QObject*) { ZEQRPanelClickBm3Click(); };
}

void TKonfigSystemPage::LoadSettings(const TKonfigSettings& Settings)
{
    TKonfigPage::LoadSettings(Settings);
    // Any unit other than 0 is inches, as everywhere else in the program.
    SetRadioIndex(Masssystem, Settings.Masseinheit != 0 ? 1 : 0);
    elementColor_ = Settings.Elementfarbe;
    fillerColor_ = Settings.Fullteilfarbe;
    // The buttons show the loaded colours at once; otherwise they would keep the member defaults
    // until a colour is chosen.
    PaintColorButtons();
}

void TKonfigSystemPage::SaveSettings(TKonfigSettings& Settings) const
{
    TKonfigPage::SaveSettings(Settings);
    // The unit is stored as the radio index of the group: 0 for mm, 1 for inches.
    Settings.Masseinheit = GetRadioIndex(Masssystem);
    Settings.Elementfarbe = elementColor_;
    Settings.Fullteilfarbe = fillerColor_;
}

void TKonfigSystemPage::ShowKeyboardOption(bool Show)
{
    Touchtast->setVisible(Show);
}

bool TKonfigSystemPage::InchChosen() const
{
    return Masssysteminch->Checked();
}

// A tag with no case, such as 3, changes no field.
void TKonfigSystemPage::SetFolder(int Tag, const std::string& Folder)
{
    switch (Tag) {
    case 1: EStucklist->setText(Q(Folder)); break;
    case 2: EMatlist->setText(Q(Folder)); break;
    case 4: EDatExp->setText(Q(Folder)); break;
    case 5: EDatImp->setText(Q(Folder)); break;
    case 6: EDatDisk->setText(Q(Folder)); break;
    default: break;
    }
}

void TKonfigSystemPage::ChooseColor(int& Color)
{
    // The dialog works on a copy, so a cancelled choice leaves the member untouched and the
    // buttons are not repainted.
    int c = Color;
    if (ChooseKonfigColor(c, this)) {
        Color = c;
        PaintColorButtons();
    }
}

void TKonfigSystemPage::ZEQRPanelClickBm1Click()
{
    ChooseColor(elementColor_);
}

void TKonfigSystemPage::ZEQRPanelClickBm3Click()
{
    ChooseColor(fillerColor_);
}

void TKonfigSystemPage::PaintColorButtons()
{
    ZEQRPanelClickBm1->SetColor(elementColor_);
    ZEQRPanelClickBm3->SetColor(fillerColor_);
}

} // namespace velto
