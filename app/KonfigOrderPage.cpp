/*
 * Builds the order page: an inner page control with three sheets for the standard element, the
 * input options grid and the order options, whose sheet is hidden. The base class handles the
 * bound controls. The overrides add PosNr, which has no binding, and the grid, whose marks
 * TInputOptionMarks keeps. The grid is read from and written to its own file under DesktopPfad
 * through LoadInputOptions and SaveInputOptions, apart from the settings.
 */
#include "app/KonfigOrderPage.h"

#include "app/InputOptionMarks.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace velto {

TKonfigOrderPage::TKonfigOrderPage(TZEQSeiteControl* Pages)
    : TKonfigPage(Pages, "KSAuftr", TextKey("FormMain", "Order"))
{
    using K = TKonfigKind;
    using S = TKonfigSettings;
    // The three Page entries need no geometry because they hang under PageControl2; the grid is 8
    // * 24 + 30 = 222 pixels high.
    controls_.Build(
        {
            {K::PageControl, &PageControl2, "PageControl2", "", {}},
            {K::Page, &TabSheet14, "TabSheet14", "PageControl2", {}, TextKey("Konfig", "Standardelement")},
            {K::Page, &KSAuftrEingabe, "KSAuftrEingabe", "PageControl2", {}, TextKey("Konfig", "Eingabeoptionen")},
            {K::Page, &KSAuftrEinst, "KSAuftrEinst", "PageControl2", {}, TextKey("Konfig", "Auftragsoptionen1")},
            {K::Label, &Label84, "Label84", "TabSheet14", {8, 12, 160, 22}, TextKey("Konfig", "STKL1")},
            {K::Number, &ElemNr, "ElemNr", "TabSheet14", {170, 10, 100, 26}, {}, &S::ElemNr, {0, 10000, 0}},
            {K::Label, &Label85, "Label85", "TabSheet14", {8, 46, 160, 22}, TextKey("Konfig", "STKL2")},
            // An integer shown as its text (see LoadSettings).
            {K::ConfirmedEdit, &PosNr, "PosNr", "TabSheet14", {170, 44, 240, 26}, {}, {}, {0, 35}},
            {K::Label, &Label86, "Label86", "TabSheet14", {8, 80, 160, 22}, TextKey("Konfig", "STKL3")},
            {K::ConfirmedEdit, &Material, "Material", "TabSheet14", {170, 78, 240, 26}, {}, &S::Material, {0, 35}},
            {K::Label, &Label87, "Label87", "TabSheet14", {8, 114, 160, 22}, TextKey("Konfig", "STKL4")},
            {K::ConfirmedEdit, &Bezeichnung, "Bezeichnung", "TabSheet14", {170, 112, 240, 26}, {}, &S::Bezeichnung,
             {0, 35}},
            {K::Label, &Label88, "Label88", "TabSheet14", {8, 148, 160, 22}, TextKey("Konfig", "STKL5")},
            {K::Number, &Stk, "Stk", "TabSheet14", {170, 146, 100, 26}, {}, &S::Stk, {0, 99999, 0}},
            {K::Label, &Label51, "Label51", "TabSheet14", {8, 182, 160, 22}, TextKey("Konfig", "STKL6")},
            {K::Length, &Lange, "Lange", "TabSheet14", {170, 180, 100, 26}, {}, &S::Lange, {0, 9999.9, 1}},
            {K::Label, &Label75, "Label75", "TabSheet14", {8, 216, 160, 22}, TextKey("Konfig", "STKL7")},
            {K::Length, &Breite, "Breite", "TabSheet14", {170, 214, 100, 26}, {}, &S::Breite, {0, 9999.9, 1}},
            {K::Check, &Drehbar, "Drehbar", "TabSheet14", {8, 250, 200, 28}, TextKey("Konfig", "drehbar"),
             &S::Drehbar},
            {K::Grid, &InputOptionGrid, "InputOptionGrid", "KSAuftrEingabe", {8, 8, 300, 8 * 24 + 30}},
            {K::Label, &Label4, "Label4", "KSAuftrEinst", {8, 12, 160, 22}, TextKey("Auftr", "Serienfaktor")},
            {K::Number, &Serienfaktor, "Serienfaktor", "KSAuftrEinst", {170, 10, 100, 26}, {}, &S::Serienfaktor,
             {0, 99, 0}},
            {K::Check, &ErsterStreifenzuerst, "ErsterStreifenzuerst", "KSAuftrEinst", {8, 46, 400, 28},
             TextKey("Konfig", "ErsterStreifenzuerst"), &S::ErsterStreifenzuerst},
        },
        this);
    // The inner page control fills the page whenever the page is laid out,
    // also while it is hidden behind another page.
    OnResize = [this](QObject*) { PageControl2->setGeometry(contentsRect()); };
    // Only the sheet is hidden: Serienfaktor and ErsterStreifenzuerst keep their setting bindings.
    KSAuftrEinst->SetPageVisible(false);
    // Comes after Build because it takes the grid that Build created.
    marks_ = new TInputOptionMarks(InputOptionGrid);
}

void TKonfigOrderPage::ApplyLanguageTexts()
{
    TKonfigPage::ApplyLanguageTexts();
    // Base texts first, then the grid's own texts.
    marks_->ApplyLanguageTexts();
}

void TKonfigOrderPage::LoadSettings(const TKonfigSettings& Settings)
{
    TKonfigPage::LoadSettings(Settings);
    // PosNr is filled by hand because it has no binding; when PosNrEmpty is set the field stays
    // empty whatever PosNr holds, and otherwise 12 shows as "12".
    PosNr->setText(Settings.PosNrEmpty ? QString() : QString::number(Settings.PosNr));
}

void TKonfigOrderPage::SaveSettings(TKonfigSettings& Settings) const
{
    TKonfigPage::SaveSettings(Settings);
    Settings.PosNr = StrToIntStrict(S(PosNr->text()));
    // The empty flag comes from the trimmed text, so a field of only spaces also counts as empty
    // and loads back as an empty field.
    Settings.PosNrEmpty = PosNr->text().trimmed().isEmpty();
}

void TKonfigOrderPage::ShowStandardElementPage()
{
    // FormCreate calls this so that the dialog opens on the standard element sheet.
    PageControl2->SetActivePage(TabSheet14);
}

void TKonfigOrderPage::LoadInputOptions()
{
    marks_->ShowOptions(ReadInputOptions(DesktopPfad));
}

bool TKonfigOrderPage::SaveInputOptions(int* ErrorNumber)
{
    // ErrorNumber is passed through. On false the dialog names DesktopPfad in its message and
    // stays open.
    return WriteInputOptions(marks_->Options(), DesktopPfad, ErrorNumber);
}

} // namespace velto
