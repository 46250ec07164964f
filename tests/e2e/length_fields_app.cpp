// The length fields of the material window, the configuration dialog and
// the export window, as rows of the length-field walk (LengthFields.h).
//
// The shipped material "Spanplatte 19" has one board of 2800.0 x 2070.0 mm
// with trims of 10.0 mm and settings of 0; a row that needs a filler part
// adds one of 500.0 x 100.0 mm. The material file keeps tenths of a
// millimetre, Konfig.txt one decimal of a millimetre: a value typed finer
// (three inch decimals are finer) is kept at them, rounded as shown.
#include "LengthFields.h"

#include "app/KonfigForm.h"
#include "app/MatGridModel.h"
#include "controls/MmInch.h"
#include "controls/ZEQPages.h"
#include "tests/support/KonfigProbe.h"
#include "tests/support/MatWindowProbe.h"

#include <fstream>

using namespace velto;

namespace velto::testing {

namespace {

using E = TLengthEnd;
using MatProbe = TMatWindowProbe;

// ---------------------------------------------------------------- material window

TFormMat* Material(TLengthWalk& W) { return qobject_cast<TFormMat*>(W.Main()->ActiveChild()); }

void OpenMaterial(TLengthWalk& W)
{
    W.TypeInFileDialog("Spanplatte 19.vmf");
    W.Menu(W.ui().MMMat, W.ui().MMMatOffnen);
    ASSERT_NE(Material(W), nullptr);
}

void SaveMaterial(TLengthWalk& W) { W.Menu(W.ui().MMMat, W.ui().MMMatSave); }

// Closed through the menu; the question asks each time and gets Answer.
void CloseMaterial(TLengthWalk& W, int Answer)
{
    W.Answers() = {Answer};
    W.Menu(W.ui().MMMat, W.ui().MMMatExit);
    EXPECT_EQ(MatFormCount, 0);
}

void ShowPage(TLengthWalk& W, bool Fillers)
{
    TFormMat* m = Material(W);
    const TZEQSeite* page = Fillers ? static_cast<TZEQSeite*>(MatProbe::TabSheet3(m))
                                    : static_cast<TZEQSeite*>(MatProbe::TabSheet1(m));
    QTest::mouseClick(MatProbe::PageControl1(m), Qt::LeftButton, {}, page->TabRect().center());
}

TMatGrid* Grid(TLengthWalk& W, bool Fillers)
{
    return Fillers ? MatProbe::FGrid(Material(W)) : MatProbe::STDGrid(Material(W));
}

// A tap on the cell of Key in the first row.
void TapCell(TMatGrid* G, int Key)
{
    const QModelIndex i = G->model()->index(0, G->Model()->ColumnOf(Key));
    G->scrollTo(i);
    QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualRect(i).center());
}

// How a grid edit is left without Enter.
enum class TGridLeave {
    OtherCell, // a tap on another cell: the cell gets its value back
    Field,     // a tap on a settings field of the page: the grid is left, the value stays
    OtherPage, // a tap on the other page's tab: the same
};

// A length cell of the first row of the board grid or the filler grid.
// Enter moves on to the next cell; saved through the menu, or by "Yes" at
// the close question.
TLengthField GridCell(std::string Name, bool Fillers, int Key, TGridLeave Leave, bool SavedByClosing,
                      std::vector<TLengthCase> MM, std::vector<TLengthCase> Inch)
{
    TLengthField f;
    f.Name = std::move(Name);
    f.CasesMM = std::move(MM);
    f.CasesInch = std::move(Inch);
    if (Fillers) {
        f.Prepare = [](TLengthWalk& W) {
            std::ofstream(W.Folder() + "Material/Spanplatte 19.vmf", std::ios::app | std::ios::binary)
                << "F1 \"Leiste\" 5000 1000 10 0 1 0\r\n";
        };
    }
    f.Open = [Fillers](TLengthWalk& W) {
        OpenMaterial(W);
        if (Fillers)
            ShowPage(W, true);
    };
    f.Focus = [Fillers, Key](TLengthWalk& W) { TapCell(Grid(W, Fillers), Key); };
    f.End = [Fillers, Leave](TLengthWalk& W, TLengthEnd End) {
        if (End == E::Enter) {
            TLengthWalk::Press(Qt::Key_Return);
        } else if (End == E::Leave) {
            switch (Leave) {
            case TGridLeave::OtherCell:
                TapCell(Grid(W, Fillers), Fillers ? int(FillerNr) : int(BoardStuck));
                break;
            case TGridLeave::Field: QTest::mouseClick(MatProbe::Plattenpreism(Material(W)), Qt::LeftButton); break;
            case TGridLeave::OtherPage: ShowPage(W, !Fillers); break;
            }
        }
    };
    f.Shown = [Fillers, Key](TLengthWalk& W) {
        TMatGrid* g = Grid(W, Fillers);
        return g->Cell(0, g->Model()->ColumnOf(Key));
    };
    if (SavedByClosing) {
        // "Yes" at the close question, and opened again.
        f.Save = [Open = f.Open](TLengthWalk& W) {
            CloseMaterial(W, IDYES);
            Open(W);
        };
    } else {
        f.Save = SaveMaterial;
    }
    f.Close = [](TLengthWalk& W) { CloseMaterial(W, IDNO); };
    return f;
}

// A settings edit of the material page, saved through the menu.
TLengthField MaterialEdit(std::string Name, TMmInch* (*Field)(const TFormMat*), std::vector<TLengthCase> MM,
                          std::vector<TLengthCase> Inch)
{
    return NumberEdit(
        std::move(Name), OpenMaterial, [Field](TLengthWalk& W) { return Field(Material(W)); }, SaveMaterial,
        [](TLengthWalk& W) { CloseMaterial(W, IDNO); }, std::move(MM), std::move(Inch));
}

// ---------------------------------------------------------------- configuration dialog

TFormKonfig* Konfig(TLengthWalk& W) { return qobject_cast<TFormKonfig*>(W.Main()->ActiveChild()); }

TMmInch* KonfigField(TLengthWalk& W, const char* Name)
{
    return Konfig(W)->findChild<TMmInch*>(QString::fromLatin1(Name));
}

// A length field of the dialog, its pages chosen by their tabs. OK writes
// Konfig.txt and closes the dialog, which is opened again; Cancel closes
// it, its question answered No.
TLengthField KonfigEdit(const char* Name, std::vector<TLengthCase> MM, std::vector<TLengthCase> Inch)
{
    auto open = [Name](TLengthWalk& W) {
        W.Menu(W.ui().MMKonfig, W.ui().MMKOnfigKOnfig);
        ASSERT_NE(Konfig(W), nullptr);
        TMmInch* e = KonfigField(W, Name);
        ASSERT_NE(e, nullptr);
        std::vector<TZEQSeite*> pages;
        for (QWidget* p = e->parentWidget(); p; p = p->parentWidget())
            if (auto* page = qobject_cast<TZEQSeite*>(p))
                pages.insert(pages.begin(), page);
        for (TZEQSeite* page : pages)
            page->PageControl()->SelectPage(page);
        ASSERT_TRUE(e->isVisible());
    };
    auto save = [open](TLengthWalk& W) {
        TLengthWalk::Click(TKonfigProbe::Okbutton(Konfig(W)));
        QApplication::processEvents();
        EXPECT_FALSE(KonfigOpen);
        RestartRequest = false; // the walk goes on in the same program
        open(W);
    };
    auto close = [](TLengthWalk& W) {
        W.Answers() = {IDNO};
        TLengthWalk::Click(TKonfigProbe::CancelButton(Konfig(W)));
        QApplication::processEvents();
        EXPECT_FALSE(KonfigOpen);
        // The question box, shown and hidden by the walk's answer without
        // a modal loop, leaves no window active; a user's box gives the
        // main window back its activation.
        W.Main()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(W.Main()));
    };
    return NumberEdit(
        std::string("configuration: ") + Name, open, [Name](TLengthWalk& W) { return KonfigField(W, Name); }, save,
        close, std::move(MM), std::move(Inch));
}

} // namespace

