/*
 * Builds the material page from one table of entries: the rotation radio group, ten info-text
 * edits, the reserve check box, the standard board size, a hidden group for the standard board's
 * pieces, priority and use, and the filler part. Every value control is bound to a TKonfigSettings
 * member or to one of the info texts, so loading, saving and unit display run through TKonfigPage
 * with no overrides here.
 */
#include "app/KonfigMaterialPage.h"

#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQRadioButton.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace velto {

// The tab text uses the key Konfig/STKL3, the same key the order page uses for its material label.
TKonfigMaterialPage::TKonfigMaterialPage(TZEQSeiteControl* Pages)
    : TKonfigPage(Pages, "KSMat", TextKey("Konfig", "STKL3"))
{
    using K = TKonfigKind;
    using S = TKonfigSettings;
    // The fourth field names the parent control. The three radios sit inside the Drehbarkeit
    // group, which alone carries the rotation setting, and the length and number fields sit in
    // their group boxes at coordinates relative to the box. The info edits bind through TInfoText
    // with a 0-based index, so INfo1 and Label8 belong to text 0 and INfo10 and Label17 to text 9,
    // each with the range {0, 200}. FBezeichnung is a confirmed edit: in the dialog's event filter
    // its new text survives leaving the field only after Enter, otherwise the text it had on
    // entering comes back.
    controls_.Build(
        {
            {K::Group, &Drehbarkeit, "Drehbarkeit", "", {8, 8, 380, 60}, TextKey("Konfig", "BSTKL7"),
             &S::Drehbarkeit},
            {K::Radio, &Drehbarkeitnein, "Drehbarkeitnein", "Drehbarkeit", {8, 24, 120, 28}, TextKey("Auftr", "nein")},
            {K::Radio, &Drehbarkeitja, "Drehbarkeitja", "Drehbarkeit", {130, 24, 120, 28}, TextKey("Auftr", "ja")},
            {K::Radio, &Drehbarkeitwahlfrei, "Drehbarkeitwahlfrei", "Drehbarkeit", {252, 24, 120, 28},
             TextKey("Auftr", "wahlfrei")},
            {K::Label, &InfoLabels[0], "Label8", "", {400, 8, 130, 22}, TextKey("Auftr", "info1")},
            {K::Edit, &INfo[0], "INfo1", "", {530, 6, 250, 26}, {}, TInfoText{0}, {0, 200}},
            {K::Label, &InfoLabels[1], "Label9", "", {400, 38, 130, 22}, TextKey("Auftr", "info2")},
            {K::Edit, &INfo[1], "INfo2", "", {530, 36, 250, 26}, {}, TInfoText{1}, {0, 200}},
            {K::Label, &InfoLabels[2], "Label10", "", {400, 68, 130, 22}, TextKey("Auftr", "info3")},
            {K::Edit, &INfo[2], "INfo3", "", {530, 66, 250, 26}, {}, TInfoText{2}, {0, 200}},
            {K::Label, &InfoLabels[3], "Label11", "", {400, 98, 130, 22}, TextKey("Auftr", "info4")},
            {K::Edit, &INfo[3], "INfo4", "", {530, 96, 250, 26}, {}, TInfoText{3}, {0, 200}},
            {K::Label, &InfoLabels[4], "Label12", "", {400, 128, 130, 22}, TextKey("Auftr", "info5")},
            {K::Edit, &INfo[4], "INfo5", "", {530, 126, 250, 26}, {}, TInfoText{4}, {0, 200}},
            {K::Label, &InfoLabels[5], "Label13", "", {400, 158, 130, 22}, TextKey("Auftr", "info6")},
            {K::Edit, &INfo[5], "INfo6", "", {530, 156, 250, 26}, {}, TInfoText{5}, {0, 200}},
            {K::Label, &InfoLabels[6], "Label14", "", {400, 188, 130, 22}, TextKey("Auftr", "info7")},
            {K::Edit, &INfo[6], "INfo7", "", {530, 186, 250, 26}, {}, TInfoText{6}, {0, 200}},
            {K::Label, &InfoLabels[7], "Label15", "", {400, 218, 130, 22}, TextKey("Auftr", "info8")},
            {K::Edit, &INfo[7], "INfo8", "", {530, 216, 250, 26}, {}, TInfoText{7}, {0, 200}},
            {K::Label, &InfoLabels[8], "Label16", "", {400, 248, 130, 22}, TextKey("Auftr", "info9")},
            {K::Edit, &INfo[8], "INfo9", "", {530, 246, 250, 26}, {}, TInfoText{8}, {0, 200}},
            {K::Label, &InfoLabels[9], "Label17", "", {400, 278, 130, 22}, TextKey("Auftr", "info10")},
            {K::Edit, &INfo[9], "INfo10", "", {530, 276, 250, 26}, {}, TInfoText{9}, {0, 200}},
            {K::Check, &Reservieren, "Reservieren", "", {8, 72, 380, 28}, TextKey("auftr", "Reservieren"),
             &S::Reservieren},
            {K::Group, &GroupBoxSTD, "GroupBoxSTD", "", {8, 104, 380, 80}, TextKey("Auftr", "Standardmaterial")},
            {K::Label, &Label31, "Label31", "GroupBoxSTD", {8, 22, 120, 22}, TextKey("Auftr", "Lange")},
            {K::Length, &STDlange, "STDlange", "GroupBoxSTD", {130, 20, 100, 26}, {}, &S::STDlange, {0, 9999999, 1}},
            {K::Label, &Label32, "Label32", "GroupBoxSTD", {8, 52, 120, 22}, TextKey("Auftr", "Breite")},
            {K::Length, &STDBreite, "STDBreite", "GroupBoxSTD", {130, 50, 100, 26}, {}, &S::STDBreite, {0, 9999.9, 1}},
            {K::Group, &GroupBox3, "GroupBox3", "", {8, 190, 380, 130}, TextKey("Auftr", "Standardmaterial")},
            {K::Label, &Label48, "Label48", "GroupBox3", {8, 22, 120, 22}, TextKey("Auftr", "Stk")},
            {K::Number, &STDStk, "STDStk", "GroupBox3", {130, 20, 100, 26}, {}, &S::STDStk, {0, 9999, 0}},
            {K::Label, &Label71, "Label71", "GroupBox3", {8, 52, 120, 22}, TextKey("Konfig", "Prioritat")},
            {K::Number, &STDPrioritat, "STDPrioritat", "GroupBox3", {130, 50, 100, 26}, {}, &S::STDPrioritat,
             {0, 100, 0}},
            {K::Label, &Label50, "Label50", "GroupBox3", {8, 82, 120, 22}, TextKey("Konfig", "MinStk")},
            {K::Number, &STDminSTk, "STDminSTk", "GroupBox3", {130, 80, 100, 26}, {}, &S::STDminSTk, {0, 9999, 0}},
            {K::Check, &STDVerwenden, "STDVerwenden", "GroupBox3", {240, 20, 130, 28},
             TextKey("Konfig", "zurOptimierungverwenden"), &S::STDVerwenden},
            {K::Group, &GroupBox6, "GroupBox6", "", {8, 190, 380, 200}, TextKey("Konfig", "Fullteile")},
            {K::Label, &Label33, "Label33", "GroupBox6", {8, 22, 120, 22}, TextKey("Auftr", "Lange")},
            {K::Length, &Flange, "Flange", "GroupBox6", {130, 20, 100, 26}, {}, &S::Flange, {0, 9999.9, 1}},
            {K::Label, &Label37, "Label37", "GroupBox6", {8, 52, 120, 22}, TextKey("Auftr", "Breite")},
            {K::Length, &Fbreite, "Fbreite", "GroupBox6", {130, 50, 100, 26}, {}, &S::Fbreite, {0, 9999.9, 1}},
            {K::Label, &Label67, "Label67", "GroupBox6", {8, 82, 120, 22}, TextKey("Konfig", "maxstk")},
            {K::Number, &FmaxZahl, "FmaxZahl", "GroupBox6", {130, 80, 100, 26}, {}, &S::FmaxZahl, {0, 9999, 0}},
            {K::Label, &Label66, "Label66", "GroupBox6", {8, 112, 120, 22}, TextKey("Auftr", "Bezeichnung")},
            {K::ConfirmedEdit, &FBezeichnung, "FBezeichnung", "GroupBox6", {130, 110, 240, 26}, {}, &S::FBezeichnung,
             {0, 35}},
            {K::Check, &Fdrehbar, "Fdrehbar", "GroupBox6", {8, 142, 170, 28}, TextKey("Konfig", "drehbar"),
             &S::Fdrehbar},
            {K::Check, &Fverwenden, "Fverwenden", "GroupBox6", {190, 142, 170, 28}, TextKey("Konfig", "verwenden"),
             &S::Fverwenden},
        },
        this);
    // GroupBox3 and GroupBox6 share the top-left corner (8, 190), so hiding GroupBox3 leaves that
    // place to the filler-part group. Its number fields and check box are still built with their
    // setting bindings, so the standard board's pieces, priority, minimum and use are carried
    // through the settings without being shown.
    GroupBox3->hide();
}

} // namespace velto
