#include "order/files/OrderMaterials.h"

#include "TestSupport.h"
#include "tests/support/MaterialLists.h"

#include "materials/MaterialFile.h"
#include "common/Defaults.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "platform/FileRegistry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velto;
using namespace velto::test;

namespace {

Currency mm(double v) { return Currency::fromDouble(v); }

struct MaterialFolder {
    TempFolder t;
    std::string old = Materiallistenpfad;
    TSTD oldSTD = DefSTD;
    TMatParam oldParam = DefMatParam;
    MaterialFolder() { Materiallistenpfad = t.path(); }
    ~MaterialFolder()
    {
        Materiallistenpfad = old;
        DefSTD = oldSTD;
        DefMatParam = oldParam;
    }
};

const char* const BookingFile = "O1000 5 -3 1250 10 10\r\nP1\r\n1 \"\"\r\n2 \"\"\r\n3 \"\"\r\n4 \"\"\r\n5 \"\"\r\n"
                                "6 \"\"\r\n7 \"\"\r\n8 \"\"\r\n9 \"\"\r\nA \"\"\r\n"
                                "Q0 0 0 -30 0 0 \"21100000000000000001\" 0 0\r\nB0 0 0 0\r\n"
                                "M50000 20700 100 0 0 0 0 0 1 0 \"2070\"\r\n"
                                "M30000 20700 100 0 0 0 0 0 0 0 \"2070\"\r\n"
                                "F7 \"Leiste\" 4000 300 10 8 1 0\r\n";

std::unique_ptr<TMOrd> bookingRecord()
{
    auto m = std::make_unique<TMOrd>();
    m->Material = "Eiche";
    TBenutztePlatte a;
    a.Anzahl = 2;
    TBenutztePlatte b;
    b.Anzahl = 3;
    m->BenutztePlatten = {a, b};
    TFullteilEintrag f;
    f.Nr = 7;
    f.Lange = mm(400);
    f.Breite = mm(30);
    f.Anzahl = 5;
    m->Fullteilliste = {f};
    return m;
}

// Eiche.vmf with BookingFile's lines, and an order with an open booking of
// Eiche and the record it books.
struct BookingFolder : MaterialFolder {
    TOrdDat ord;
    BookingFolder()
    {
        writeBytes(t.file("Eiche.vmf"), BookingFile);
        ord.Param.aussenlange = mm(1000);
        ord.Materialien.push_back(bookingRecord());
        TBuchung b;
        b.Material = "Eiche";
        ord.Buchungen.push_back(b);
    }
};

} // namespace

TEST(OrderMaterials, NewMaterialFileFromDefaults)
{
    MaterialFolder f;
    DefSTD.Lange = mm(2800);
    DefSTD.Breite = mm(2070);
    DefSTD.Stuck = mm(5);
    DefSTD.Blinks = mm(10);
    DefSTD.Bezeichnung = "0";
    DefSTD.STDverwenden = true;
    DefMatParam = TMatParam();
    DefMatParam.Anschnitt = -1;
    DefMatParam.Optimierungsstufe = -1;
    DefMatParam.Beschickung = -1;
    DefMatParam.RestLange = mm(500);
    DefMatParam.Info[9] = "neun";

    TOrdDat ord;
    auto m = std::make_unique<TMOrd>();
    m->Material = "Oak 19";
    ord.Materialien.push_back(std::move(m));
    RecordingUi ui;
    ui.answers = {IdYes};
    CreateMissingMaterialFiles(ord, &ui);
    ASSERT_EQ(ui.texts.size(), 1u);
    const std::string bytes = readBytes(f.t.file("Oak 19.vmf"));
    EXPECT_EQ(bytes, "O1000 0 0 0 0 0\r\nP0\r\n1 \"\"\r\n2 \"\"\r\n3 \"\"\r\n4 \"\"\r\n5 \"\"\r\n6 \"\"\r\n7 \"\"\r\n"
                     "8 \"\"\r\n9 \"neun\"\r\nA \"\"\r\n"
                     "Q5000 0 0 0 0 0 \"20100000000000000000\" 0 0\r\nB0 0 0 0\r\n"
                     "M28000 20700 50 0 100 0 0 0 0 0 \"0\"\r\n");
    EXPECT_EQ(DefMatParam.Anschnitt, 2); // substituted in the defaults themselves

    // A file that exists is never replaced, and no question is asked for it.
    writeBytes(f.t.file("Oak 19.vmf"), "mine");
    ui.texts.clear();
    CreateMissingMaterialFiles(ord, &ui);
    EXPECT_TRUE(ui.texts.empty());
    EXPECT_FALSE(WriteNewMaterialFile(ord, "Oak 19", 0, &ui));
    EXPECT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(readBytes(f.t.file("Oak 19.vmf")), "mine");

    // A name that would leave the folder is refused.
    EXPECT_FALSE(WriteNewMaterialFile(ord, "../evil", 0, &ui));
}

