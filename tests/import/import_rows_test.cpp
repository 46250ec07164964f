// Every row of an input either reaches the order or is named, with its line
// and reason, in the one message before anything is written: text
// encodings and line ends of other systems, sizes of 0, numbers beyond what
// their type holds, materials the material list lacks, lines a line break
// inside quotes split, files without rows and captions in two columns.
// Values that can be read are imported as read; the parts-list test of the
// order judges whether they can be cut.

#include "ImportSupport.h"

#include "common/Units.h"
#include "order/files/OrderFiles.h"

#include <QString>

#include <algorithm>

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::test;

namespace {

const std::string Head = "Aufkb;Plakb;Zuslange;Zusbreite;Stuck;Teilbez";

std::string utf16(const std::string& Utf8, bool BigEndian)
{
    std::string out = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : QString::fromStdString(Utf8).toStdU16String()) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += BigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// The rows the order K1 holds, over all its materials.
std::vector<const TSTKL*> orderElements(const ProgramFolder& pf, TOrderDoc& doc)
{
    std::vector<const TSTKL*> rows;
    if (QFile::exists(QString::fromStdString(pf.order("K1.S01"))) && OpenOrderFiles(doc, pf.order("K1.S01"), nullptr))
        for (const auto& e : doc.Ord.Elemente)
            rows.push_back(e.get());
    return rows;
}

std::vector<std::string> orderRows(const ProgramFolder& pf)
{
    TOrderDoc doc;
    std::vector<std::string> names;
    for (const TSTKL* e : orderElements(pf, doc))
        names.push_back(e->Teilbez.str());
    return names;
}

// Imports in.csv through the driver text; the order K1 is saved as K1.
void importCsv(ProgramFolder& pf, const std::string& Driver, const std::string& Input, TImportRun& Run,
               RecordingUi& Ui)
{
    writeBytes(pf.driver("t.ueb"), Driver);
    writeBytes(pf.file("in.csv"), Input);
    Ui.orders = {pf.order("K1")};
    std::vector<std::string> files{pf.file("in.csv")};
    Run.ImportFiles("t.ueb", files, &Ui);
}

std::vector<std::string> noteTexts(const TImportRun& run)
{
    std::vector<std::string> out;
    for (const TImportNote& n : run.Notes())
        out.push_back(ImportNoteText(n));
    return out;
}

} // namespace

