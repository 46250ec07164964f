// Collective orders through the real kernel: every member order is cut as
// often as it asks, with its own series factor, and a collective run
// leaves the member orders' NC files as they are. And the shipped sample
// cuts what its parts list shows.
#include "RunFixture.h"

#include "common/Language.h"
#include "common/LineReader.h"
#include "order/files/CollectiveOrder.h"
#include "order/run/Consumption.h"
#include "order/files/OrderFiles.h"
#include "tests/support/FailWrites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

using namespace velto;
using namespace velto::runtest;

namespace {

// The order files of the run fixture as order Name with series factor
// Factor: Run1.S01 (Eiche 19) and, with Both, Run1.S02 (Buche 16), each
// with its companion files and its own NC base name in the header.
void writeMember(const std::string& Name, int Factor, bool Both)
{
    const std::string fx = std::string(VELTO_TEST_DIR) + "/fixtures/order/Run1.";
    for (const char* k : {"01", "02"}) {
        if (!Both && std::string(k) == "02")
            continue;
        std::string s = readBytes(fx + "S" + k);
        const std::size_t nc = s.find("\"Run1#");
        s.replace(nc + 1, 4, Name);
        // Field 18 of settings line 1 is the series factor (3 in the fixture).
        const std::string series = " 28000 20700 3 8000 ";
        const std::size_t f = s.find(series);
        s.replace(f, series.size(), " 28000 20700 " + std::to_string(Factor) + " 8000 ");
        writeBytes(Stucklistenpfad + Name + ".S" + k, s);
        for (const char* c : {"N", "Z"})
            writeBytes(Stucklistenpfad + Name + "." + c + k, readBytes(fx + c + k));
    }
}

// What the NC files and plans of one material say was cut.
struct Cut {
    int pieces = 0;              // part pieces on the plans, times their repetitions
    std::map<int, int> ncrCount; // element number -> quantity of its I lines
    Currency partsArea;          // consumption: area of the parts, m2
};

Cut cutOf(TOrdDat& Ord, const std::string& Material)
{
    Cut c;
    for (const auto& m : Ord.Materialien) {
        if (!SameTextTrim(m->Material.str(), Material))
            continue;
        for (const TSchnittplan& p : m->Schnittplane)
            for (const TVTeil& t : p.Teile)
                if (t.Typ == 1)
                    c.pieces += p.Anzahl;
        const std::string ncr = readBytes(NCDatenPfad + m->NCName.str() + ".ncr");
        std::size_t at = 0;
        while ((at = ncr.find("\r\nI", at)) != std::string::npos) {
            at += 3;
            const std::string line = ncr.substr(at, ncr.find("\r\n", at) - at);
            // Part lines only: a filler part's flags have their 4th digit set.
            const std::size_t flags = line.find(" F\"");
            if (flags == std::string::npos || line[flags + 6] == '1')
                continue;
            int partNo = 0, z = 0, s = 0;
            if (std::sscanf(line.c_str(), "%d Z%d s%d", &partNo, &z, &s) == 3)
                c.ncrCount[z] += s;
        }
    }
    MaterialConsumption(Ord, Material);
    for (const auto& m : Ord.Materialien)
        if (SameTextTrim(m->Material.str(), Material))
            c.partsArea = m->SumTeileflache;
    return c;
}

std::map<std::string, std::string> folderBytes(const std::string& Folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(Folder))
        out[e.path().filename().string()] = readBytes(e.path().string());
    return out;
}

const char* const Materials[] = {"Eiche 19", "Buche 16"};

} // namespace