TEST(OrderMaterials, NoPointsTheMaterialAtAnotherFile)
{
    MaterialFolder f;
    writeBytes(f.t.file("Buche.vmf"), "O1000\r\n");
    TOrdDat ord;
    auto m = std::make_unique<TMOrd>();
    m->Material = "Bueche";
    ord.Materialien.push_back(std::move(m));
    // A second record of the material in other letters is the same one.
    auto typed = std::make_unique<TMOrd>();
    typed->Material = "BUECHE";
    ord.Materialien.push_back(std::move(typed));
    for (const char* material : {"Bueche", "bueche"}) {
        auto r = std::make_unique<TSTKL>();
        r->Plakb = material;
        ord.Elemente.push_back(std::move(r));
    }
    RecordingUi ui;
    ui.answers = {IdNo};
    ui.chosenFile = f.t.file("buche.VMF");
    CreateMissingMaterialFiles(ord, &ui);
    ASSERT_EQ(ord.Materialien.size(), 1u);
    EXPECT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(ord.Materialien[0]->Material.str(), "Buche");
    EXPECT_EQ(ord.Elemente[0]->Plakb.str(), "Buche");
    EXPECT_EQ(ord.Elemente[1]->Plakb.str(), "Buche");
}

TEST(OrderMaterials, BookingUsedBoardsAndFillerParts)
{
    BookingFolder f;
    TOrdDat& ord = f.ord;
    EXPECT_EQ(FillBookingList(ord), std::vector<std::string>{"Eiche"});

    RecordingUi ui;
    ASSERT_EQ(BookMaterials(ord, {"Eiche"}, true, true, &ui), 1);
    EXPECT_TRUE(ui.texts.empty());
    EXPECT_TRUE(ord.Buchungen[0].Gebucht);
    EXPECT_TRUE(FillBookingList(ord).empty());
    TMatDat m;
    ASSERT_TRUE(ReadMaterialFile(f.t.file("Eiche.vmf"), m));
    EXPECT_EQ(m.Platten[0].Lange, mm(5000)); // not used: untouched
    EXPECT_EQ(m.Platten[1].Lange.raw, 0);    // 3000 - 2000 - 3000, not below 0
    EXPECT_EQ(m.Fullteile[0].IstStuckzahl, 10); // 8 + 5 exceeds 10
    EXPECT_EQ(m.Param.Materialstarke, mm(0.5));  // the O line keeps all five values
    EXPECT_EQ(m.Param.ToleranzQuer, mm(1));

    // Booking the same material again: a message, and the file stays as it is.
    const std::string after = readBytes(f.t.file("Eiche.vmf"));
    EXPECT_EQ(BookMaterials(ord, {"Eiche"}, true, true, &ui), 0);
    EXPECT_EQ(ui.texts.size(), 1u);
    EXPECT_NE(ui.texts[0].find("Eiche"), std::string::npos);
    EXPECT_EQ(readBytes(f.t.file("Eiche.vmf")), after);
}

