// The order, material and import readers on files written elsewhere: line
// ends of every kind with a carriage return inside a field, and files that
// announce UTF-8 by their byte-order mark. What the program writes back is
// in its own code page, and a character that page cannot hold is refused
// before anything is written.
#include "FilesSupport.h"

#include "common/Defaults.h"
#include "common/FieldText.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "exchange/ImportRun.h"
#include "materials/MaterialFile.h"
#include "order/files/CollectiveOrder.h"
#include "order/files/OrderFiles.h"
#include "order/files/OrderMaterials.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace velto;
using namespace velto::test;

namespace {

// The line-end variants of a CR LF file; "inside" marks where a carriage
// return stands inside a field (in the CR-only file it stays a blank).
struct LineEnds {
    const char* name;
    bool crOnly;
    std::string (*make)(const std::string& CrLf);
};

std::string withCrInside(std::string s)
{
    for (std::size_t at; (at = s.find("{CR}")) != std::string::npos;)
        s.replace(at, 4, "\r");
    return s;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

const LineEnds lineEnds[] = {
    {"CR LF, a CR inside a field", false, [](const std::string& s) { return withCrInside(s); }},
    {"LF, a CR inside a field", false, [](const std::string& s) { return withCrInside(replaceAll(s, "\r\n", "\n")); }},
    {"CR only", true, [](const std::string& s) { return replaceAll(replaceAll(s, "\r\n", "\r"), "{CR}", " "); }},
    {"mixed, a CR inside a field", false,
     [](const std::string& s) {
         // Every other line ends with LF alone, one with CR CR LF.
         std::string out, line;
         int n = 0;
         for (std::size_t p = 0, e; (e = s.find("\r\n", p)) != std::string::npos; p = e + 2, ++n)
             out += s.substr(p, e - p) + (n % 2 ? "\n" : n == 2 ? "\r\r\n" : "\r\n");
         return withCrInside(out);
     }},
};

// The designation as read: the CR dropped, or the blank of the CR-only file.
std::string designation(const LineEnds& l, const char* a, const char* b)
{
    return std::string(a) + (l.crOnly ? " " : "") + b;
}

} // namespace

TEST(Readers, LoneCarriageReturnInsideAFieldKeepsEveryRecordWhole)
{
    TempFolder t;
    const std::string cp = "\xFC"; // ü in the code page
    // The order: a file written by the program, with a CR inside the
    // designation of a row that may not be rotated.
    TOrderDoc doc;
    auto m = std::make_unique<TMOrd>();
    m->Material = "Eiche";
    m->NCName = "A#Eiche";
    doc.Ord.Materialien.push_back(std::move(m));
    for (int i = 0; i < 2; ++i) {
        auto e = std::make_unique<TSTKL>();
        InitSTKL(*e);
        e->Nr = i + 1;
        e->Plakb = "Eiche";
        e->Teilbez = i == 0 ? "T\xC3\xBCr{CR}blatt" : "Boden";
        e->stuck = 3 + i;
        e->Zuslange = Currency::fromInt(700 + i);
        e->Zusbreite = Currency::fromInt(400 + i);
        e->drehbar = i == 1;
        e->TInfo1 = "nach dem Feld";
        doc.Ord.Elemente.push_back(std::move(e));
    }
    QDir().mkpath(QString::fromStdString(t.file("saved")));
    ASSERT_TRUE(SaveOrderFile(doc, t.file("saved/A.S01"), nullptr));
    const std::string orderFile = readBytes(t.file("saved/A.S01"));
    const std::string extraFile = readBytes(t.file("saved/A.Z01"));
    doc.ReleaseFile();

    // The material: a board, a filler part with a CR in its designation, an
    // info text with one.
    const std::string materialFile = "O1000 0 0 1250 0 0\r\nP1\r\n1 \"Eiche{CR}ge\xF6lt\"\r\nM28000 20700 50 1 100 100 150 150 0 0 \"Platte{CR}A\"\r\nF7 \"F" + cp
        + "ll{CR}teil\" 5000 3000 4 1 1 0\r\nR3 9000 4000 2 0 0\r\n";
    // The import: a semicolon list with a header line.
    const std::string importFile = "Plakb;Teilbez;Stuck;Zuslange;Zusbreite;Drehbar\r\nEiche;T" + cp
        + "r{CR}blatt;2;500;300;0\r\nEiche;Boden;1;600;350;1\r\n";

    Stucklistenpfad = t.path();
    Materiallistenpfad = t.path();
    TreiberPfad = t.path();
    writeBytes(t.file("t.ueb"), "[Daten]\r\nSeparator=\";\"\r\nHeader=1\r\n");
    for (const LineEnds& l : lineEnds) {
        SCOPED_TRACE(l.name);
        const std::string folder = t.file(std::string(l.crOnly ? "cr" : "lf") + std::to_string(&l - lineEnds) + "/");
        QDir().mkpath(QString::fromStdString(folder));

        writeBytes(folder + "A.S01", l.make(orderFile));
        writeBytes(folder + "A.Z01", l.make(extraFile));
        TOrderDoc read;
        ASSERT_TRUE(OpenOrderFiles(read, folder + "A.S01", nullptr));
        ASSERT_EQ(read.Ord.Elemente.size(), 2u);
        const TSTKL& r = *read.Ord.Elemente[0];
        EXPECT_EQ(r.Teilbez.str(), designation(l, "Tür", "blatt"));
        EXPECT_EQ(r.stuck, 3);
        EXPECT_EQ(r.Zuslange, Currency::fromInt(700));
        EXPECT_EQ(r.Zusbreite, Currency::fromInt(400));
        EXPECT_FALSE(r.drehbar);
        EXPECT_EQ(r.TInfo1.str(), "nach dem Feld");
        EXPECT_EQ(read.Ord.Elemente[1]->Teilbez.str(), "Boden");
        EXPECT_TRUE(read.Ord.Elemente[1]->drehbar);

        writeBytes(folder + "Eiche.vmf", l.make(materialFile));
        TMatDat mat;
        ASSERT_TRUE(ReadMaterialFile(folder + "Eiche.vmf", mat));
        EXPECT_EQ(mat.Param.Info[1].str(), designation(l, "Eiche", "geölt"));
        EXPECT_EQ(mat.Param.Preis, Currency::fromDouble(12.5));
        ASSERT_EQ(mat.Platten.size(), 1u);
        EXPECT_EQ(mat.Platten[0].Bezeichnung, designation(l, "Platte", "A"));
        EXPECT_EQ(mat.Platten[0].Stuck, Currency::fromInt(5));
        EXPECT_EQ(mat.Platten[0].Bvorne, Currency::fromInt(15));
        ASSERT_EQ(mat.Fullteile.size(), 1u);
        EXPECT_EQ(mat.Fullteile[0].Bezeichnung.str(), designation(l, "Füll", "teil"));
        EXPECT_EQ(mat.Fullteile[0].Lange, Currency::fromInt(500));
        EXPECT_EQ(mat.Fullteile[0].MaxStuckzahl, 4);
        EXPECT_TRUE(mat.Fullteile[0].Drehbar);
        EXPECT_EQ(mat.Reste.size(), 1u);

        writeBytes(folder + "in.csv", l.make(importFile));
        TImportRun run;
        ASSERT_TRUE(run.ReadDriver("t.ueb"));
        run.LoadFieldDefinitions();
        run.ReadFiles({folder + "in.csv"}, nullptr);
        ASSERT_EQ(run.Elemente().size(), 2u);
        const TSTKL& i = *run.Elemente()[0];
        EXPECT_EQ(i.Teilbez.str(), designation(l, "Tür", "blatt"));
        EXPECT_EQ(i.stuck, 2);
        EXPECT_EQ(i.Zuslange, Currency::fromInt(500));
        EXPECT_EQ(i.Zusbreite, Currency::fromInt(300));
        EXPECT_FALSE(i.drehbar);
        EXPECT_EQ(run.Elemente()[1]->Zusbreite, Currency::fromInt(350));
    }
}

// Typed or pasted line breaks are taken over as blanks, so that no field
// ever holds one.
// A pipe, or a folder, standing where a material, order or collective
// order file belongs is refused at once: a plain open of a pipe would wait
// for a writer and hold the program for good.
TEST(Readers, APipeOrFolderWhereAFileBelongsIsNeverWaitedFor)
{
    TempFolder t;
    ASSERT_EQ(::mkfifo(t.file("Pipe.vmf").c_str(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(t.file("Ordner.vmf"))));
    ASSERT_EQ(::mkfifo(t.file("Pipe.S01").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(t.file("Pipe.S00").c_str(), 0600), 0);
    const struct {
        const char* name;
        int err;
    } rows[] = {{"Pipe.vmf", EINVAL}, {"Ordner.vmf", EISDIR}};
    for (const auto& r : rows) {
        TMatDat mat;
        int err = 0;
        EXPECT_FALSE(ReadMaterialFile(t.file(r.name), mat, &err)) << r.name;
        EXPECT_EQ(err, r.err) << r.name;
    }
    std::string material, nc;
    EXPECT_FALSE(ReadOrderFileHeader(t.file("Pipe.S01"), material, nc));
    std::vector<TSammelPos> entries;
    EXPECT_FALSE(ReadCollectiveOrderFile(t.file("Pipe.S00"), entries));
    // A link to a plain file is read as the file.
    writeBytes(t.file("Echt.S01"), "\"Zuta2000\" 1 \"Eiche\" 190 \"E#Eiche\" 100 e\r\n");
    ASSERT_EQ(::symlink(t.file("Echt.S01").c_str(), t.file("Link.S01").c_str()), 0);
    EXPECT_TRUE(ReadOrderFileHeader(t.file("Link.S01"), material, nc));
    EXPECT_EQ(material, "Eiche");
}

TEST(Readers, TypedLineBreaksBecomeBlanks)
{
    EXPECT_EQ(SingleLineText("Tür\r\nblatt"), "Tür blatt");
    EXPECT_EQ(SingleLineText("a\rb\nc\r\r\nd"), "a b c  d");
    EXPECT_EQ(SingleLineText("eine Zeile"), "eine Zeile");
}

namespace {

const char* const Umlauts[] = {"Eiche geölt Süd", "Größe", "Türblatt groß"};

std::string utf8Material()
{
    return std::string("\xEF\xBB\xBF") + "O1000 0 0 0 0 0\r\nP1\r\n1 \"" + Umlauts[0] + "\"\r\nM28000 20700 50 1 0 0 0 0 0 0 \""
        + Umlauts[1] + "\"\r\nF1 \"" + Umlauts[2] + "\" 5000 3000 4 0 1 0\r\n";
}

// An order file as the program writes it, then as an editor saves it:
// UTF-8 with a byte-order mark.
void writeUtf8Order(const std::string& Folder, const std::string& Material, const std::string& Teilbez,
                    const std::string& AufPos)
{
    TOrderDoc doc;
    addMaterialRow(doc, Material, "U#" + Material, Teilbez).AufPos = AufPos;
    ASSERT_TRUE(SaveOrderFile(doc, Folder + "U.S01", nullptr));
    doc.ReleaseFile();
    for (const char* f : {"U.S01", "U.Z01"})
        writeBytes(Folder + f, "\xEF\xBB\xBF" + decodeCodePage(readBytes(Folder + f), systemCodePage()));
}

} // namespace

TEST(FromElsewhere, Utf8FilesReadAsUtf8AndSaveInTheCodePage)
{
    TempFolder t;
    // The material file, as the material window and the booking read it.
    writeBytes(t.file("U.vmf"), utf8Material());
    TMatDat mat;
    ASSERT_TRUE(ReadMaterialFile(t.file("U.vmf"), mat));
    EXPECT_EQ(mat.Param.Info[1].str(), Umlauts[0]);
    ASSERT_EQ(mat.Platten.size(), 1u);
    EXPECT_EQ(mat.Platten[0].Bezeichnung, Umlauts[1]);
    ASSERT_EQ(mat.Fullteile.size(), 1u);
    EXPECT_EQ(mat.Fullteile[0].Bezeichnung.str(), Umlauts[2]);
    // Saved in the program's code page, without the mark.
    ASSERT_TRUE(WriteMaterialFile(t.file("U.vmf"), mat));
    const std::string written = readBytes(t.file("U.vmf"));
    EXPECT_EQ(written.rfind("O1000", 0), 0u);
    EXPECT_NE(written.find("1 \"Eiche ge\xF6lt S\xFC" "d\""), std::string::npos);
    EXPECT_NE(written.find("\"T\xFC" "rblatt gro\xDF\""), std::string::npos);

    // The order files (the order file and its extra-machining file).
    writeUtf8Order(t.path(), Umlauts[0], Umlauts[2], Umlauts[1]);
    {
        TOrderDoc doc;
        ASSERT_TRUE(OpenOrderFiles(doc, t.file("U.S01"), nullptr));
        ASSERT_EQ(doc.Ord.Elemente.size(), 1u);
        EXPECT_EQ(doc.Ord.Materialien[0]->Material.str(), Umlauts[0]);
        EXPECT_EQ(doc.Ord.Elemente[0]->Plakb.str(), Umlauts[0]);
        EXPECT_EQ(doc.Ord.Elemente[0]->Teilbez.str(), Umlauts[2]);
        EXPECT_EQ(doc.Ord.Elemente[0]->AufPos.str(), Umlauts[1]);
        ASSERT_TRUE(SaveOrderFile(doc, t.file("U.S01"), nullptr));
    }
    const std::string order = readBytes(t.file("U.S01"));
    EXPECT_EQ(order.rfind("\"Zuta2000\" 1 \"Eiche ge\xF6lt S\xFC" "d\"", 0), 0u);
    EXPECT_NE(order.find("\"T\xFC" "rblatt gro\xDF\""), std::string::npos);
}

// An order an editor saved as UTF-16 (with or without a mark), or a file
// that is no text, is refused with a message in the user's language: read,
// none of its lines would be taken and the order would open empty, to be
// saved empty over its files.
TEST(FromElsewhere, AnOrderSavedAsUtf16IsRefusedNotOpenedEmpty)
{
    const LanguageFileScope english(std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/English.txt");
    TempFolder t;
    writeUtf8Order(t.path(), "Eiche", "Boden", "1");
    const std::string text = readBytes(t.file("U.S01")).substr(3); // UTF-8 after its mark
    const QString wide = QString::fromStdString(text);
    auto utf16 = [&](bool BigEndian) {
        std::string bytes;
        for (const QChar c : wide) {
            const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
            bytes += BigEndian ? std::string{hi, lo} : std::string{lo, hi};
        }
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-16 LE with its mark", "\xFF\xFE" + utf16(false)},
        {"UTF-16 BE with its mark", "\xFE\xFF" + utf16(true)},
        {"UTF-16 LE without a mark", utf16(false)},
        {"no text at all", std::string("PK\x03\x04\0\0\x08\0", 8) + text},
    };
    for (const auto& c : cases) {
        writeBytes(t.file("U.S01"), c.bytes);
        TOrderDoc doc;
        RecordingUi ui;
        EXPECT_FALSE(OpenOrderFiles(doc, t.file("U.S01"), &ui)) << c.what;
        EXPECT_EQ(ui.texts, std::vector<std::string>{"U.S01 is not an order file the program can read (UTF-16 text, or "
                                                     "no text at all) and is not opened. An order is read as ANSI or "
                                                     "UTF-8 text."})
            << c.what;
        EXPECT_TRUE(doc.Ord.Elemente.empty()) << c.what;
        EXPECT_EQ(readBytes(t.file("U.S01")), c.bytes) << c.what;
    }
    // A NUL byte past the header of a damaged file is read past, as before.
    writeBytes(t.file("U.S01"), text + std::string("\0", 1) + "\r\n");
    TOrderDoc doc;
    EXPECT_TRUE(OpenOrderFiles(doc, t.file("U.S01"), nullptr));
    EXPECT_EQ(doc.Ord.Elemente.size(), 1u);
}

// A character the code page cannot hold: the save names the file and the
// characters and writes nothing, where it once wrote a "?" for good.
TEST(FromElsewhere, Utf8CharactersTheCodePageLacksRefuseTheSave)
{
    TempFolder t;
    Stucklistenpfad = t.path();
    Materiallistenpfad = t.path();
    const std::string foreign = "Türblatt Ω ☺";

    // The material window's save and the booking.
    writeBytes(t.file("Eiche.vmf"), "\xEF\xBB\xBFO1000 0 0 0 0 0\r\nP1\r\n1 \"" + foreign
                                        + "\"\r\nM28000 20700 50 1 0 0 0 0 0 0 \"B\"\r\n");
    const std::string before = readBytes(t.file("Eiche.vmf"));
    TMatDat mat;
    ASSERT_TRUE(ReadMaterialFile(t.file("Eiche.vmf"), mat));
    EXPECT_EQ(mat.Param.Info[1].str(), foreign);
    EXPECT_EQ(UnwritableMaterialCharacters(mat), "Ω☺");
    int err = 0;
    EXPECT_FALSE(WriteMaterialFile(t.file("Eiche.vmf"), mat, &err));
    EXPECT_EQ(err, EILSEQ);
    EXPECT_FALSE(CreateMaterialFile(t.file("Neu.vmf"), mat, &err));
    EXPECT_EQ(err, EILSEQ);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(t.file("Neu.vmf"))));

    TOrdDat ord;
    auto m = std::make_unique<TMOrd>();
    m->Material = "Eiche";
    m->BenutztePlatten.push_back(TBenutztePlatte{});
    m->BenutztePlatten.back().Anzahl = 1;
    ord.Materialien.push_back(std::move(m));
    ord.Param.aussenlange = Currency::fromInt(1000);
    RecordingUi ui;
    EXPECT_EQ(BookMaterials(ord, {"Eiche"}, true, true, &ui), 0);
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(ui.texts[0], UnwritableCharactersMessage("Eiche.vmf", "Ω☺"));
    EXPECT_NE(ui.texts[0].find("Ω ☺"), std::string::npos);
    EXPECT_EQ(readBytes(t.file("Eiche.vmf")), before);

    // The order save: the first file that holds such a character is named.
    writeUtf8Order(t.path(), "Eiche", "Boden", "1");
    const std::string orderBefore = readBytes(t.file("U.S01"));
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, t.file("U.S01"), nullptr));
    doc.Ord.Elemente[0]->Teilbez = foreign;
    ui.texts.clear();
    EXPECT_FALSE(SaveOrderFile(doc, t.file("U.S01"), &ui));
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(ui.texts[0], UnwritableCharactersMessage("U.S01", "Ω☺"));
    EXPECT_EQ(readBytes(t.file("U.S01")), orderBefore);

