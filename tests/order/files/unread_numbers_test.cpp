// Numbers beyond 32 bits in an order's files: where the order reads such a
// number as another value (an integer field as 0), a save asks before it
// writes what was read, for as long as the order still holds that value;
// a changed value, or a row deleted, lifts the question. A value the order
// keeps whole (a length in tenths) is written back as the file held it.
#include "order/files/OrderFiles.h"

#include "TestSupport.h"

#include "common/Defaults.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "platform/PathUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

using namespace velto;
using namespace velto::test;

namespace {

// The golden order with field Field (from 1) of the first line of File that
// starts with Prefix set to Value.
void Change(const TempFolder& t, const std::string& File, const std::string& Prefix, std::size_t Field,
            const std::string& Value)
{
    std::string bytes = readBytes(t.file(File));
    const std::size_t at = bytes.rfind(Prefix, 0) == 0 ? 0 : bytes.find("\n" + Prefix) + 1;
    ASSERT_EQ(bytes.compare(at, Prefix.size(), Prefix), 0) << File << " " << Prefix;
    // Walk to the field: blanks outside quotes separate.
    bool quoted = false;
    std::size_t field = 1, i = at;
    for (; i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n' && field < Field; ++i) {
        if (bytes[i] == '"')
            quoted = !quoted;
        if (bytes[i] == ' ' && !quoted)
            ++field;
    }
    ASSERT_EQ(field, Field) << File << " " << Prefix;
    std::size_t end = i;
    while (end < bytes.size() && bytes[end] != ' ' && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    bytes.replace(i, end - i, Value);
    writeBytes(t.file(File), bytes);
}

std::map<std::string, std::string> Snapshot(const TempFolder& t)
{
    std::map<std::string, std::string> out;
    for (const std::string& n : t.names())
        out[n] = readBytes(t.file(n));
    return out;
}

TSTKL& Row(TOrderDoc& Doc, int Nr)
{
    for (auto& r : Doc.Ord.Elemente)
        if (r->Nr == Nr)
            return *r;
    throw std::runtime_error("no row");
}

void DeleteRow(TOrderDoc& Doc, int Nr)
{
    auto& rows = Doc.Ord.Elemente;
    rows.erase(std::find_if(rows.begin(), rows.end(), [Nr](const auto& r) { return r->Nr == Nr; }));
}

// The texts of the German language file.
class UnreadNumbers : public ::testing::Test {
protected:
    const LanguageFileScope german_{std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/Deutsch.txt"};
};

const std::string Beyond = "3000000000";
const std::string Beyond64 = "99999999999999999999";

} // namespace

// Every kind of line: a number beyond 32 bits in a field that reads it as
// another value makes the save ask (No writes nothing, Yes writes what was
// read and asks no more); one in a field that keeps it, or in a field that
// holds no value (a constant, an id), is written without a question.
TEST_F(UnreadNumbers, EachKindOfLineAsksOnlyForValuesReadOtherwise)
{
    struct Case {
        const char* why;
        const char* file;
        const char* prefix;
        std::size_t field;
        const std::string& value;
        bool asks;
    };
    const Case cases[] = {
        // The settings of the last file read are the order's.
        {"boards in a stack (settings)", "Kunde1.S02", "2 1 5 5", 1, Beyond, true},
        {"boards in a stack in a file read before another", "Kunde1.S01", "2 1 5 5", 1, Beyond, false},
        {"offcut length (settings, tenths)", "Kunde1.S02", "2 1 5 5", 9, Beyond, false},
        {"fixed value (second settings line)", "Kunde1.S02", "2 1 2 1", 3, Beyond, true},
        {"constant of the second settings line", "Kunde1.S02", "2 1 2 1", 2, Beyond, false},
        {"thickness beyond 64 bits", "Kunde1.S01", "\"Zuta", 4, Beyond64, true},
        {"thickness beyond 32 bits (tenths)", "Kunde1.S01", "\"Zuta", 4, Beyond, false},
        {"constant of the header", "Kunde1.S01", "\"Zuta", 6, Beyond, false},
        {"row quantity", "Kunde1.S01", "E 10", 5, Beyond, true},
        {"row counter", "Kunde1.S01", "E 10", 22, Beyond, true},
        {"row length (tenths)", "Kunde1.S01", "E 10", 6, Beyond, false},
        {"row length beyond 64 bits", "Kunde1.S01", "E 10", 6, Beyond64, true},
        {"block count", "Kunde1.S01", "B 1 0", 6, Beyond, true},
        {"block member length beyond 64 bits", "Kunde1.S01", "B 1 10", 4, Beyond64, true},
        {"groove count", "Kunde1.N01", "10 2 0 0 1", 11, Beyond, true},
        {"groove value (tenths)", "Kunde1.N01", "10 2 0 0 1", 12, Beyond, false},
        {"constant of a groove", "Kunde1.N01", "10 2 0 0 1", 3, Beyond, false},
        {"window size beyond 64 bits", "Kunde1.F01", "11 1 0 1", 6, Beyond64, true},
        {"window slot", "Kunde1.F01", "11 1 0 1", 4, Beyond, false},
        {"mitre angle (extra data)", "Kunde1.Z01", "E 10 G", 8, Beyond, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempFolder t;
        copyFixtures(t, "golden");
        Change(t, c.file, c.prefix, c.field, c.value);
        const auto before = Snapshot(t);
        TOrderDoc doc;
        RecordingUi ui;
        ASSERT_TRUE(OpenOrderFiles(doc, t.file("Kunde1.S01"), &ui));
        // Opening tells the order file read (with its companions); the
        // question below names the file that holds the line.
        ASSERT_EQ(ui.texts.size(), 1u);
        const std::string read = std::string(c.file).replace(7, 1, "S");
        EXPECT_EQ(ui.texts[0].rfind(read + " " + LangText("Auftr", "ZahlZuGross") + "\r", 0), 0u);
        ui.texts.clear();

        ui.answers = {IdNo};
        const bool saved = SaveOrderFile(doc, t.file("Kunde1.S01"), &ui);
        EXPECT_EQ(saved, !c.asks);
        EXPECT_EQ(doc.SaveDeclined, c.asks);
        if (!c.asks) {
            EXPECT_TRUE(ui.texts.empty());
            // A value the order keeps is written back as the file held it.
            if (std::strstr(c.why, "tenths")) {
                EXPECT_NE(readBytes(t.file(c.file)).find(" " + c.value), std::string::npos);
            }
            continue;
        }
        ASSERT_EQ(ui.texts.size(), 1u);
        const std::string& q = ui.texts[0];
        EXPECT_EQ(q.rfind(std::string(c.file) + " " + LangText("Auftr", "ZahlZuGrossSpeichern") + "\r", 0), 0u) << q;
        EXPECT_NE(q.find(c.value), std::string::npos) << q;
        EXPECT_EQ(Snapshot(t), before);

        // Yes writes what was read; the files then hold it, and the next
        // save asks nothing.
        ui.texts.clear();
        ui.answers = {IdYes};
        EXPECT_TRUE(SaveOrderFile(doc, t.file("Kunde1.S01"), &ui));
        EXPECT_EQ(ui.texts.size(), 1u);
        EXPECT_EQ(readBytes(t.file(c.file)).find(c.value), std::string::npos);
        EXPECT_TRUE(SaveOrderFile(doc, t.file("Kunde1.S01"), &ui));
        EXPECT_EQ(ui.texts.size(), 1u);
    }
}

// What lifts the question: the value changed, or the row that holds it
// deleted, also when a new row takes its id. A copy of the row still holds
// the value as read.
TEST_F(UnreadNumbers, AChangedValueOrADeletedRowLiftsTheQuestion)
{
    struct Case {
        const char* why;
        const char* file;
        const char* prefix;
        std::size_t field;
        void (*edit)(TOrderDoc&);
        bool asks;
    };
    const Case cases[] = {
        {"quantity corrected", "Kunde1.S01", "E 10", 5, [](TOrderDoc& d) { Row(d, 10).stuck = 6; }, false},
        {"quantity set to 0 by the reader kept", "Kunde1.S01", "E 10", 5, [](TOrderDoc& d) { Row(d, 10).Teilbez = "x"; },
         true},
        {"row deleted", "Kunde1.S01", "E 11", 5,
         [](TOrderDoc& d) { DeleteRow(d, 11); }, false},
        {"row deleted, a new row with its id and quantity 0", "Kunde1.S01", "E 11", 5,
         [](TOrderDoc& d) {
             DeleteRow(d, 11);
             auto r = std::make_unique<TSTKL>();
             InitSTKL(*r);
             r->Nr = 11;
             r->Plakb = "Eiche 19";
             r->stuck = 0;
             d.Ord.Elemente.push_back(std::move(r));
         },
         false},
        {"a copy of the row kept, the row corrected", "Kunde1.S01", "E 11", 5,
         [](TOrderDoc& d) {
             auto copy = std::make_unique<TSTKL>(Row(d, 11));
             copy->Nr = 13;
             Row(d, 11).stuck = 3;
             d.Ord.Elemente.push_back(std::move(copy));
         },
         true},
        {"setting changed", "Kunde1.S02", "2 1 5 5", 1, [](TOrderDoc& d) { d.Ord.Param.Plattenstapel = 4; }, false},
        {"groove deleted", "Kunde1.N01", "10 2 0 0 1", 11,
         [](TOrderDoc& d) { Row(d, 10).Nuten.erase(Row(d, 10).Nuten.begin()); }, false},
        {"the other groove deleted", "Kunde1.N01", "10 2 0 0 1", 11,
         [](TOrderDoc& d) { Row(d, 10).Nuten.pop_back(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempFolder t;
        copyFixtures(t, "golden");
        Change(t, c.file, c.prefix, c.field, Beyond);
        TOrderDoc doc;
        ASSERT_TRUE(OpenOrderFiles(doc, t.file("Kunde1.S01"), nullptr));
        c.edit(doc);
        // Saved as another order, as the acceptance of a corrected order
        // asks: no question, and the new files hold the corrected value.
        RecordingUi ui;
        ui.answers = {IdNo};
        EXPECT_EQ(SaveOrderFile(doc, t.file("Kopie.S01"), &ui), !c.asks);
        EXPECT_EQ(ui.texts.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(fileExists(t.file("Kopie.S01")), !c.asks);
    }

    // The corrected quantity is what the new order's file holds.
    TempFolder t;
    copyFixtures(t, "golden");
    Change(t, "Kunde1.S01", "E 10", 5, Beyond);
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, t.file("Kunde1.S01"), nullptr));
    Row(doc, 10).stuck = 6;
    ASSERT_TRUE(SaveOrderFile(doc, t.file("Kopie.S01"), nullptr));
    EXPECT_NE(readBytes(t.file("Kopie.S01")).find("E 10 100 \"Pos 1\" 6 8000"), std::string::npos);
}
