// What opening a collective order (and an order of several files) gives,
// as a printout of the opened order: its rows in order with their ids,
// positions and counts, its blocks with their members, its per-material
// records and the messages shown. The expected printouts were taken from
// the reader that renumbered ids, looked up materials and sorted the rows
// over the whole order after every file, so that a reader that does this
// once, or file by file on what the file added, is held to the same result
// to the last tie.
#include "order/files/CollectiveOrder.h"

#include "TestSupport.h"

#include "common/Language.h"
#include "common/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace velto;
using namespace velto::test;

namespace {

struct Row {
    int id;
    int z = -1; // position stored in the .Z line; -1: no .Z line
    long long pieces = 1;
};

struct Block {
    int nr;
    int pieces;
    std::vector<int> members; // row ids
};

// One order file of a generated order: its rows, blocks and series factor.
struct Member {
    std::string file;
    std::string material;
    std::vector<Row> rows;
    std::vector<Block> blocks = {};
    int factor = 1;
    std::string raw = {}; // the file's bytes instead, when not empty
};

std::string settingsLines(int Factor)
{
    return "1 0 0 0 0 0 0 0 0 0 0 0 0 0 440 28000 20700 " + std::to_string(Factor)
        + " 0 0\r\n0 1 0 0 0 0 0 0 0 1 1 0 \"000000000000000000010000000000000000000000\" \"\"\r\n";
}

void writeMember(const TempFolder& T, const Member& M)
{
    if (!M.raw.empty())
        return writeBytes(T.file(M.file), M.raw);
    const std::string base = M.file.substr(0, M.file.rfind('.'));
    std::string s = "\"Zuta2000\" 1 \"" + M.material + "\" 190 \"" + base + "#" + M.material
        + "\" 100 e\r\nA 0 e\r\nF\r\nF\r\n" + settingsLines(M.factor);
    std::string z;
    for (const Row& r : M.rows) {
        s += "E " + std::to_string(r.id) + " " + std::to_string(100 + r.id % 1000) + " \"" + base + "\" "
            + std::to_string(r.pieces) + " 1000 500\r\n";
        if (r.z >= 0)
            z += "E " + std::to_string(r.id)
                + " G 0 0 0 0 0 0 0 0 K 3 3 3 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"
                  " \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" Z 0 z "
                + std::to_string(r.z) + "\r\n";
    }
    for (const Block& b : M.blocks) {
        s += "B " + std::to_string(b.nr) + " 0 2000 1000 " + std::to_string(b.pieces) + " 5 0\r\n";
        for (int id : b.members)
            s += "B " + std::to_string(b.nr) + " " + std::to_string(id) + " 1000 500 0 0 1\r\n";
    }
    writeBytes(T.file(M.file), s);
    if (!z.empty())
        writeBytes(T.file(CompanionFileName(M.file, 'Z')), z);
}

// A .S00 listing Files (each with the NC base name "S#<file>").
std::string collectiveFile(const std::vector<std::string>& Files)
{
    std::string s = "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\n";
    for (const std::string& f : Files)
        s += "LA \"" + f + "\" M\"\" N\"S#" + f + "\" e\r\n";
    return s;
}

// The opened order, one line per row (id, element number, order, material,
// stored position, pieces), block, material record and message.
std::string printout(const TOrderDoc& Doc, const RecordingUi& Ui, bool Opened)
{
    std::string s = Opened ? "opened" : "not opened";
    s += " as " + std::filesystem::path(Doc.OrderFileName).filename().string() + "\n";
    char line[256];
    for (const auto& r : Doc.Ord.Elemente) {
        std::snprintf(line, sizeof line, "E %d %d %s %s z%d x%d\n", r->Nr, r->ElNr, r->AuftrName.str().c_str(),
                      r->Plakb.str().c_str(), r->ZeilenNr, r->stuck);
        s += line;
    }
    for (const auto& b : Doc.Ord.Blocke) {
        std::snprintf(line, sizeof line, "B %d %s x%d:", b->Nr, b->Material.str().c_str(), b->Stuck);
        s += line;
        for (const TBlockTeil& t : b->Teile)
            s += " " + std::to_string(t.TeilNr);
        s += "\n";
    }
    for (const auto& m : Doc.Ord.Materialien)
        s += "M " + m->Material.str() + " | " + m->NCName.str() + " | " + std::to_string(m->Materialstarke.raw) + "\n";
    for (const std::string& t : Ui.texts)
        s += "! " + t + "\n";
    if (!Doc.UnreadLines.empty())
        s += "unread " + std::to_string(Doc.UnreadLines.size()) + "\n";
    return s;
}

// FNV-1a of a long printout.
std::string digest(const std::string& Text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : Text)
        h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// The order folder, and the message of a file that cannot be opened in
// the program's text, while a test reads there.
struct OrderFolderScope {
    const LanguageFileScope german{std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/Deutsch.txt"};
    const std::string folder = Stucklistenpfad, noAccess = NoZugriff;
    explicit OrderFolderScope(const std::string& Folder)
    {
        Stucklistenpfad = Folder;
        NoZugriff = LangText("FormMain", "NoZugriff");
    }
    ~OrderFolderScope()
    {
        Stucklistenpfad = folder;
        NoZugriff = noAccess;
    }
};

// Writes Members into a fresh order folder and opens the collective order
// listing Listed there; the printout of what it gave.
std::string openCollective(const std::vector<Member>& Members, const std::vector<std::string>& Listed)
{
    TempFolder t;
    const OrderFolderScope folder(t.path());
    for (const Member& m : Members)
        writeMember(t, m);
    writeBytes(t.file("Sammel.S00"), collectiveFile(Listed));
    TOrderDoc doc;
    RecordingUi ui;
    const bool opened = LoadOrderFile(doc, t.file("Sammel.S00"), true, &ui);
    return printout(doc, ui, opened);
}

} // namespace

// Members with shared and clashing row ids and blocks: a row whose id an
// earlier row has gets the largest id + 1, and the members of every block
// of its material that referred to its old id follow it (those of the
// earlier order's block too).
TEST(CollectiveReading, GeneratedMembers)
{
    const Member a{"a.S01", "Eiche", {{1, 1}, {2, 2}, {3, 3}}, {{10, 1, {1, 2}}}};
    const Member b{"b.S01", "Eiche", {{2, 1}, {3, 2}, {4, 3}}, {{10, 2, {2, 3}}, {11, 1, {4}}}};
    const Member c{"c.S01", "Buche", {{1}, {5}}, {{12, 1, {1, 9}}}};
    // Positions with ties across files, rows without a .Z line (first, in
    // reading order) and a stored position 0 (numbered by the rows so far).
    const Member p{"p.S01", "Eiche", {{7, 2}, {8, 1}, {9, 2}, {6, 0}}};
    const Member q{"q.S01", "eiche ", {{9, 1}, {7, 2}, {1}, {8, 0}}, {{1, 1, {9, 7, 1, 8}}}, 3};
    // Several materials, one spelt otherwise, one order with no rows.
    const Member m1{"m.S01", " Buche", {{1, 5}}};
    const Member m2{"m.S02", "Kiefer", {{2, 4}}, {{3, 1, {2}}}};
    const Member none{"leer.S01", "Ahorn", {}, {{4, 1, {}}}};
    // The largest id: clashes take the lowest ids no row has.
    const Member big{"big.S01", "Eiche", {{2147483647, 1}, {1, 2}, {3, 3}}, {{1, 1, {2147483647, 2, 1}}}};
    // A count beyond 32 bits, said for each file that holds it.
    const Member wide{"wide.S01", "Eiche", {{1, 1, 99999999999}, {2, 2}}};
    const std::string wideSaid = "! wide.S01 enthält Zahlen, die das Programm nicht aufnehmen kann (über 32 Bit). "
                                 "Wo eine solche Zahl als 0 gelesen wird, fragt das Speichern vor dem Schreiben "
                                 "der 0, bis der Wert geändert ist. Erste solche Zeile:\r"
                                 "E 1 101 \"wide\" 99999999999 1000 500\n";

    // Rows under two headers.
    const Member damaged{"kaputt.S01", "", {}, {}, 1,
                         "\"Zuta2000\" 1 \"Eiche\" 190 \"\" 100 e\r\nE 1\r\n"
                         "\"Zuta2000\" 1 \"Buche\" 190 \"\" 100 e\r\n"};

    struct Case {
        const char* what;
        std::vector<Member> members;
        std::vector<std::string> listed;
        std::string expected;
    };
    const Case cases[] = {
        {"clashing ids and blocks", {a, b, c}, {"a.S01", "b.S01", "c.S01"},
         "opened as Sammel.S00\n"
         "E 7 101 c Buche z0 x1\n"
         "E 8 105 c Buche z0 x1\n"
         "E 1 101 a Eiche z1 x1\n"
         "E 5 102 b Eiche z1 x1\n"
         "E 2 102 a Eiche z2 x1\n"
         "E 6 103 b Eiche z2 x1\n"
         "E 3 103 a Eiche z3 x1\n"
         "E 4 104 b Eiche z3 x1\n"
         "B 10 Eiche x1: 1 5\n"
         "B 10 Eiche x2: 5 6\n"
         "B 11 Eiche x1: 4\n"
         "B 12 Buche x1: 7 9\n"
         "M Eiche | S#b.S01 | 190000\n"
         "M Buche | S#c.S01 | 190000\n"},
        {"ties, no .Z line, position 0, series factor", {p, q}, {"p.S01", "q.S01", "p.S01"},
         "opened as Sammel.S00\n"
         "E 1 101 q eiche  z0 x3\n"
         "E 8 108 p Eiche z1 x1\n"
         "E 10 109 q eiche  z1 x3\n"
         "E 14 108 p Eiche z1 x1\n"
         "E 7 107 p Eiche z2 x1\n"
         "E 9 109 p Eiche z2 x1\n"
         "E 11 107 q eiche  z2 x3\n"
         "E 13 107 p Eiche z2 x1\n"
         "E 15 109 p Eiche z2 x1\n"
         "E 6 106 p Eiche z4 x1\n"
         "E 12 108 q eiche  z8 x3\n"
         "E 16 106 p Eiche z12 x1\n"
         "B 1 eiche  x3: 10 11 1 12\n"
         "M Eiche | S#p.S01 | 190000\n"},
        {"one order listed again and again", {a, b}, {"a.S01", "a.S01", "b.S01", "a.S01", "b.S01", "a.S01"},
         "opened as Sammel.S00\n"
         "E 1 101 a Eiche z1 x1\n"
         "E 4 101 a Eiche z1 x1\n"
         "E 7 102 b Eiche z1 x1\n"
         "E 10 101 a Eiche z1 x1\n"
         "E 13 102 b Eiche z1 x1\n"
         "E 16 101 a Eiche z1 x1\n"
         "E 2 102 a Eiche z2 x1\n"
         "E 5 102 a Eiche z2 x1\n"
         "E 8 103 b Eiche z2 x1\n"
         "E 11 102 a Eiche z2 x1\n"
         "E 14 103 b Eiche z2 x1\n"
         "E 17 102 a Eiche z2 x1\n"
         "E 3 103 a Eiche z3 x1\n"
         "E 6 103 a Eiche z3 x1\n"
         "E 9 104 b Eiche z3 x1\n"
         "E 12 103 a Eiche z3 x1\n"
         "E 15 104 b Eiche z3 x1\n"
         "E 18 103 a Eiche z3 x1\n"
         "B 10 Eiche x1: 9 5\n"
         "B 10 Eiche x1: 9 5\n"
         "B 10 Eiche x2: 7 8\n"
         "B 11 Eiche x1: 9\n"
         "B 10 Eiche x1: 10 11\n"
         "B 10 Eiche x2: 13 14\n"
         "B 11 Eiche x1: 15\n"
         "B 10 Eiche x1: 16 17\n"
         "M Eiche | S#a.S01 | 190000\n"},
        {"several materials, an order without rows", {m1, m2, none, a},
         {"m.S02", "leer.S01", "m.S01", "a.S01", "m.S02"},
         "opened as Sammel.S00\n"
         "E 4 101 a Eiche z1 x1\n"
         "E 5 102 a Eiche z2 x1\n"
         "E 3 103 a Eiche z3 x1\n"
         "E 2 102 m Kiefer z4 x1\n"
         "E 6 102 m Kiefer z4 x1\n"
         "E 1 101 m  Buche z5 x1\n"
         "B 3 Kiefer x1: 6\n"
         "B 4 Ahorn x1:\n"
         "B 10 Eiche x1: 4 5\n"
         "B 3 Kiefer x1: 6\n"
         "M Kiefer | S#m.S02 | 190000\n"
         "M  Buche | S#m.S01 | 190000\n"
         "M Eiche | S#a.S01 | 190000\n"},
        {"the largest id", {big}, {"big.S01", "big.S01", "big.S01"},
         "opened as Sammel.S00\n"
         "E 2147483647 747 big Eiche z1 x1\n"
         "E 2 747 big Eiche z1 x1\n"
         "E 6 747 big Eiche z1 x1\n"
         "E 1 101 big Eiche z2 x1\n"
         "E 4 101 big Eiche z2 x1\n"
         "E 7 101 big Eiche z2 x1\n"
         "E 3 103 big Eiche z3 x1\n"
         "E 5 103 big Eiche z3 x1\n"
         "E 8 103 big Eiche z3 x1\n"
         "B 1 Eiche x1: 2 2 4\n"
         "B 1 Eiche x1: 2 2 4\n"
         "B 1 Eiche x1: 6 2 7\n"
         "M Eiche | S#big.S01 | 190000\n"},
        {"a count beyond 32 bits", {wide}, {"wide.S01", "wide.S01"},
         "opened as Sammel.S00\n"
         "E 1 101 wide Eiche z1 x0\n"
         "E 3 101 wide Eiche z1 x0\n"
         "E 2 102 wide Eiche z2 x1\n"
         "E 4 102 wide Eiche z2 x1\n"
         "M Eiche | S#wide.S01 | 190000\n"
             + wideSaid + wideSaid + "unread 2\n"},
        {"a listed file missing ends the reading", {p, q}, {"q.S01", "p.S01", "fehlt.S01", "p.S01"},
         "not opened as Sammel.S00\n"
         "E 1 101 q eiche  z0 x3\n"
         "E 9 109 q eiche  z1 x3\n"
         "E 11 108 p Eiche z1 x1\n"
         "E 7 107 q eiche  z2 x3\n"
         "E 10 107 p Eiche z2 x1\n"
         "E 12 109 p Eiche z2 x1\n"
         "E 8 108 q eiche  z4 x3\n"
         "E 6 106 p Eiche z8 x1\n"
         "B 1 eiche  x3: 12 10 1 11\n"
         "M eiche  | S#p.S01 | 190000\n"
         "! fehlt.S01\rKein Zugriff auf die Datei.\n"},
        {"a damaged file ends the reading", {p, q, damaged}, {"q.S01", "p.S01", "kaputt.S01", "p.S01"},
         "not opened as \n"
         "E 1 101 q eiche  z0 x3\n"
         "E 9 109 q eiche  z1 x3\n"
         "E 11 108 p Eiche z1 x1\n"
         "E 7 107 q eiche  z2 x3\n"
         "E 10 107 p Eiche z2 x1\n"
         "E 12 109 p Eiche z2 x1\n"
         "E 8 108 q eiche  z4 x3\n"
         "E 6 106 p Eiche z8 x1\n"
         "B 1 eiche  x3: 12 10 1 11\n"
         "M eiche  | S#p.S01 | 190000\n"
         "! Die Auftragsdatei kaputt.S01 ist beschädigt (Zeilen vor der Kopfzeile oder mehrere Kopfzeilen) "
         "und wird nicht geöffnet!\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openCollective(c.members, c.listed), c.expected) << c.what;
}

namespace {

// Generated orders with many clashes: Count rows each, ids from First,
// positions with many ties, rows without a .Z line, and blocks whose
// members refer to rows of the order, to ids no row has, and to ids of
// other orders.
Member generated(const std::string& File, const std::string& Material, int First, int Count, int Factor)
{
    Member m{File, Material, {}, {}, Factor};
    for (int i = 0; i < Count; ++i)
        m.rows.push_back({First + i * 2 % Count, i % 5 == 4 ? -1 : i % 7, 1 + i % 3});
    for (int k = 0; k < Count / 4; ++k)
        m.blocks.push_back({k % 3 + 1, 1 + k % 2, {First + k, First + Count + k, k + 1}});
    return m;
}

} // namespace

// Many files, many clashes: the printout is long, so its digest stands for
// it (with the counts, which tell a missing file from a changed order).
TEST(CollectiveReading, ManyListedFiles)
{
    const std::vector<Member> members{generated("g1.S01", "Eiche", 1, 40, 1), generated("g2.S01", "eiche", 20, 40, 2),
                                      generated("g3.S01", "Buche", 1, 33, 1), generated("g4.S02", "Kiefer", 7, 12, 1)};
    std::vector<std::string> listed;
    for (int k = 0; k < 30; ++k)
        listed.push_back(members[static_cast<std::size_t>(k * 7 % 11 % 4)].file);
    const std::string opened = openCollective(members, listed);
    EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 1213);
    EXPECT_EQ(digest(opened), "2efdf3741ddeeb33");
}

// An ordinary order of several files (one per material, a material twice)
// is read file by file in the same way.
TEST(CollectiveReading, OrderOfSeveralFiles)
{
    TempFolder t;
    const OrderFolderScope folder(t.path());
    std::vector<Member> members{generated("k.S01", "Eiche", 1, 40, 1), generated("k.S02", "Buche", 5, 30, 2),
                                generated("k.S03", " eiche", 1, 25, 1), generated("k.S10", "Kiefer", 30, 12, 1)};
    for (const Member& m : members)
        writeMember(t, m);
    TOrderDoc doc;
    RecordingUi ui;
    const bool opened = OpenOrderFiles(doc, t.file("k.S01"), &ui);
    const std::string s = printout(doc, ui, opened);
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 137);
    EXPECT_EQ(digest(s), "0ef9103026310be8");
}

// The shipped sample as members of a collective order, one of its files
// listed twice: the second reading of it gets new ids.
TEST(CollectiveReading, ShippedSample)
{
    TempFolder t;
    const OrderFolderScope folder(t.path());
    for (const char* f : {"Unterschrank.S01", "Unterschrank.S02"})
        std::filesystem::copy_file(std::string(VELTO_SOURCE_DIR) + "/data/Auftraege/" + f, t.file(f));
    writeBytes(t.file("Sammel.S00"), collectiveFile({"Unterschrank.S01", "Unterschrank.S02", "Unterschrank.S01"}));
    TOrderDoc doc;
    RecordingUi ui;
    const bool opened = LoadOrderFile(doc, t.file("Sammel.S00"), true, &ui);
    EXPECT_EQ(printout(doc, ui, opened),
         "opened as Sammel.S00\n"
         "E 1 1 Unterschrank Spanplatte 19 z0 x2\n"
         "E 2 2 Unterschrank Spanplatte 19 z0 x1\n"
         "E 3 3 Unterschrank Spanplatte 19 z0 x2\n"
         "E 4 4 Unterschrank Spanplatte 19 z0 x1\n"
         "E 5 5 Unterschrank Spanplatte 19 z0 x1\n"
         "E 6 6 Unterschrank Spanplatte 19 z0 x1\n"
         "E 7 7 Unterschrank Spanplatte 19 z0 x2\n"
         "E 8 8 Unterschrank Spanplatte 19 z0 x2\n"
         "E 9 9 Unterschrank Spanplatte 19 z0 x1\n"
         "E 10 10 Unterschrank Spanplatte 19 z0 x2\n"
         "E 11 11 Unterschrank Spanplatte 19 z0 x1\n"
         "E 12 12 Unterschrank Spanplatte 19 z0 x4\n"
         "E 13 13 Unterschrank HDF 3 z0 x1\n"
         "E 14 14 Unterschrank HDF 3 z0 x1\n"
         "E 15 15 Unterschrank HDF 3 z0 x1\n"
         "E 16 1 Unterschrank Spanplatte 19 z0 x2\n"
         "E 17 2 Unterschrank Spanplatte 19 z0 x1\n"
         "E 18 3 Unterschrank Spanplatte 19 z0 x2\n"
         "E 19 4 Unterschrank Spanplatte 19 z0 x1\n"
         "E 20 5 Unterschrank Spanplatte 19 z0 x1\n"
         "E 21 6 Unterschrank Spanplatte 19 z0 x1\n"
         "E 22 7 Unterschrank Spanplatte 19 z0 x2\n"
         "E 23 8 Unterschrank Spanplatte 19 z0 x2\n"
         "E 24 9 Unterschrank Spanplatte 19 z0 x1\n"
         "E 25 10 Unterschrank Spanplatte 19 z0 x2\n"
         "E 26 11 Unterschrank Spanplatte 19 z0 x1\n"
         "E 27 12 Unterschrank Spanplatte 19 z0 x4\n"
         "M Spanplatte 19 | S#Unterschrank.S01 | 190000\n"
         "M HDF 3 | S#Unterschrank.S02 | 30000\n");
}

// What another machine or a damaged file brings to a collective order: the
// list with a byte-order mark and lone CRs, with a long run of CRs, in
// UTF-16 (refused with a message: none of its lines would be read, and it
// would open as an empty list), a listed order in UTF-16 (refused so, the
// message saying that the collective order is not opened), a listed name
// spelt in another letter case than its file, and a listed name at which
// a pipe or a folder stands, or a link the user put there, an entry
// without a name, and one listing another material than its file holds.
// The reading never waits and says which file it could not read, or which
// entry names none; what opens saves to a list that opens the same again.
TEST(CollectiveReading, DamagedListsAndWhatStandsAtAListedName)
{
    TempFolder t;
    const OrderFolderScope folder(t.path());
    writeMember(t, Member{"p.S01", "Eiche", {{1, 1}, {2, 2}}});
    TempFolder elsewhere;
    writeMember(elsewhere, Member{"x.S01", "Buche", {{7, 1}}});
    ASSERT_EQ(::mkfifo(t.file("pipe.S01").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(t.file("ordner.S01").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(elsewhere.file("x.S01").c_str(), t.file("link.S01").c_str()), 0);
    const std::string list = collectiveFile({"p.S01"});
    std::string crOnly = list;
    crOnly.erase(std::remove(crOnly.begin(), crOnly.end(), '\n'), crOnly.end());
    std::string utf16 = "\xff\xfe";
    for (const char c : list)
        utf16 += std::string{c, '\0'};
    std::string member = "\xff\xfe";
    for (const char c : readBytes(t.file("p.S01")))
        member += std::string{c, '\0'};
    writeBytes(t.file("u.S01"), member);
    const std::size_t firstListed = list.find("LA");
    const std::string p = "E 1 101 p Eiche z1 x1\nE 2 102 p Eiche z2 x1\nM Eiche | S#p.S01 | 190000\n";
    const struct {
        const char* what;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"byte-order mark, lone CRs", "\xef\xbb\xbf" + crOnly, "opened as Sammel.S00\n" + p},
        {"a run of 100,000 CRs", list.substr(0, firstListed) + std::string(100000, '\r') + list.substr(firstListed),
         "opened as Sammel.S00\n" + p},
        {"UTF-16", utf16,
         "not opened as Sammel.S00\n! Sammel.S00 ist keine Auftragsdatei, die das Programm lesen kann (UTF-16-Text "
         "oder gar kein Text), und wird nicht geöffnet. Ein Auftrag wird als ANSI- oder UTF-8-Text gelesen.\n"},
        {"a listed order in UTF-16", collectiveFile({"p.S01", "u.S01"}),
         "not opened as \n" + p
             + "! u.S01, im Sammelauftrag Sammel.S00 genannt, ist keine Auftragsdatei, die das Programm lesen kann "
               "(UTF-16-Text oder gar kein Text). Der Sammelauftrag wird nicht geöffnet. Ein Auftrag wird als ANSI- "
               "oder UTF-8-Text gelesen.\n"},
        {"a listed name in another letter case", collectiveFile({"P.s01"}),
         "opened as Sammel.S00\nE 1 101 p Eiche z1 x1\nE 2 102 p Eiche z2 x1\nM Eiche | S#P.s01 | 190000\n"},
        {"a pipe at a listed name", collectiveFile({"p.S01", "pipe.S01"}),
         "not opened as Sammel.S00\n" + p + "! pipe.S01\rKein Zugriff auf die Datei.\n"},
        {"a folder at a listed name", collectiveFile({"ordner.S01"}),
         "not opened as Sammel.S00\n! ordner.S01\rKein Zugriff auf die Datei.\n"},
        {"an entry with an empty name", collectiveFile({"p.S01", ""}),
         "not opened as Sammel.S00\n" + p
             + "! Der 2. Eintrag des Sammelauftrags Sammel.S00 nennt keinen Auftrag: sein Name ist leer.\n"},
        {"a link to an order elsewhere", collectiveFile({"link.S01"}),
         "opened as Sammel.S00\nE 7 107 link Buche z0 x1\nM Buche | S#link.S01 | 190000\n"},
        {"a listed material the file no longer holds",
         "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\nLA \"p.S01\" M\"Buche\" N\"S#p.S01\" e\r\n",
         "opened as Sammel.S00\n" + p},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(t.file("Sammel.S00"), c.bytes);
        TOrderDoc doc;
        RecordingUi ui;
        const bool read = LoadOrderFile(doc, t.file("Sammel.S00"), true, &ui);
        EXPECT_EQ(printout(doc, ui, read), c.expected);
        if (!read)
            continue;
        // What opens is saved (as after a run) and opens again the same,
        // each entry with the NC base name its file's record has; saved
        // again, it is written byte for byte.
        ASSERT_TRUE(SaveCollectiveOrderFile(doc, &ui));
        doc.ReleaseFile();
        const std::string saved = readBytes(t.file("Sammel.S00"));
        for (const auto& m : doc.Ord.Materialien)
            EXPECT_NE(saved.find(" M\"" + m->Material.str() + "\" N\"" + m->NCName.str() + "\" e\r\n"), std::string::npos)
                << saved;
        TOrderDoc again;
        RecordingUi reopening;
        const bool reread = LoadOrderFile(again, t.file("Sammel.S00"), true, &reopening);
        EXPECT_EQ(printout(again, reopening, reread), c.expected);
        ASSERT_TRUE(SaveCollectiveOrderFile(again, &reopening));
        EXPECT_EQ(readBytes(t.file("Sammel.S00")), saved);
    }
}
