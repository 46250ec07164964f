// An import holds at most MaxOrderRows rows, all its files together: a row
// counts when it builds an element, a material or a board. At the first row
// past the bound the import stops, names the file and line, keeps nothing
// it read and writes nothing.

#include "tests/support/ImpFormProbe.h"
#include "ImportRunProbe.h"
#include "ImportSupport.h"

#include "common/FileMessages.h"
#include "tests/support/LimitedProcess.h"
#include "tests/support/ShortRows.h"
#include "controls/ZEQBox.h"
#include "exchange/ImpForm.h"

#include <QListWidget>
#include <QPointer>

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::test;

namespace {

const std::string Driver = "[Daten]\r\nSeparator=;\r\nHeader=1\r\n";
const std::string Head = "Aufkb;Plakb;Zuslange;Zusbreite;Stuck;Teilbez\r\n";

// Rows of order K1 and material Eiche; Sizes "0;0" rows are dropped.
std::string rows(int Count, const std::string& Sizes = "500;300", const std::string& Material = "Eiche")
{
    std::string s;
    for (int i = 0; i < Count; ++i)
        s += "K1;" + (Material.empty() ? "M" + std::to_string(i) : Material) + ";" + Sizes + ";1;Teil\r\n";
    return s;
}

std::string refusal(const std::string& File, int Line, std::size_t Bound)
{
    return ImportNoteText({File, Line, false, TooManyImportRowsText(Bound)});
}

} // namespace

TEST(ImportRowBound, RowsUpToTheBoundAreImportedAndOnePastItImportsNothing)
{
    struct Case {
        const char* why;
        std::vector<std::string> inputs; // a.csv, b.csv ...
        std::size_t imported;            // elements
        const char* refusedIn;           // the file and line named, null when imported
        int refusedAt;
    } const cases[] = {
        {"rows at the bound", {Head + rows(3)}, 3, nullptr, 0},
        {"dropped rows of a known material hold nothing", {Head + rows(3) + rows(5, "0;0")}, 3, nullptr, 0},
        {"one row past the bound", {Head + rows(4)}, 0, "a.csv", 5},
        {"the files together", {Head + rows(2), Head + rows(2)}, 0, "b.csv", 3},
        {"dropped rows that each bring a new material", {Head + rows(4, "0;0", "")}, 0, "a.csv", 5},
    };
    for (const Case& c : cases) {
        ProgramFolder pf;
        writeBytes(pf.driver("t.ueb"), Driver);
        std::vector<std::string> files;
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            files.push_back(pf.file(std::string(1, static_cast<char>('a' + i)) + ".csv"));
            writeBytes(files.back(), c.inputs[i]);
        }
        TImportRun run;
        TImportRunProbe::RowBound(run) = 3;
        RecordingUi ui;
        ui.orders = {pf.order("K1")};
        run.ImportFiles("t.ueb", files, &ui);
        EXPECT_EQ(run.Elemente().size(), c.imported) << c.why;
        if (!c.refusedIn) {
            EXPECT_EQ(pf.names(Stucklistenpfad), (std::vector<std::string>{"K1.S01", "K1.Z01"})) << c.why;
            continue;
        }
        // The one message; no notes, no question about the material, no
        // order dialog, no file.
        EXPECT_EQ(ui.texts, std::vector<std::string>{refusal(c.refusedIn, c.refusedAt, 3)}) << c.why;
        EXPECT_TRUE(ui.proposed.empty()) << c.why;
        EXPECT_TRUE(run.Materialien().empty() && run.Blocke().empty() && run.Auftrage().empty()) << c.why;
        EXPECT_TRUE(run.Notes().empty() && run.Written().empty()) << c.why;
        EXPECT_TRUE(pf.names(Stucklistenpfad).empty() && pf.names(Materiallistenpfad).empty()) << c.why;
    }
    // The text names the bound.
    ProgramFolder pf;
    EXPECT_EQ(refusal("a.csv", 5, 3), "a.csv, Zeile 5: Der Import hätte mehr als 3 Zeilen (alle Dateien zusammen), "
                                      "mehr als das Programm halten und optimieren kann. Es wird nichts importiert.");
}

TEST(ImportRowBound, TheWindowShowsTheFilesOnlyAfterARefusal)
{
    ProgramFolder pf;
    writeBytes(pf.driver("t.ueb"), Driver);
    writeBytes(pf.file("in.csv"), Head + rows(4));
    std::vector<std::string> said;
    TZEQBox::SetResponder([&](TZEQMBox& Box) {
        said.push_back(Box.Text());
        return IDYES;
    });
    QPointer<TFormImp> form = new TFormImp;
    TImportRunProbe::RowBound(form->Run()) = 3;
    QStringList files{QString::fromStdString(pf.file("in.csv"))};
    form->ImportFiles("t.ueb", files);
    TZEQBox::SetResponder(nullptr);

    EXPECT_EQ(said, std::vector<std::string>{refusal("in.csv", 5, 3)});
    EXPECT_EQ(TFormImpProbe::Importdateien(form)->count(), 1);
    EXPECT_EQ(TFormImpProbe::Auftrage(form)->count(), 0);
    EXPECT_EQ(TFormImpProbe::Materialien(form)->count(), 0);
    EXPECT_EQ(TFormImpProbe::Hinweise(form)->count(), 0);
    EXPECT_TRUE(TFormImpProbe::ZeqaTast1(form)->isVisibleTo(form));
    EXPECT_TRUE(pf.names(Stucklistenpfad).empty() && pf.names(Materiallistenpfad).empty());
    delete form;
}

// With the real bound, inside the address space a workshop computer gives
// a program (1.5 GB): the import of ten times as many short rows as it
// holds (a million, 11 MB; unbounded they took 2.2 GB) ends with the
// message, not in an abort for want of memory.
TEST(ImportRowBound, TenTimesTheRowsItHoldsEndWithTheMessageInside1_5GB)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
    ProgramFolder pf;
    writeBytes(pf.driver("t.ueb"), Driver);
    writeBytes(pf.file("in.csv"), Head + ShortImportRows(10 * MaxOrderRows));
    const std::string expected = refusal("in.csv", static_cast<int>(MaxOrderRows) + 2, MaxOrderRows);
    const int code = RunInAddressSpace(WorkshopAddressSpace, [&] {
        TImportRun run;
        RecordingUi ui;
        std::vector<std::string> files{pf.file("in.csv")};
        run.ImportFiles("t.ueb", files, &ui);
        const bool refused = ui.texts == std::vector<std::string>{expected} && run.Elemente().empty()
            && pf.names(Stucklistenpfad).empty();
        return refused ? 0 : 3;
    });
    ASSERT_NE(code, EndedBySignal) << "the import ended by signal";
    EXPECT_NE(code, OutOfMemory) << "the import ran out of memory";
    EXPECT_EQ(code, 0) << "the import did not end with the one message, or wrote files";
#endif
}