std::vector<TLengthField> MaterialLengthFields()
{
    using L = TGridLeave;
    // 110.2 in is 2799.08 mm, kept 2799.1 mm; 0.0414 in is 1.05 mm, kept
    // 1.1 mm; 81.4999 in is 2070.097 mm, kept 2070.1 mm; 19.6875 in is
    // 500.0625 mm, kept 500.1 mm.
    std::vector<TLengthField> rows = {
        // Left by a tap on another cell, the cell gets its value back; saved
        // while typed, it keeps what Enter would have kept.
        GridCell("material: board length", false, BoardLange, L::OtherCell, false,
                 {{"2070,45", E::Enter, "2070.5"},
                  {"2070,4", E::Enter, "2070.4"},
                  {"2070,45", E::Leave, "2800.0"},
                  {"2070,45", E::Save, "2070.5"}},
                 {{"110.2", E::Enter, "110.201"},
                  {"110.236", E::Enter, "110.236"},
                  {"110.2", E::Leave, "110.236"},
                  {"110.2", E::Save, "110.201"}}),
        // Left for a field of the page, the grid keeps what was typed;
        // saved by "Yes" at the close question.
        GridCell("material: board width", false, BoardBreite, L::Field, true,
                 {{"2070,45", E::Leave, "2070.5"}, {"2070,45", E::Save, "2070.5"}},
                 {{"81.4999", E::Leave, "81.500"}, {"81.4999", E::Save, "81.500"}}),
        // Left for the board page by its tab.
        GridCell("material: filler part length", true, FillerLange, L::OtherPage, false,
                 {{"500,45", E::Enter, "500.5"}, {"500,45", E::Leave, "500.5"}, {"500,45", E::Save, "500.5"}},
                 {{"19.6875", E::Enter, "19.689"}, {"19.6875", E::Leave, "19.689"}, {"19.6875", E::Save, "19.689"}}),
        GridCell("material: filler part width", true, FillerBreite, L::OtherPage, true,
                 {{"100,45", E::Save, "100.5"}}, {{"19.6875", E::Save, "19.689"}}),
        // The corrections and tolerances: millimetres take one decimal (a
        // second one is refused while typing); Tab drops what was typed.
        MaterialEdit("material: margin correction", MatProbe::Matstarke,
                     {{"1,55", E::Enter, "1.5"}, {"-2,5", E::Enter, "-2.5"}, {"1,5", E::Leave, "0.0"}},
                     {{"0.050", E::Enter, "0.051"}, {"0.039", E::Enter, "0.039"}, {"0.050", E::Leave, "0.000"}}),
        MaterialEdit("material: gap correction", MatProbe::MmInch1, {{"1,5", E::Enter, "1.5"}},
                     {{"0.041", E::Enter, "0.039"}}),
        MaterialEdit("material: tolerance along", MatProbe::MmInch2, {{"1,5", E::Enter, "1.5"}},
                     {{"0.250", E::Enter, "0.252"}}),
        // Below zero a half rounds away from zero too, and the file, which
        // cuts toward zero, keeps it.
        MaterialEdit("material: tolerance across", MatProbe::MmInch3, {{"-0,5", E::Enter, "-0.5"}},
                     {{"-0.039", E::Enter, "-0.039"}, {"-0.035", E::Enter, "-0.035"}}),
    };
    // The four trims of the board.
    const std::pair<const char*, int> trims[] = {
        {"left", BoardBlinks}, {"right", BoardBrechts}, {"front", BoardBvorne}, {"back", BoardBhinten}};
    for (const auto& [side, key] : trims)
        rows.push_back(GridCell(std::string("material: board trim ") + side, false, key, L::OtherCell, false,
                                {{"10,45", E::Enter, "10.5"}, {"10,45", E::Save, "10.5"}},
                                {{"0.0414", E::Enter, "0.043"}, {"0.0414", E::Save, "0.043"}}));
    return rows;
}

