/*
 * Builds the machine page: five pairs of a label and a length field, each field bound to a
 * TKonfigSettings member. There are no overrides, so loading, saving and unit display come from
 * TKonfigPage when the dialog calls them on every page.
 */
#include "app/KonfigMachinePage.h"

#include "controls/MmInch.h"

#include <QLabel>

namespace velto {

TKonfigMachinePage::TKonfigMachinePage(TZEQSeiteControl* Pages)
    : TKonfigPage(Pages, "KSMasch", TextKey("Konfig", "Maschinendaten"))
{
    using K = TKonfigKind;
    using S = TKonfigSettings;
    // Rows step 34 pixels down from y 10. Each length entry carries its bound member and a range
    // triple, and only the blade thickness starts at 0.001 instead of 0 or 10.
    controls_.Build(
        {
            {K::Label, &Label1, "Label1", "", {8, 12, 240, 22}, TextKey("Konfig", "maxSchnittlange")},
            {K::Length, &maxSchnittlange, "maxSchnittlange", "", {250, 10, 100, 26}, {}, &S::maxSchnittlange,
             {10, 9999.9, 1}},
            {K::Label, &Label2, "Label2", "", {8, 46, 240, 22}, TextKey("Konfig", "maxSchnittbreite")},
            {K::Length, &maxSchnittbreite, "maxSchnittbreite", "", {250, 44, 100, 26}, {}, &S::maxSchnittbreite,
             {10, 9999.9, 1}},
            {K::Label, &Label3, "Label3", "", {8, 80, 240, 22}, TextKey("Konfig", "Sageblattstarke")},
            {K::Length, &Sageblattstarke, "Sageblattstarke", "", {250, 78, 100, 26}, {}, &S::Sageblattstarke,
             {0.001, 100, 1}},
            {K::Label, &Label39, "Label39", "", {8, 114, 240, 22}, TextKey("Konfig", "Besaumung")},
            {K::Length, &STDSlinks, "STDSlinks", "", {250, 112, 100, 26}, {}, &S::STDSlinks, {0, 999.9, 1}},
            {K::Label, &Label18, "Label18", "", {8, 148, 240, 22}, TextKey("Konfig", "Tischaussenlange")},
            {K::Length, &aussenlange, "aussenlange", "", {250, 146, 100, 26}, {}, &S::aussenlange, {10, 9999.9, 1}},
        },
        this);
}

} // namespace velto