TEST(OrderMaterials, BookingLeavesFilesHeldElsewhereUnchanged)
{
    BookingFolder f;
    TOrdDat& ord = f.ord;
    RecordingUi ui;

    // A material window holds the file.
    const int window = 0;
    ASSERT_TRUE(FileRegistry::instance().acquire(f.t.file("Eiche.vmf"), &window, FileShare::DenyWrite));
    EXPECT_EQ(BookMaterials(ord, {"Eiche"}, true, true, &ui), 0);
    FileRegistry::instance().release(f.t.file("Eiche.vmf"), &window);
    EXPECT_EQ(ui.texts.size(), 1u);
    EXPECT_FALSE(ord.Buchungen[0].Gebucht);
    EXPECT_EQ(readBytes(f.t.file("Eiche.vmf")), BookingFile);

    // Another program holds its lock.
    const int fd = ::open(f.t.file("Eiche.vmf").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(BookMaterials(ord, {"Eiche"}, true, true, &ui), 0);
    ::close(fd);
    EXPECT_FALSE(ord.Buchungen[0].Gebucht);
    EXPECT_EQ(readBytes(f.t.file("Eiche.vmf")), BookingFile);

    // A missing file and a material without a record book nothing.
    EXPECT_EQ(BookMaterials(ord, {"Fehlt"}, true, true, &ui), 0);
    EXPECT_EQ(ui.texts.size(), 3u);

    // A file with more boards than a rewrite keeps is refused.
    std::string big = BookingFile;
    for (int i = 0; i < 50; ++i)
        big += "M1000 1000 10 0 0 0 0 0 0 0 \"x\"\r\n";
    writeBytes(f.t.file("Eiche.vmf"), big);
    EXPECT_EQ(BookMaterials(ord, {"Eiche"}, true, true, &ui), 0);
    EXPECT_EQ(readBytes(f.t.file("Eiche.vmf")), big);

    // A file that cannot be rewritten (its folder is read-only) keeps its content.
    if (::access("/proc/version", R_OK) == 0) {
        ::unlink(f.t.file("Eiche.vmf").c_str());
        ASSERT_EQ(::symlink("/proc/version", f.t.file("Eiche.vmf").c_str()), 0);
        const std::string before = readBytes("/proc/version");
        ui.texts.clear();
        EXPECT_EQ(BookMaterials(ord, {"Eiche"}, true, true, &ui), 0);
        EXPECT_EQ(ui.texts.size(), 1u);
        EXPECT_FALSE(ord.Buchungen[0].Gebucht);
        EXPECT_EQ(readBytes("/proc/version"), before);
        ::unlink(f.t.file("Eiche.vmf").c_str());
    }

    // A write-protected file (checked by its mode: tests may run as root).
    writeBytes(f.t.file("Eiche.vmf"), BookingFile);
    ::chmod(f.t.file("Eiche.vmf").c_str(), 0444);
    ui.texts.clear();
    EXPECT_EQ(BookMaterials(ord, {"Eiche"}, true, true, &ui), 0);
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_NE(ui.texts[0].find("Eiche.vmf " + Writeprotect1), std::string::npos);
    EXPECT_FALSE(ord.Buchungen[0].Gebucht);
    EXPECT_EQ(readBytes(f.t.file("Eiche.vmf")), BookingFile);
    ::chmod(f.t.file("Eiche.vmf").c_str(), 0644);

    // Once the way is free the booking goes through.
    EXPECT_EQ(BookMaterials(ord, {"Eiche"}, false, true, &ui), 1);
    TMatDat m;
    ASSERT_TRUE(ReadMaterialFile(f.t.file("Eiche.vmf"), m));
    EXPECT_EQ(m.Platten[1].Lange, mm(3000)); // boards not booked this time
}

// A file with as many boards, remnants and filler parts as a rewrite keeps
// is booked and keeps every line; one line more is refused and the file
// stays as it was, never rewritten shorter.
TEST(OrderMaterials, BookingRefusesAFileBeyondTheLists)
{
    for (const ListCounts& c : ListLimitCases()) {
        SCOPED_TRACE(c.name());
        MaterialFolder f;
        const std::string bytes = "O1000 5 -3 1250 10 10\r\n" + ListLines(c);
        writeBytes(f.t.file("Eiche.vmf"), bytes);
        TOrdDat ord;
        ord.Param.aussenlange = mm(1000);
        ord.Materialien.push_back(bookingRecord());
        RecordingUi ui;
        EXPECT_EQ(BookMaterials(ord, {"Eiche"}, true, true, &ui), c.over ? 0 : 1);
        EXPECT_EQ(ui.texts.size(), c.over ? 1u : 0u);
        TMatDat m;
        TMaterialOverflow over;
        ASSERT_TRUE(ReadMaterialFile(f.t.file("Eiche.vmf"), m, nullptr, &over));
        EXPECT_EQ(over.Any(), c.over);
        if (c.over)
            EXPECT_EQ(readBytes(f.t.file("Eiche.vmf")), bytes);
        else
            EXPECT_EQ(m.Platten.size() + m.Reste.size() + m.Fullteile.size(), c.boards + c.remnants + c.fillers);
    }
}

TEST(OrderMaterials, MarginAndGapControl)
{
    MaterialFolder f;
    const std::string rest = "P1\r\nM1 2 3 4 5 6 7 8 0 0  \"double  blank\"\r\n";
    writeBytes(f.t.file("Eiche.vmf"), "O1000 5 -3 1250 10 10\r\n" + rest);
    TMarginGap c;
    RecordingUi ui;
    ASSERT_TRUE(OpenMarginGap("Eiche", mm(4.4), mm(10), c, &ui));
    EXPECT_EQ(c.MmInch1, mm(10.5));
    EXPECT_EQ(c.MmInch5, mm(4.1));
    EXPECT_EQ(c.Rand, mm(0.5));
    EXPECT_EQ(c.Zwischenraum, mm(-0.3));

    ASSERT_TRUE(StoreMarginGap(c, mm(10.7), mm(4.1), mm(4.4), mm(10), &ui));
    EXPECT_EQ(readBytes(f.t.file("Eiche.vmf")), "O1000 7 -3 1250 10 10\r\n" + rest);

    // A file changed meanwhile is not overwritten.
    TMarginGap c2;
    ASSERT_TRUE(OpenMarginGap("Eiche", mm(4.4), mm(10), c2, &ui));
    writeBytes(f.t.file("Eiche.vmf"), "O1000 1 1 0 0 0\r\n");
    EXPECT_FALSE(StoreMarginGap(c2, mm(11), mm(5), mm(4.4), mm(10), &ui));
    EXPECT_EQ(readBytes(f.t.file("Eiche.vmf")), "O1000 1 1 0 0 0\r\n");

    // A short first line gets its tokens.
    writeBytes(f.t.file("Kurz.vmf"), "O9999 180\r\n");
    TMarginGap c3;
    ASSERT_TRUE(OpenMarginGap("Kurz", mm(4), mm(10), c3, &ui));
    EXPECT_EQ(c3.MmInch1, mm(28));
    ASSERT_TRUE(StoreMarginGap(c3, mm(11), mm(4.5), mm(4), mm(10), &ui));
    EXPECT_EQ(readBytes(f.t.file("Kurz.vmf")), "O9999 10 5\r\n");

    // A missing file gives a message and no control.
    ui.texts.clear();
    EXPECT_FALSE(OpenMarginGap("Fehlt", mm(4), mm(10), c3, &ui));
    EXPECT_EQ(ui.texts.size(), 1u);
}

// What the control keeps of a typed margin or gap is what the file's tenths
// give back: the correction to its base rounded as the edit shows it, and
// inside the edit's range also where the base has hundredths.
TEST(OrderMaterials, ATypedMarginOrGapIsKeptAsTheFileKeepsItsCorrection)
{
    struct Case {
        double typed, base, kept;
    } const cases[] = {
        {10.55, 10, 10.6},      // a half away from the base
        {10.5918, 10, 10.6},    // 0.417 in
        {9.45, 10, 9.4},        // below the base: away from it too
        {4.6, 4.45, 4.65},      // a kerf in hundredths keeps its hundredths
        {999, 10.05, 998.95},   // rounded past the top of the range
        {0, 4.45, 0.05},        // and past its bottom
    };
    for (const Case& c : cases) {
        const Currency kept = KeptMarginGap(mm(c.typed), mm(c.base), mm(0), mm(999));
        EXPECT_EQ(kept, mm(c.kept)) << c.typed << " on " << c.base;
        EXPECT_EQ(mm(c.base) + Currency::fromTenths((kept - mm(c.base)).toTenths()), kept) << c.typed;
    }
}