std::vector<TLengthField> KonfigLengthFields()
{
    // Millimetres take one decimal (a second one is refused while typing);
    // Tab drops what was typed.
    const std::vector<TLengthCase> longMM = {{"2799,95", E::Enter, "2799.9"}};
    const std::vector<TLengthCase> longInch = {{"110.2", E::Enter, "110.201"}};
    const std::vector<TLengthCase> shortMM = {{"3,25", E::Enter, "3.2"}};
    const std::vector<TLengthCase> shortInch = {{"0.050", E::Enter, "0.051"}};
    return {
        KonfigEdit("maxSchnittlange", {{"2799,95", E::Enter, "2799.9"}, {"2799,9", E::Leave, "2800.0"}},
                   {{"110.2", E::Enter, "110.201"}, {"110.236", E::Enter, "110.236"}, {"110.2", E::Leave, "110.236"}}),
        KonfigEdit("maxSchnittbreite", longMM, longInch),
        KonfigEdit("Sageblattstarke", shortMM, {{"0.050", E::Enter, "0.051"}, {"0.173", E::Enter, "0.173"}}),
        KonfigEdit("STDSlinks", shortMM, shortInch),
        KonfigEdit("aussenlange", longMM, longInch),
        KonfigEdit("STDlange", longMM, longInch),
        KonfigEdit("STDBreite", longMM, longInch),
        KonfigEdit("Flange", longMM, longInch),
        KonfigEdit("Fbreite", longMM, longInch),
        KonfigEdit("Lange", longMM, longInch),
        KonfigEdit("Breite", longMM, longInch),
    };
}

// The export window has no length field: its four number fields (left
// margin, field width, decimals, text length) are counts, never converted
// (export_form_test.cpp).
std::vector<TLengthField> ExportLengthFields() { return {}; }

} // namespace velto::testing