TEST(ImportRows, EveryRowIsInTheOrderOrInTheMessage)
{
    struct Case {
        const char* name;
        std::string input;
        int rows; // data rows of the input
        std::vector<std::string> imported;
        std::vector<std::string> notes;
        std::string materialList; // a material list file (with its caption) when not empty
        std::string said;         // a message about the file
        std::vector<std::string> materialFiles{"Eiche.vmf"};
    };
    const std::string row = "\r\nK1;Eiche;500;300;1;";
    const std::string notTaken = "in.csv, Zeile ";
    const std::string beyond = " liegt außerhalb des Zahlbereichs und wird als 0 gelesen";
    const Case cases[] = {
        // The mark no longer hides the first caption (the order key).
        {"UTF-8 with mark", "\xEF\xBB\xBF" + Head + "\r\nK1;Eiche;500;300;2;T\xC3\xBCr\r\n", 1, {"Tür"}, {}, "", ""},
        {"UTF-16 LE with mark", utf16(Head + "\r\nK1;Eiche;500;300;2;Tür\r\n", false), 1, {"Tür"}, {}, "", ""},
        {"UTF-16 BE with mark", utf16(Head + "\r\nK1;Eiche;500;300;2;Tür\r\n", true), 1, {"Tür"}, {}, "", ""},
        {"UTF-16 without mark", utf16(Head + "\r\nK1;Eiche;500;300;2;a\r\n", false).substr(2), 0, {}, {},
         "", "in.csv ist keine lesbare Textdatei", {}},
        {"CR line ends", Head + "\rK1;Eiche;500;300;1;a\rK1;Eiche;400;300;1;b\r", 2, {"a", "b"}, {}, "", ""},
        // A file with line feeds drops a CR inside a line: it ends nothing.
        {"lone CR inside CR LF", Head + row + "a\rK1;Eiche;400;300;1;b" + row + "c\r\n", 2, {"aK1", "c"}, {}, "", ""},
        // Sizes of 0 are dropped; every other value is taken as read, also
        // where the order cannot be cut so (the parts-list test says so).
        {"values as read",
         Head + row + "ok\r\nK1;Eiche;0;300;1;zero\r\nK1;Eiche;abc;300;1;abc\r\nK1;Eiche;500;nan;1;nan\r\n"
             "K1;Eiche;2000000;300;1;2km\r\nK1;Eiche;500;300;-5;minus\r\nK1;Eiche;500;300;x;x\r\n"
             "K1;Eiche;;300;1;empty\r\nK1;Eiche;0.04;300;1;tiny\r\nK1;Eiche;500;300;99999999999;huge\r\n"
             "K1;Eiche;1000000;0.1;1000000000;limits\r\nK1;Eiche;0;0;x;all\r\n"
             "K1;Eiche;500;300;-2147483649;below\r\nK1;Eiche;500;300;2.0;2.0\r\n"
             "K1;Eiche;99999999999999999;300;1;far\r\nK1;Eiche;-500;-300;1;negative\r\n",
         16,
         {"ok", "2km", "minus", "x", "tiny", "huge", "limits", "below", "2.0", "negative"},
         {notTaken + "3 nicht übernommen: Zuslange ist 0",
          notTaken + "4 nicht übernommen: Zuslange \"abc\" ist keine Zahl",
          notTaken + "5 nicht übernommen: Zusbreite \"nan\" ist keine Zahl",
          notTaken + "9 nicht übernommen: Zuslange fehlt",
          notTaken + "11: Stuck 99999999999" + beyond,
          notTaken + "13 nicht übernommen: Zuslange ist 0; Zusbreite ist 0",
          notTaken + "14: Stuck -2147483649" + beyond,
          notTaken + "16 nicht übernommen: Zuslange 99999999999999999" + beyond},
         "",
         ""},
        {"material outside the material list", Head + row + "a\r\nK1;Nussbaum;500;300;1;b\r\n", 2, {"a"},
         {notTaken + "3 nicht übernommen: Plakb \"Nussbaum\" steht nicht in der Materialliste"}, "MAufkb\r\neiche\r\n",
         "", {"eiche.vmf"}},
        {"empty file", "", 0, {}, {"in.csv: enthält keine Zeilen"}, "", "", {}},
        {"header only", Head + "\r\n\r\n;;;;\r\n", 0, {}, {"in.csv: enthält keine Zeilen"}, "", "", {}},
        // A line break inside quotes: the line is read up to the break; the
        // rest is no row of its own and leaves no material "303" behind.
        {"line broken inside quotes",
         Head + row + "\"T\xFCr\nlinks\";303;1\r\nK1;Eiche;400;300;1;\"b\"\r\n", 3, {"Tür", "b"},
         {notTaken + "3 nicht übernommen: Bruchstück der Zeile 2 (ein Zeilenumbruch in Anführungszeichen teilt sie)"},
         "", ""},
        // An inch mark inside a field opens no quoted field: the rows after
        // it are whole rows, dropped only for what they hold. Two quotes in
        // a quoted field stand for one; a break in such a field still cuts.
        {"inch mark inside a field",
         Head + row + "Brett 3/4\"\r\nK1;Eiche;400;300;1;b\r\nK1;Eiche;0;300;1;c\r\nK1;Eiche;400;300;1;\"19\"\" x\r\n"
             "y\";303;1\r\nK1;Eiche;450;300;1;d\r\n",
         6, {"Brett 3/4", "b", "19 x", "d"},
         {notTaken + "4 nicht übernommen: Zuslange ist 0",
          notTaken + "6 nicht übernommen: Bruchstück der Zeile 5 (ein Zeilenumbruch in Anführungszeichen teilt sie)"},
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder pf;
        SetDecimalSeparator(".");
        std::string driver = "[Daten]\r\nSeparator=;\r\nHeader=1\r\n";
        std::vector<std::string> files{pf.file("in.csv")};
        if (!c.materialList.empty()) {
            driver += "Matliste=mat.txt\r\n";
            writeBytes(pf.file("mat.txt"), c.materialList);
            files.push_back(pf.file("mat.txt"));
        }
        writeBytes(pf.driver("t.ueb"), driver);
        writeBytes(pf.file("in.csv"), c.input);
        RecordingUi ui;
        ui.orders = {pf.order("K1")};
        TImportRun run;
        run.ImportFiles("t.ueb", files, &ui);

        EXPECT_EQ(noteTexts(run), c.notes);
        EXPECT_EQ(orderRows(pf), c.imported);
        // Each row is in the order or named as not imported.
        const auto dropped = std::count_if(run.Notes().begin(), run.Notes().end(),
                                           [](const TImportNote& n) { return n.Dropped; });
        EXPECT_EQ(static_cast<int>(c.imported.size() + static_cast<std::size_t>(dropped)), c.rows);
        // One message names them, before any question of the writing.
        if (!c.notes.empty()) {
            ASSERT_FALSE(ui.texts.empty());
            EXPECT_EQ(ui.texts[0].rfind("Nicht alles wird so übernommen, wie es in den Dateien steht:\n" + c.notes[0], 0),
                      0u)
                << ui.texts[0];
            EXPECT_EQ(ui.flags[0], MbIconInformation);
        }
        if (!c.imported.empty()) {
            EXPECT_EQ(run.Auftrage(), std::vector<std::string>{"K1"});
        }
        if (!c.said.empty()) {
            ASSERT_FALSE(ui.texts.empty());
            EXPECT_EQ(ui.texts[0].rfind(c.said, 0), 0u) << ui.texts[0];
        }
        EXPECT_EQ(pf.names(Materiallistenpfad), c.materialFiles);
    }
}

// A caption that stands in more than one column sets its field's column
// each time it is met, so the last one is read; the message before writing
// names the file, the caption, its columns and the column read.
TEST(ImportRows, DuplicateCaptionLastColumn)
{
    struct Case {
        const char* name;
        std::string driver;
        std::string input;
        std::vector<std::pair<std::string, int>> imported; // Teilbez, Zuslange
        std::vector<std::string> notes;
        int column; // the column Zuslange is read from
    };
    const Case cases[] = {
        {"one header line: the column further right",
         "[Daten]\r\nSeparator=;\r\nHeader=1\r\n",
         "Aufkb;Plakb;Zuslange;Zuslange;Zusbreite;Teilbez\r\nK1;Eiche;700;810;300;a\r\nK1;Eiche;0;800;300;b\r\n"
         "K1;Eiche;900;0;300;c\r\n",
         {{"a", 810}, {"b", 800}},
         {"in.csv: die Überschrift \"Zuslange\" steht in den Spalten 3, 4; gelesen wird Spalte 4",
          "in.csv, Zeile 4 nicht übernommen: Zuslange ist 0"},
         4},
        // Lines are read top down: the second header line's column counts,
        // also when it stands further left and differs in case and blanks.
        {"two header lines: the later line",
         "[Daten]\r\nSeparator=;\r\nHeader=2\r\n",
         "Aufkb;Plakb;x;Zuslange;Zusbreite;Teilbez\r\n;; zuslange ;\r\nK1;Eiche;700;810;300;a\r\n",
         {{"a", 700}},
         {"in.csv: die Überschrift \"Zuslange\" steht in den Spalten 3, 4; gelesen wird Spalte 3"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder pf;
        SetDecimalSeparator(".");
        RecordingUi ui;
        TImportRun run;
        importCsv(pf, c.driver, c.input, run, ui);

        EXPECT_EQ(noteTexts(run), c.notes);
        ASSERT_FALSE(ui.texts.empty());
        EXPECT_EQ(ui.texts[0], "Nicht alles wird so übernommen, wie es in den Dateien steht:\n" + [&] {
            std::string s;
            for (const std::string& n : c.notes)
                s += (s.empty() ? "" : "\n") + n;
            return s;
        }());
        TOrderDoc doc;
        std::vector<std::pair<std::string, int>> rows;
        for (const TSTKL* e : orderElements(pf, doc))
            rows.emplace_back(e->Teilbez.str(), static_cast<int>(e->Zuslange.toInt()));
        EXPECT_EQ(rows, c.imported);
        EXPECT_EQ(run.STKLDef()[IFZuslange].Column, c.column);
    }
}

// The rows kept hold the values as the file gives them; a count its type
// cannot hold reads as 0 and is never wrapped.
TEST(ImportRows, KeptRowsHoldTheirValuesAsRead)
{
    ProgramFolder pf;
    SetDecimalSeparator(".");
    RecordingUi ui;
    TImportRun run;
    importCsv(pf, "[Daten]\r\nSeparator=;\r\nHeader=1\r\n",
              Head + "\r\nK1;Eiche;2000000;300;-5;a\r\nK1;Eiche;500;300;2.0;b\r\nK1;Eiche;-500;300;4294967297;c\r\n", run,
              ui);
    TOrderDoc doc;
    const std::vector<const TSTKL*> rows = orderElements(pf, doc);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->Zuslange, Currency::fromInt(2000000));
    EXPECT_EQ(rows[0]->stuck, -5);
    EXPECT_EQ(rows[1]->stuck, 0);
    EXPECT_EQ(rows[2]->Zuslange, Currency::fromInt(-500));
    EXPECT_EQ(rows[2]->stuck, 0);
    EXPECT_EQ(noteTexts(run), std::vector<std::string>{"in.csv, Zeile 4: Stuck 4294967297 liegt außerhalb des "
                                                       "Zahlbereichs und wird als 0 gelesen"});
}

// A driver's factor scales sizes and counts: a product beyond the value
// range is named with its digits and read as 0, never wrapped round to a
// plausible size; text that is no number reads as 0.
TEST(ImportRows, FactorsNeverWrap)
{
    ProgramFolder pf;
    SetDecimalSeparator(".");
    RecordingUi ui;
    TImportRun run;
    // 1844674407371 * 1000 mm wraps round to 44.8384 mm in 64 bits.
    importCsv(pf,
              "[Daten]\r\nSeparator=;\r\n[Stuckliste]\r\nAufkb=1\r\nPlakb=2\r\nZuslange=3:*1000\r\nZusbreite=4\r\n"
              "Stuck=5:*1000\r\nTeilbez=6\r\n",
              "K1;Eiche;0.5;300;0.002;ok\r\n"
              "K1;Eiche;1844674407371;300;1;wrap\r\n"
              "K1;Eiche;-922337203685477;300;1;below\r\n"
              "K1;Eiche;0.5;300;18446744073709;count\r\n"
              "K1;Eiche;0.5;300;x;letters\r\n"
              "K1;Eiche;0.5;300;1e20;exponent\r\n"
              "K1;Eiche;1e20;300;1;length\r\n",
              run, ui);

    const std::string beyond = " liegt außerhalb des Zahlbereichs und wird als 0 gelesen";
    EXPECT_EQ(noteTexts(run), (std::vector<std::string>{
                                  "in.csv, Zeile 2 nicht übernommen: Zuslange 1844674407371000" + beyond,
                                  "in.csv, Zeile 3 nicht übernommen: Zuslange -922337203685477000" + beyond,
                                  "in.csv, Zeile 4: Stuck 18446744073709000" + beyond,
                                  "in.csv, Zeile 7 nicht übernommen: Zuslange \"1e20\" ist keine Zahl"}));
    TOrderDoc doc;
    const std::vector<const TSTKL*> rows = orderElements(pf, doc);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->Teilbez.str(), "ok");
    EXPECT_EQ(rows[0]->Zuslange, Currency::fromInt(500));
    EXPECT_EQ(rows[0]->stuck, 2);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->stuck, 0) << rows[i]->Teilbez.str();
}

