// Every row of an input either reaches the order or is listed with its line
// and reason before anything is written: text encodings and line ends of
// other systems, values the planning cannot take, materials the material
// list lacks.

#include "ImportSupport.h"

#include "common/Units.h"
#include "order/OrderFiles.h"

#include <QString>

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

// The part names of every row the order K1 holds, over all its materials.
std::vector<std::string> orderRows(const ProgramFolder& pf)
{
    std::vector<std::string> names;
    TOrderDoc doc;
    if (QFile::exists(QString::fromStdString(pf.order("K1.S01"))) && OpenOrderFiles(doc, pf.order("K1.S01"), nullptr))
        for (const auto& e : doc.Ord.Elemente)
            names.push_back(e->Teilbez.str());
    return names;
}

} // namespace

TEST(ImportRows, EachRowIsImportedOrListedWithItsReason)
{
    struct Skipped {
        int line;
        std::string reason;
    };
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> imported;
        std::vector<Skipped> skipped;
        std::string materialList; // a material list file (with its caption) when not empty
        std::string said;         // a message about the file
    };
    const std::string row = "\r\nK1;Eiche;500;300;1;";
    const Case cases[] = {
        // The mark no longer hides the first caption (the order key).
        {"UTF-8 with mark", "\xEF\xBB\xBF" + Head + "\r\nK1;Eiche;500;300;2;T\xC3\xBCr\r\n", {"Tür"}, {}, "", ""},
        {"UTF-16 LE with mark", utf16(Head + "\r\nK1;Eiche;500;300;2;Tür\r\n", false), {"Tür"}, {}, "", ""},
        {"UTF-16 BE with mark", utf16(Head + "\r\nK1;Eiche;500;300;2;Tür\r\n", true), {"Tür"}, {}, "", ""},
        {"UTF-16 without mark", utf16(Head + "\r\nK1;Eiche;500;300;2;a\r\n", false).substr(2), {}, {},
         "", "in.csv ist keine lesbare Textdatei"},
        {"CR line ends", Head + "\rK1;Eiche;500;300;1;a\rK1;Eiche;400;300;1;b\r", {"a", "b"}, {}, "", ""},
        // A file with line feeds drops a CR inside a line: it ends nothing.
        {"lone CR inside CR LF", Head + row + "a\rK1;Eiche;400;300;1;b" + row + "c\r\n", {"aK1", "c"}, {}, "", ""},
        {"values the planning cannot take",
         Head + row + "ok\r\nK1;Eiche;0;300;1;zero\r\nK1;Eiche;abc;300;1;abc\r\nK1;Eiche;500;nan;1;nan\r\n"
             "K1;Eiche;2000000;300;1;2km\r\nK1;Eiche;500;300;-5;minus\r\nK1;Eiche;500;300;x;x\r\n"
             "K1;Eiche;;300;1;empty\r\nK1;Eiche;0.04;300;1;tiny\r\nK1;Eiche;500;300;99999999999;huge\r\n"
             "K1;Eiche;1000000;0.1;1000000000;limits\r\nK1;Eiche;0;0;x;all\r\n"
             "K1;Eiche;500;300;-2147483649;below\r\n",
         {"ok", "limits"},
         {{3, "Zuslange ist 0"},
          {4, "Zuslange \"abc\" ist keine Zahl"},
          {5, "Zusbreite \"nan\" ist keine Zahl"},
          {6, "Zuslange 2000000 mm (erlaubt: 0.1 \u2026 1000000 mm)"},
          {7, "Stuck -5 (erlaubt: 0 \u2026 1000000000)"},
          {8, "Stuck \"x\" ist keine ganze Zahl"},
          {9, "Zuslange fehlt"},
          {10, "Zuslange 0.04 mm (erlaubt: 0.1 \u2026 1000000 mm)"},
          {11, "Stuck 99999999999 (erlaubt: 0 \u2026 1000000000)"},
          {13, "Zuslange ist 0; Zusbreite ist 0; Stuck \"x\" ist keine ganze Zahl"},
          {14, "Stuck -2147483649 (erlaubt: 0 \u2026 1000000000)"}},
         "",
         ""},
        {"material outside the material list", Head + row + "a\r\nK1;Nussbaum;500;300;1;b\r\n", {"a"},
         {{3, "Plakb \"Nussbaum\" steht nicht in der Materialliste"}}, "MAufkb\r\neiche\r\n", ""},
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

        ASSERT_EQ(run.SkippedRows().size(), c.skipped.size());
        for (std::size_t i = 0; i < c.skipped.size(); ++i) {
            EXPECT_EQ(run.SkippedRows()[i].File, "in.csv");
            EXPECT_EQ(run.SkippedRows()[i].Line, c.skipped[i].line);
            EXPECT_EQ(run.SkippedRows()[i].Reason, c.skipped[i].reason);
        }
        EXPECT_EQ(orderRows(pf), c.imported);
        if (!c.imported.empty()) {
            EXPECT_EQ(run.Auftrage(), std::vector<std::string>{"K1"});
        }
        if (!c.said.empty()) {
            ASSERT_FALSE(ui.texts.empty());
            EXPECT_EQ(ui.texts[0].rfind(c.said, 0), 0u) << ui.texts[0];
        }
    }
}

