// An import holds at most MaxOrderRows rows, all its files together: a row
// counts when it builds an element, a material or a board. At the first row
// past the bound the import stops, names the file and line, keeps nothing
// it read and writes nothing. Its notes on rows it drops are bounded too:
// the first are held, the others counted.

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

#include <algorithm>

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

// The header driver t.ueb and Input as in.csv in Pf.
void writeInput(const ProgramFolder& Pf, const std::string& Input)
{
    writeBytes(Pf.driver("t.ueb"), Driver);
    writeBytes(Pf.file("in.csv"), Input);
}

// The import of in.csv through t.ueb of Pf in such a child: exit code 0
// when Ended says the run ended as it should, 3 otherwise.
ChildEnd importInside1_5GB(const ProgramFolder& Pf, const std::function<bool(const TImportRun&, const RecordingUi&)>& Ended)
{
    return inside1_5GB([&] {
        TImportRun run;
        RecordingUi ui;
        std::vector<std::string> files{Pf.file("in.csv")};
        run.ImportFiles("t.ueb", files, &ui);
        return Ended(run, ui) ? 0 : 3;
    });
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

// A run that reads its files again starts afresh: what the first reading
// built neither stays nor counts toward the bound.
TEST(ImportRowBound, AReadingAgainStartsAfresh)
{
    ProgramFolder pf;
    writeBytes(pf.driver("t.ueb"), Driver);
    writeBytes(pf.file("a.csv"), Head + rows(2) + rows(1, "0;300"));
    TImportRun run;
    TImportRunProbe::RowBound(run) = 3;
    ASSERT_TRUE(run.ReadDriver("t.ueb"));
    run.LoadFieldDefinitions();
    for (const int reading : {1, 2}) {
        RecordingUi ui;
        EXPECT_TRUE(run.ReadFiles({pf.file("a.csv")}, &ui)) << reading;
        EXPECT_TRUE(ui.texts.empty()) << reading;
        EXPECT_EQ(run.Elemente().size(), 2u) << reading;
        EXPECT_EQ(run.Materialien().size(), 1u) << reading;
        EXPECT_EQ(run.Auftrage(), std::vector<std::string>{"K1"}) << reading;
        ASSERT_EQ(run.Notes().size(), 1u) << reading;
        EXPECT_EQ(run.Notes()[0].Line, 4) << reading;
    }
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
    if (UnderSanitizers)
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    ProgramFolder pf;
    writeInput(pf, Head + ShortImportRows(10 * MaxOrderRows));
    const std::string expected = refusal("in.csv", static_cast<int>(MaxOrderRows) + 2, MaxOrderRows);
    const ChildEnd end = importInside1_5GB(pf, [&](const TImportRun& run, const RecordingUi& ui) {
        return ui.texts == std::vector<std::string>{expected} && run.Elemente().empty()
            && pf.names(Stucklistenpfad).empty();
    });
    ASSERT_NE(end.code, -1) << "the import ended by a signal";
    EXPECT_NE(end.code, 4) << "the import ran out of memory";
    EXPECT_EQ(end.code, 0) << "the import did not end with the one message, or wrote files";
}

// Up to the largest file a reader takes (64 MB), rows that are each dropped
// with a note of its own (some 2.7 million) end with the notes told, a
// count of those beyond the first the run holds, and memory about the
// size of the file (held in full, the notes took six times its size).
TEST(ImportRowBound, RowsEachDroppedWithANoteOfItsOwnEndWithinMemory)
{
    if (UnderSanitizers)
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    std::string input = Head + DroppedImportRows(static_cast<std::size_t>(MaxReadFileBytes) - Head.size());
    // Every line a row but the header.
    const auto rows = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) - 1;
    ProgramFolder pf;
    writeInput(pf, input);
    const long fileMB = static_cast<long>(input.size() >> 20);
    std::string().swap(input);

    const std::string beyond = "(+" + std::to_string(rows - TImportNotes::DefaultHeld) + " "
        + LangText("FORMMAIN", "ImpAuchDortNicht") + ")";
    const ChildEnd end = importInside1_5GB(pf, [&](const TImportRun& run, const RecordingUi& ui) {
        const bool told = !ui.texts.empty() && ui.texts[0].ends_with("\n" + beyond)
            && ui.texts[0].find(ImportNoteText(run.Notes()[0])) != std::string::npos;
        return told && run.Notes().size() == rows && run.Notes().held() == TImportNotes::DefaultHeld
            && run.Elemente().empty();
    });
    ASSERT_NE(end.code, -1) << "the import ended by a signal";
    EXPECT_NE(end.code, 4) << "the import ran out of memory";
    EXPECT_EQ(end.code, 0) << "the notes were not told, or not counted";
    EXPECT_LE(end.addedMB, 2 * fileMB) << "the import took " << end.addedMB << " MB for a file of " << fileMB << " MB";
}