    // A collective order listing a member whose material the code page
    // lacks: neither the new file nor the rewrite after a run writes it.
    writeBytes(t.file("F.S01"), "\xEF\xBB\xBF\"Zuta2000\" 1 \"Platte Ω\" 190 \"F#x\" 100 e\r\nA 0 e\r\n");
    std::string lacks;
    err = 0;
    EXPECT_FALSE(WriteCollectiveOrderFile(t.file("Alle.S00"), {"F.S01"}, t.path(), &err, &lacks));
    EXPECT_EQ(err, EILSEQ);
    EXPECT_EQ(lacks, "Ω");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(t.file("Alle.S00"))));
    const std::string collective = "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\nLA \"F.S01\" M\"alt\" N\"\" e\r\n";
    writeBytes(t.file("Alle.S00"), collective);
    TOrderDoc shown;
    shown.OrderFileName = "Alle.S00";
    shown.CollectiveOrders.push_back(TSammelPos{});
    shown.CollectiveOrders.back().AuftrDatei = "F.S01";
    shown.CollectiveOrders.back().Material = "Platte Ω";
    ui.texts.clear();
    EXPECT_FALSE(SaveCollectiveOrderFile(shown, &ui));
    EXPECT_EQ(ui.texts, std::vector<std::string>{UnwritableCharactersMessage("Alle.S00", "Ω")});
    EXPECT_EQ(readBytes(t.file("Alle.S00")), collective);
    for (const QString& f : QDir(QString::fromStdString(t.path())).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(f.endsWith(QStringLiteral(".tmp")) || f.endsWith(QStringLiteral(".journal"))) << f.toStdString();
}