// A driver's factor scales sizes and counts: a product beyond the value
// range is listed, never wrapped round to a plausible size, and text that
// is no number is listed as read, not scaled to 0.
TEST(ImportRows, FactorsNeitherWrapNorHideText)
{
    ProgramFolder pf;
    SetDecimalSeparator(".");
    writeBytes(pf.driver("t.ueb"), "[Daten]\r\nSeparator=;\r\n[Stuckliste]\r\nAufkb=1\r\nPlakb=2\r\n"
                                   "Zuslange=3:*1000\r\nZusbreite=4\r\nStuck=5:*1000\r\nTeilbez=6\r\n");
    // 1844674407371 * 1000 mm wraps round to 44.8384 mm in 64 bits.
    writeBytes(pf.file("in.csv"), "K1;Eiche;0.5;300;0.002;ok\r\n"
                                  "K1;Eiche;1844674407371;300;1;wrap\r\n"
                                  "K1;Eiche;-922337203685477;300;1;below\r\n"
                                  "K1;Eiche;0.5;300;18446744073709;count\r\n"
                                  "K1;Eiche;0.5;300;x;letters\r\n"
                                  "K1;Eiche;0.5;300;1e20;exponent\r\n"
                                  "K1;Eiche;1e20;300;1;length\r\n");
    RecordingUi ui; // answers Yes: the rows listed are left out
    ui.orders = {pf.order("K1")};
    std::vector<std::string> files{pf.file("in.csv")};
    TImportRun run;
    run.ImportFiles("t.ueb", files, &ui);

    const std::vector<std::pair<int, std::string>> expected{
        {2, "Zuslange 922337203685477 mm (erlaubt: 0.1 \u2026 1000000 mm)"},
        {3, "Zuslange -922337203685477 mm (erlaubt: 0.1 \u2026 1000000 mm)"},
        {4, "Stuck 922337203685477 (erlaubt: 0 \u2026 1000000000)"},
        {5, "Stuck \"x\" ist keine ganze Zahl"},
        {6, "Stuck \"1e20\" ist keine ganze Zahl"},
        {7, "Zuslange \"1e20\" ist keine Zahl"}};
    std::vector<std::pair<int, std::string>> skipped;
    for (const TSkippedRow& r : run.SkippedRows())
        skipped.emplace_back(r.Line, r.Reason);
    EXPECT_EQ(skipped, expected);
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, pf.order("K1.S01"), nullptr));
    ASSERT_EQ(doc.Ord.Elemente.size(), 1u);
    EXPECT_EQ(doc.Ord.Elemente[0]->Teilbez.str(), "ok");
    EXPECT_EQ(doc.Ord.Elemente[0]->Zuslange, Currency::fromInt(500));
    EXPECT_EQ(doc.Ord.Elemente[0]->stuck, 2);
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

// The rows not taken are named before anything is written; "No" writes
// nothing at all.
TEST(ImportRows, SkippedRowsAreConfirmedBeforeWriting)
{
    ProgramFolder pf;
    writeBytes(pf.driver("t.ueb"), "[Daten]\r\nSeparator=;\r\nHeader=1\r\n");
    std::string input = Head + "\r\n";
    for (int i = 0; i < 5; ++i)
        input += "K1;Eiche;0;300;1;leer\r\n";
    writeBytes(pf.file("in.csv"), input + "K1;Eiche;500;300;1;gut\r\n");

    for (const int answer : {IdNo, IdYes}) {
        RecordingUi ui;
        ui.answers = {answer};
        ui.orders = {pf.order("K1")};
        std::vector<std::string> files{pf.file("in.csv")};
        TImportRun run;
        run.ImportFiles("t.ueb", files, &ui);
        ASSERT_FALSE(ui.texts.empty());
        EXPECT_EQ(ui.texts[0], "Diese Zeilen werden nicht übernommen:\n"
                               "in.csv, Zeile 2: Zuslange ist 0\n"
                               "in.csv, Zeile 3: Zuslange ist 0\n"
                               "in.csv, Zeile 4: Zuslange ist 0\n"
                               "(+2 weitere, siehe die Liste im Importfenster)\n"
                               "Die übrigen Zeilen importieren?");
        if (answer == IdNo) {
            EXPECT_EQ(ui.texts.size(), 1u);
            EXPECT_TRUE(pf.names(Materiallistenpfad).empty());
            EXPECT_TRUE(pf.names(Stucklistenpfad).empty());
        } else {
            EXPECT_EQ(pf.names(Materiallistenpfad), std::vector<std::string>{"Eiche.vmf"});
            EXPECT_EQ(orderRows(pf), std::vector<std::string>{"gut"});
        }
    }
}
