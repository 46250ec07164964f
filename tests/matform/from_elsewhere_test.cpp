// Material and order files written by another program or by hand, with
// numbers beyond what the program's fields hold and settings beyond what
// the material window edits: such a file is said so on opening, and no save
// writes it changed.
#include "MatFixture.h"
#include "tests/support/MatWindowProbe.h"

#include "common/LineReader.h"
#include "common/ShortString.h"
#include "controls/MmInch.h"
#include "controls/ZEQRadioButton.h"
#include "materials/MaterialFile.h"
#include "order/files/OrderFiles.h"
#include "order/files/OrderUi.h"
#include "platform/PathUtil.h"

#include <QLineEdit>

using namespace velto;
using namespace velto::testing;
using Probe = TMatWindowProbe;

namespace {

struct MessageLog : TOrderUi {
    std::vector<std::string> texts;
    int MessageBox(const std::string& Text, const std::string&, int) override
    {
        texts.push_back(Text);
        return IdOk;
    }
};

} // namespace

TEST(LineNumbers, FromElsewhereNumbersBeyond32BitsAreFound)
{
    struct Case {
        const char* line;
        bool beyond;
    };
    const Case cases[] = {
        {"R7 8000 3000 4294967296 0 1", true},
        {"M9999999999999999999 20700 50", true},
        {"F3 \"Leiste\" 5000 1000 2147483648 0 1 0", true},
        {"F3 \"Leiste\" 5000 1000 2147483647 0 1 0", false},
        {"B-2147483649 10 10 10", true},
        {"B-2147483648 10 10 10", false},
        {"M000000000002147483647 1", false},           // leading zeros
        {"M28000.123456789012345 20700", false},       // decimals are no number of their own
        {"M28000,99999999999 20700", false},
        {"M1 2 3 \"99999999999999999999\"", false},   // inside quotes
        {"1 \"unclosed 99999999999999", false},
        {"G12 99999999999", true},
        {"O1000 15 -20 1250 20 10", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoldsNumberBeyond32Bits(c.line), c.beyond) << c.line;
}

// Numbers a field cannot hold: the file is said so on opening, with its
// first such line, and neither Save nor Save as writes it; numbers within
// 32 bits, or inside a designation, are read and saved as they are.
TEST_F(MatTest, FromElsewhereMaterialNumbersBeyond32BitsAreReportedAndNeverSaved)
{
    struct Case {
        const char* why;
        int index; // the line replaced, -1 to append
        const char* line;
        bool beyond;
    };
    const Case cases[] = {
        {"remnant count beyond 32 bits", -1, "R7 8000 3000 4294967296 0 1", true},
        {"priority beyond 32 bits", 14, "M28000 20700 50 4294967296 100 100 150 150 0 0 \"Platte\"", true},
        {"filler maximum count beyond 32 bits", 17, "F3 \"Leiste\" 5000 1000 99999999999 0 1 0", true},
        {"length beyond 64 bits", 14, "M9999999999999999999 20700 50 0 100 100 150 150 0 0 \"Platte\"", true},
        {"length beyond 32 bits", 14, "M4294967296 20700 50 0 100 100 150 150 0 0 \"Platte\"", true},
        {"negative trim beyond 32 bits", 13, "B-2147483649 10 10 10", true},
        {"largest 32-bit filler count", 17, "F3 \"Leiste\" 5000 1000 2147483647 0 1 0", false},
        {"long number inside a designation", 14, "M28000 20700 50 0 100 100 150 150 0 0 \"123456789012345\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> lines = FixtureLines();
        if (c.index < 0)
            lines.push_back(c.line);
        else
            lines[static_cast<std::size_t>(c.index)] = c.line;
        const std::string path = MatFile("Fremd.vmf");
        const std::string original = Lines(lines);
        WriteAll(path, original);
        messages_.clear();
        TFormMat* w = Open(path);
        const std::string said = "Fremd.vmf " + LangText("Mat", "ZahlZuGross") + "\r" + cutToChars(c.line, 80);
        EXPECT_EQ(w->Overflowed(), c.beyond);
        EXPECT_EQ(messages_, c.beyond ? std::vector<std::string>{said} : std::vector<std::string>{});
        // A change that a save would take along.
        Probe::INfo(w, 2)->setText(QStringLiteral("geändert"));
        w->ReadBackSettings();
        int h = w->GetFileHandle();
        EXPECT_EQ(w->WriteMaterialFile(std::string(), h), !c.beyond);
        if (c.beyond) {
            EXPECT_EQ(messages_.back(), said);
            EXPECT_EQ(ReadAll(path), original);
            h = -1;
            EXPECT_FALSE(w->WriteMaterialFile(MatFile("Kopie.vmf"), h));
            EXPECT_FALSE(fileExists(MatFile("Kopie.vmf")));
        } else {
            lines[3] = "2 \"ge\xE4ndert\"";
            EXPECT_EQ(ReadAll(path), Lines(lines));
        }
        delete w;
        ::unlink(path.c_str());
    }
}

// Settings beyond the ranges of the material window's number edits show held
// to the range; opening says which, with their real values, and a save keeps
// the real values while the operator does not enter new ones.
TEST_F(MatTest, FromElsewhereMaterialValuesBeyondTheWindowAreSaidAndKept)
{
    for (const bool inch : {false, true}) {
        SCOPED_TRACE(inch ? "inch" : "mm");
        if (inch)
            InchMode();
        std::vector<std::string> lines = FixtureLines();
        lines[0] = "O1000 9999 -20 15075 12000 -12000";
        const std::string path = MatFile("Weit.vmf");
        WriteAll(path, Lines(lines));
        messages_.clear();
        TFormMat* w = Open(path);
        EXPECT_FALSE(w->Overflowed());
        EXPECT_EQ(Probe::Plattenpreism(w)->Value(), 99.9);
        EXPECT_EQ(Probe::MmInch2(w)->Value(), 999);
        EXPECT_EQ(Probe::MmInch3(w)->Value(), -999);
        ASSERT_EQ(messages_.size(), 1u);
        const std::string& said = messages_[0];
        EXPECT_EQ(said.rfind("Weit.vmf " + LangText("Mat", "WerteAusserhalb"), 0), 0u) << said;
        const std::string unit = " " + MassText;
        for (const std::string& value : {(inch ? std::string("39.366") : std::string("999.9")) + unit,
                                         std::string("150.75"), (inch ? std::string("47.244") : std::string("1200.0")) + unit,
                                         (inch ? std::string("-47.244") : std::string("-1200.0")) + unit})
            EXPECT_NE(said.find(": " + value), std::string::npos) << value << " in " << said;
        EXPECT_EQ(said.find("-2.0"), std::string::npos); // the gap correction is within its range

        // Other settings changed and saved; the values beyond stay.
        QTest::mouseClick(Probe::Drehbarkeitnein(w), Qt::LeftButton);
        QApplication::processEvents();
        int h = w->GetFileHandle();
        ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
        lines[1] = "P0";
        EXPECT_EQ(ReadAll(path), Lines(lines));
        delete w;
        Masseinheit = 0;
        MassDezimal = 1;
        MassText = "mm";
    }
}

// An order file with a count or a length beyond 32 bits: opening says so
// with the first such line and the order reads. A save that would write 0
// for a count read as 0 asks first, and writes nothing unless told Yes; a
// length the order keeps whole is written back as the file held it.
TEST_F(MatTest, FromElsewhereOrderNumbersBeyond32BitsAreReportedAndNotSavedAs0)
{
    const std::string fixture = test::readBytes(std::string(VELTO_SOURCE_DIR) + "/tests/run/fixtures/order/Run1.S01");
    const std::string companion = test::readBytes(std::string(VELTO_SOURCE_DIR) + "/tests/run/fixtures/order/Run1.N01");
    struct Case {
        const char* why;
        const char* file; // "S01" or "N01"
        const char* from;
        const char* to;
        bool beyond;
        bool asks; // the value reads as 0
    };
    const Case cases[] = {
        {"row count beyond 32 bits", "S01", "\"Pos 1\" 4 8000", "\"Pos 1\" 2147483648 8000", true, true},
        {"row length beyond 64 bits", "S01", "\"Pos 1\" 4 8000", "\"Pos 1\" 4 99999999999999999999", true, true},
        {"settings length beyond 32 bits", "S01", "5000 250 300 28000", "5000 250 300 4294967296", true, false},
        {"groove length beyond 32 bits", "N01", "", "", true, false},
        {"largest 32-bit count", "S01", "\"Pos 1\" 4 8000", "\"Pos 1\" 2147483647 8000", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string order = fixture, grooves = companion;
        std::string& changed = std::string(c.file) == "S01" ? order : grooves;
        if (std::string(c.file) == "N01") {
            // The last number of the first groove line.
            const std::size_t end = grooves.find("\r\n");
            const std::size_t last = grooves.rfind(' ', end);
            grooves.replace(last + 1, end - last - 1, "3000000000");
        } else {
            const std::size_t at = changed.find(c.from);
            ASSERT_NE(at, std::string::npos);
            changed.replace(at, std::strlen(c.from), c.to);
        }
        const std::string folder = Stucklistenpfad;
        WriteAll(folder + "Fremd.S01", order);
        WriteAll(folder + "Fremd.N01", grooves);
        MessageLog ui;
        {
            TOrderDoc doc;
            ASSERT_TRUE(OpenOrderFiles(doc, folder + "Fremd.S01", &ui));
            ASSERT_FALSE(doc.Ord.Elemente.empty());
            EXPECT_EQ(!doc.NumberBeyondRange.empty(), c.beyond);
            ASSERT_EQ(ui.texts.size(), c.beyond ? 1u : 0u);
            if (c.beyond) {
                EXPECT_EQ(ui.texts[0].rfind("Fremd.S01 " + LangText("Auftr", "ZahlZuGross") + "\r", 0), 0u)
                    << ui.texts[0];
                EXPECT_TRUE(HoldsNumberBeyond32Bits(ui.texts[0].substr(ui.texts[0].find('\r') + 1)));
            }
            doc.Ord.Elemente[0]->Teilbez = "geändert";
            EXPECT_EQ(SaveOrderFile(doc, doc.OrderFileName, &ui), !c.asks);
            if (c.asks) {
                EXPECT_FALSE(SaveOrderFile(doc, folder + "Kopie.S01", &ui));
                EXPECT_EQ(ReadAll(folder + "Fremd.S01"), order);
                EXPECT_EQ(ReadAll(folder + "Fremd.N01"), grooves);
                EXPECT_FALSE(fileExists(folder + "Kopie.S01"));
                EXPECT_EQ(ui.texts.size(), 3u);
            } else if (c.beyond) {
                EXPECT_NE(ReadAll(folder + (c.file == std::string("S01") ? "Fremd.S01" : "Fremd.N01"))
                              .find(c.file == std::string("S01") ? "4294967296" : "3000000000"),
                          std::string::npos);
            } else {
                EXPECT_NE(ReadAll(folder + "Fremd.S01").find("\"Pos 1\" 2147483647 8000"), std::string::npos);
            }
        }
        for (const char* f : {"Fremd.S01", "Fremd.N01", "Kopie.S01", "Kopie.N01", "Kopie.Z01"})
            ::unlink((folder + f).c_str());
    }
}