// A file the import cannot use is said once, also where its header
// captions are read before its rows.
TEST(ImportRows, AnUnusableFileIsSaidOnce)
{
    ProgramFolder pf;
    writeBytes(pf.file("utf16.csv"), utf16(Head + "\r\n", false).substr(2));
    for (const char* header : {"0", "1"}) {
        SCOPED_TRACE(header);
        writeBytes(pf.driver("t.ueb"), std::string("[Daten]\r\nSeparator=;\r\nHeader=") + header + "\r\n");
        TImportRun run;
        ASSERT_TRUE(run.ReadDriver("t.ueb"));
        run.LoadFieldDefinitions();
        RecordingUi ui;
        run.ReadFiles({pf.file("fehlt.csv"), pf.file("utf16.csv")}, &ui);
        EXPECT_EQ(ui.texts, (std::vector<std::string>{"NOACCESS fehlt.csv",
                                                      "utf16.csv " + LangText("FORMMAIN", "ImpKeinText")}));
    }
}

// What is not imported is named in one message before anything is
// written; the import then goes on with every other row.
TEST(ImportRows, NotesAreToldOnceBeforeWriting)
{
    ProgramFolder pf;
    std::string input = Head + "\r\n";
    for (int i = 0; i < 5; ++i)
        input += "K1;Eiche;0;300;1;leer\r\n";
    RecordingUi ui;
    TImportRun run;
    importCsv(pf, "[Daten]\r\nSeparator=;\r\nHeader=1\r\n", input + "K1;Eiche;500;300;1;gut\r\n", run, ui);
    ASSERT_EQ(ui.texts.size(), 2u);
    EXPECT_EQ(ui.texts[0], "Nicht alles wird so übernommen, wie es in den Dateien steht:\n"
                           "in.csv, Zeile 2 nicht übernommen: Zuslange ist 0\n"
                           "in.csv, Zeile 3 nicht übernommen: Zuslange ist 0\n"
                           "(+3 weitere, siehe die Liste im Importfenster)");
    EXPECT_EQ(ui.flags[0], MbIconInformation);
    // Then the question about the new material, then the writing.
    EXPECT_EQ(ui.texts[1].rfind("Die Materialdatei \"Eiche\"", 0), 0u);
    EXPECT_EQ(pf.names(Materiallistenpfad), std::vector<std::string>{"Eiche.vmf"});
    EXPECT_EQ(orderRows(pf), std::vector<std::string>{"gut"});
}