// Alpha asks for its Eiche 19 rows once (factor 1), Beta for its Eiche 19
// and Buche 16 rows three times (factor 3). The collective of both cuts on
// its plans, lists in its .ncr and consumes what both alone do together,
// and neither its first run nor a second one touches a member's NC files.
TEST(CollectiveRun, CollectiveFactorsEachMemberCutAsOftenAsItAsks)
{
    ProgramFolder f;
    writeMember("Alpha", 1, false);
    writeMember("Beta", 3, true);

    std::map<std::string, Cut> alone[2];
    const char* const members[] = {"Alpha", "Beta"};
    for (int i = 0; i < 2; ++i) {
        TOrderDoc doc;
        ASSERT_TRUE(OpenOrderFiles(doc, Stucklistenpfad + members[i] + ".S01", &f.ui));
        TRunController run(doc);
        f.setup(run);
        run.SetAussenlange(doc.Ord.Param.aussenlange);
        ASSERT_TRUE(runWholeOrder(run)) << members[i];
        for (const char* m : Materials)
            alone[i][m] = cutOf(doc.Ord, m);
        doc.ReleaseFile();
    }
    ASSERT_GT(alone[0]["Eiche 19"].pieces, 0);
    const auto membersNc = folderBytes(NCDatenPfad);
    ASSERT_EQ(membersNc.size(), 9u) << "three files of Alpha's one material, six of Beta's two";
    const auto membersOrders = folderBytes(Stucklistenpfad);

    const std::string mixPath = Stucklistenpfad + "Mix.S00";
    ASSERT_TRUE(WriteCollectiveOrderFile(mixPath, {"Alpha.S01", "Beta.S01", "Beta.S02"}, Stucklistenpfad));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first collective run" : "second collective run");
        TOrderDoc mix;
        mix.Ord.Name = "Mix";
        ASSERT_TRUE(LoadCollectiveOrder(mix, mixPath, &f.ui));
        EXPECT_EQ(mix.Ord.Param.Serienfaktor, 1);
        // The counts shown are those cut: Alpha's 4 and 2, Beta's 12, 6 and 3.
        std::vector<int> counts;
        for (const auto& r : mix.Ord.Elemente)
            counts.push_back(r->stuck);
        std::sort(counts.begin(), counts.end());
        EXPECT_EQ(counts, (std::vector<int>{2, 3, 4, 6, 12}));

        TRunController run(mix);
        f.setup(run);
        run.SetAussenlange(mix.Ord.Param.aussenlange);
        ASSERT_TRUE(runWholeOrder(run));
        for (const char* m : Materials) {
            SCOPED_TRACE(m);
            const Cut both = cutOf(mix.Ord, m);
            const Cut& a = alone[0][m];
            const Cut& b = alone[1][m];
            EXPECT_EQ(both.pieces, a.pieces + b.pieces);
            std::map<int, int> sum = a.ncrCount;
            for (const auto& [z, n] : b.ncrCount)
                sum[z] += n;
            EXPECT_EQ(both.ncrCount, sum);
            EXPECT_EQ(both.partsArea, a.partsArea + b.partsArea);
        }
        mix.ReleaseFile();

        // The members' NC and order files are as they were; the collective
        // has its own.
        auto nc = folderBytes(NCDatenPfad);
        for (const auto& [name, bytes] : membersNc) {
            ASSERT_TRUE(nc.count(name)) << name;
            EXPECT_TRUE(nc[name] == bytes) << name;
        }
        for (const char* m : Materials)
            EXPECT_TRUE(nc.count(std::string("Mix#") + m + ".ncr")) << m;
        auto orders = folderBytes(Stucklistenpfad);
        for (const auto& [name, bytes] : membersOrders)
            EXPECT_TRUE(orders[name] == bytes) << name;
        EXPECT_NE(readBytes(mixPath).find("LA \"Beta.S02\" M\"Buche 16\" N\"Mix#Buche 16\" e"), std::string::npos);
    }

    // A collective order's window has no save: where its file cannot be
    // written after a run (here the disk is full), the message says that
    // the programs were written and the file not, and what helps, in the
    // box of the failure; the file keeps what it held.
    {
        const LanguageFileScope english{std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/English.txt"};
        LoadSharedMessageTexts();
        const std::string held = readBytes(mixPath);
        TOrderDoc mix;
        mix.Ord.Name = "Mix";
        ASSERT_TRUE(LoadCollectiveOrder(mix, mixPath, &f.ui));
        TRunController run(mix);
        f.setup(run);
        run.SetAussenlange(mix.Ord.Param.aussenlange);
        f.ui.texts.clear();
        for (const char* m : Materials) // the programs of the runs before
            QFile::remove(QString::fromStdString(NCDatenPfad + "Mix#" + m + ".ncr"));
        {
            const test::FailWrites full("Mix.S00");
            ASSERT_TRUE(runWholeOrder(run));
        }
        EXPECT_EQ(f.ui.texts, std::vector<std::string>{"The file Mix.S00 cannot be created.\r"
                                                       + LangText("ERROR", "NCOhneSammelauftrag")});
        EXPECT_EQ(readBytes(mixPath), held);
        for (const char* m : Materials)
            EXPECT_TRUE(QFile::exists(QString::fromStdString(NCDatenPfad + "Mix#" + m + ".ncr"))) << m;
        mix.ReleaseFile();
    }
    LoadSharedMessageTexts(); // those of the language before
}

// The shipped sample cuts what its parts list shows: one cabinet.
TEST(CollectiveRun, TheSampleOrderCutsThePiecesItsPartsListShows)
{
    ProgramFolder f;
    for (const char* sub : {"Auftraege", "Material"})
        copyFolder(std::string(VELTO_SOURCE_DIR) + "/data/" + sub, f.prog + sub + "/");
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, Stucklistenpfad + "Unterschrank.S01", &f.ui));
    EXPECT_EQ(doc.Ord.Param.Serienfaktor, 1);
    int listed = 0;
    for (const auto& r : doc.Ord.Elemente)
        listed += r->stuck;
    TRunController run(doc);
    f.setup(run);
    run.SetAussenlange(doc.Ord.Param.aussenlange);
    ASSERT_TRUE(runWholeOrder(run));
    int cut = 0;
    for (const auto& m : doc.Ord.Materialien)
        cut += cutOf(doc.Ord, m->Material.str()).pieces;
    EXPECT_EQ(listed, 23);
    EXPECT_EQ(cut, listed);
    doc.ReleaseFile();
}
