// The layout files the program ships: their header draws as laid out, and
// every table fits on the paper.
#include "PrintFixture.h"

#include "common/LineReader.h"
#include "common/Units.h"
#include "print/PrintPage.h"

#include <QFile>

using namespace velto;
using namespace velto::testing;

namespace {

// Works on copies of the shipped print definitions, header, printer definitions and German
// language file, fresh for each test.
class ShippedLayout : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        for (const char* f : {"Daten/PrintDef.txt", "Daten/PrintKopf.txt", "Daten/PrinterDef.txt",
                              "SPRACHEN/Deutsch.txt"}) {
            // QFile::copy does not overwrite an existing file, so any older copy is removed first.
            QFile::remove(QString::fromStdString(folder_ + f));
            ASSERT_TRUE(QFile::copy(QString(VELTO_SOURCE_DIR "/data/") + f, QString::fromStdString(folder_ + f))) << f;
        }
        ReloadLanguageFile();
    }
};

} // namespace

TEST_F(ShippedLayout, HeaderOfACuttingPlan)
{
    TPrintPreview preview;
    // The paper here does not follow the printer.
    preview.UsePrinterOptions = false;
    // Report calls draw into the global preview, so it is pointed at the local one and cleared
    // again at the end.
    ActivePreview = &preview;
    TPageCursor cur;
    ASSERT_TRUE(BeginReport(cur, "SPLAN", " 1 Auftrag"));
    const TPreviewPage& p = preview.Page(0);
    EXPECT_TRUE(FindText(p, "VELTO-PLAN"));
    EXPECT_TRUE(FindText(p, "-1-"));
    const TPageOp* title = FindText(p, "Schnittplan 1 Auftrag");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Box.top(), 3800);
    EXPECT_TRUE(title->Font.bold());
    EXPECT_EQ(title->Font.family(), QString("Liberation Sans"));
    // Header line rule, rule under the free texts, rule under the title.
    EXPECT_EQ(Ops(p, TPageOp::opLine).size(), 3u);
    ActivePreview = nullptr;
}

TEST_F(ShippedLayout, EveryTableFitsTheLeftMarginAndA4)
{
    struct Table {
        const char* Section;
        const char* Prefix;
        int Last;
    };
    const Table tables[] = {{"STD", "STD", 12},     {"STD", "STDH", 12},   {"STD", "F", 8},
                            {"STD", "FH", 8},       {"STKL", "STKL", 30},  {"STKL", "STKLH", 30},
                            {"SPLAN", "SPLANP", 5}, {"SPLAN", "SPLANPH", 5}, {"SPLAN", "SPLAN", 14},
                            {"SPLAN", "SPLANH", 14}, {"SPLNX", "SPLAN", 14}, {"SPLNX", "SPLANH", 14},
                            {"MVL", "MVL", 12},     {"MVL", "MVLH", 12},   {"ERR", "ERR", 4},
                            {"ERR", "ERRH", 4}};
    for (const Table& t : tables) {
        SCOPED_TRACE(std::string(t.Section) + " " + t.Prefix);
        const std::vector<TColumnKey> line = LineColumns(ReadColumnKeys(t.Section, t.Prefix, 1, t.Last), 1);
        // At least two columns are needed, so an empty or one-column read fails.
        EXPECT_GT(line.size(), 1u);
        int right = 10; // left margin of DEF
        for (const TColumnKey& key : line)
            right += GetLabelInt(1, 0, key.Value) + GetLabelInt(2, 0, key.Value);
        EXPECT_LE(right, 205);
    }
}

TEST_F(ShippedLayout, EveryColumnHeadFitsItsCellInBothLanguages)
{
    // A head wider than its cell would be cut short on paper.
    QFile::copy(QString(VELTO_SOURCE_DIR "/data/SPRACHEN/English.txt"),
                QString::fromStdString(folder_ + "SPRACHEN/English.txt"));
    TPrintPreview preview;
    TPageCanvas& canvas = preview.Canvas();
    const struct {
        const char* Section;
        const char* Prefix;
    } tables[] = {{"STD", "STD"},     {"STD", "F"},      {"STKL", "STKL"}, {"SPLAN", "SPLANP"},
                  {"SPLAN", "SPLAN"}, {"SPLNX", "SPLAN"}, {"MVL", "MVL"},   {"ERR", "ERR"}};
    const LanguageFileScope before;
    for (const char* language : {"Deutsch.txt", "English.txt"}) {
        SprachDatei = folder_ + "SPRACHEN/" + language;
        ReloadLanguageFile();
        for (const auto& t : tables)
            for (const TColumnKey& key : ReadColumnKeys(t.Section, std::string(t.Prefix) + "H", 1, 30)) {
                const std::string& v = key.Value;
                const std::string text =
                    LangText("Konfig", t.Prefix + std::to_string(GetLabelInt(9, key.Number, v)));
                canvas.SetFontName(GetLabelValue(5, v));
                canvas.SetFontSize(GetLabelInt(6, 10, v));
                canvas.SetFontStyle(TextToFontStyle(GetLabelValue(7, v)));
                // The room is the cell width (value 2, default 10 mm) in units, less 10 units when
                // value 8 is non-zero. For example, a 20 mm cell with value 8 set leaves
                // MmToUnits(20) − 10.
                const int room = MmToUnits(GetLabelInt(2, 10, v)) - (GetLabelInt(8, 0, v) == 0 ? 0 : 10);
                EXPECT_LE(canvas.TextWidth(text), room)
                    << language << " [" << t.Section << "] " << t.Prefix << "H" << key.Number << " \"" << text << "\"";
            }
    }
}