// The notes come in file and line order (files in reading order), the
// notes of one line in the order given. Of more notes than it holds the
// run keeps the first in that order, also where a later note comes before
// those held, and counts the rest.
TEST(ImportRows, NotesKeepTheFirstInFileAndLineOrderAndCountTheRest)
{
    const std::vector<TImportNote> given = {
        {"b.csv", 0, false, "caption"},
        {"b.csv", 3, true, "3"},
        {"b.csv", 4, true, "4"},
        {"b.csv", 5, false, "5 value"},
        {"b.csv", 5, true, "5 size"},
        {"b.csv", 6, true, "6"},
        {"b.csv", 7, true, "7"},
        {"b.csv", 8, true, "8"},
        {"a.csv", 2, true, "2"},
        {"c.csv", 1, true, "a file not named before comes last"},
        {"b.csv", 0, false, "no rows"},          // a whole file's note, after its lines
        {"b.csv", 5, true, "5 not in the list"}, // the material step's note, after every file
        {"a.csv", 1, true, "1 not in the list"},
    };
    std::vector<TImportNote> sorted = given;
    auto place = [](const std::string& File) { return File == "b.csv" ? 0 : File == "a.csv" ? 1 : 2; };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const TImportNote& a, const TImportNote& b) {
        return std::make_pair(place(a.File), a.Line) < std::make_pair(place(b.File), b.Line);
    });
    auto text = [](const TImportNote& n) {
        return n.File + ":" + std::to_string(n.Line) + (n.Dropped ? " dropped " : " ") + n.Reason;
    };
    for (const std::size_t held : {std::size_t{100}, std::size_t{6}, std::size_t{4}, std::size_t{1}, std::size_t{0}}) {
        SCOPED_TRACE(held);
        TImportNotes notes(held);
        notes.setFiles({"b.csv", "a.csv"});
        for (const TImportNote& n : given)
            notes.push_back(n);
        notes.sortByFileAndLine();
        std::vector<std::string> expected, kept;
        for (std::size_t i = 0; i < std::min(held, sorted.size()); ++i)
            expected.push_back(text(sorted[i]));
        for (const TImportNote& n : notes)
            kept.push_back(text(n));
        EXPECT_EQ(kept, expected);
        EXPECT_EQ(notes.held(), expected.size());
        EXPECT_EQ(notes.size(), given.size());
    }
}
