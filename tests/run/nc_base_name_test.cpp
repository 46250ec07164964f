// The NC programs of a material are named after the order and the material
// (order, "#", material), and the order records that name in a field of 200
// characters. A run writes its programs only under a name the order holds
// whole and its file can store, and that the NC folder takes, so that the
// results page, the copy to a medium and the next run find them; where a
// name does not do, the run does not start and says which materials and
// why.
#include "RunFixture.h"

#include "common/Language.h"
#include "common/Units.h"
#include "order/files/CollectiveOrder.h"
#include "order/files/CopyToMedium.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace velto;
using namespace velto::runtest;

namespace {

struct PlanningKernel {
    PlanningKernel() { ::setenv("FAKE_KALVI_RESULT", "plan", 1); }
    ~PlanningKernel() { ::unsetenv("FAKE_KALVI_RESULT"); }
};

// Text of Chars characters: Lead, then "x" up to the length.
std::string nameOf(std::size_t Chars, const std::string& Lead = std::string())
{
    std::string s = Lead;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); i += utf8Length(static_cast<unsigned char>(s[i])))
        ++chars;
    return s + std::string(Chars - chars, 'x');
}

// The run fixture's order files (Eiche 19, Buche 16) as order Name, opened.
// With Buche renamed, the second material is called so (rows, record and
// material file).
bool openAs(ProgramFolder& f, const std::string& Name, const std::string& Buche = "Buche 16")
{
    const std::string fx = std::string(VELTO_TEST_DIR) + "/fixtures/order/Run1.";
    for (const char* e : {"S01", "S02", "N01", "N02", "Z01", "Z02"})
        writeBytes(Stucklistenpfad + Name + "." + e, readBytes(fx + e));
    if (!OpenOrderFiles(f.doc, Stucklistenpfad + Name + ".S01", &f.ui))
        return false;
    if (Buche != "Buche 16") {
        writeBytes(Materiallistenpfad + Buche + ".vmf", f.material("Buche 16"));
        for (auto& row : f.doc.Ord.Elemente)
            if (row->Plakb.str() == "Buche 16")
                row->Plakb = Buche;
        for (auto& m : f.doc.Ord.Materialien)
            if (m->Material.str() == "Buche 16")
                m->Material = Buche;
    }
    return f.doc.Ord.Name.str() == Name;
}

std::string repeated(const std::string& Text, std::size_t Times)
{
    std::string s;
    for (std::size_t i = 0; i < Times; ++i)
        s += Text;
    return s;
}

// One reason of a refused run as its box gives it: the reason, the
// materials in quotes, the characters the order file lacks, what to do.
struct Refused {
    const char* reason; // ERROR keys
    const char* advice;
    std::vector<std::string> materials;
    std::string characters; // as the box shows them
};

std::string boxText(const std::vector<Refused>& Refusals)
{
    std::string text;
    for (const Refused& r : Refusals) {
        if (!text.empty())
            text += "\r\r";
        text += LangText("ERROR", r.reason) + "\r" + LangText("ERROR", "NCNameMaterial");
        for (const std::string& m : r.materials)
            text += "\r\"" + m + "\"";
        if (!r.characters.empty())
            text += "\r" + LangText("ERROR", "Zeichensatz1") + " " + r.characters;
        text += "\r" + LangText("ERROR", r.advice);
    }
    return text;
}

std::map<std::string, std::string> filesIn(const std::string& Folder)
{
    std::map<std::string, std::string> out;
    for (const QString& n : QDir(QString::fromStdString(Folder)).entryList(QDir::Files))
        out[n.toStdString()] = readBytes(Folder + n.toStdString());
    return out;
}

} // namespace

// Names whose programs' names have 200 characters at most run whole: every
// program is written under the name its material records, the results are
// read back from them, the order file names them, a copy to a medium takes
// them along. Characters count, not bytes: a name with umlauts is longer
// in memory (and on the disk) than in the order file.
TEST(NcBaseName, ProgramsOfTwoHundredCharactersAreWrittenUnderTheNameTheOrderRecords)
{
    PlanningKernel kernel;
    // "Eiche 19" and "Buche 16" have 8 characters: with "#", 191 for the
    // order leave 200.
    for (const std::string& name : {nameOf(191), nameOf(191, "Küche für Müller äöü ÄÖÜ ß ")}) {
        SCOPED_TRACE(name);
        ProgramFolder f;
        ASSERT_TRUE(openAs(f, name));
        TRunController run(f.doc);
        f.setup(run);
        run.SetKernelFolder(std::string(FAKE_KALVI_DIR) + "/ok");
        RunLog log;
        log.attach(run);
        runToEnd(run, {"Eiche 19", "Buche 16"});
        ASSERT_TRUE(log.success) << log.key;
        EXPECT_TRUE(f.ui.texts.empty());

        std::vector<std::string> expected;
        for (const char* m : {"Buche 16", "Eiche 19"})
            for (const char* e : {".ncf", ".ncg", ".ncr"})
                expected.push_back(name + "#" + m + e);
        EXPECT_EQ(f.ncFiles(), expected);
        for (const auto& m : f.doc.Ord.Materialien) {
            EXPECT_EQ(m->NCName.str(), name + "#" + m->Material.str());
            EXPECT_FALSE(m->Schnittplane.empty()) << m->Material.str();
        }
        f.doc.ReleaseFile();

        // The saved order names the programs whole, and the copy to a
        // medium takes every one of them.
        for (const char* e : {"S01", "S02"}) {
            std::string material, nc;
            ASSERT_TRUE(ReadOrderFileHeader(Stucklistenpfad + name + "." + e, material, nc));
            EXPECT_EQ(nc, name + "#" + material);
        }
        const std::string medium = f.prog + "Medium/";
        QDir().mkpath(QString::fromStdString(medium));
        CopyOrdersToMedium({Stucklistenpfad + name + ".S01"}, NCDatenPfad, medium, "Title", &f.ui);
        EXPECT_TRUE(f.ui.texts.empty());
        const auto copied = filesIn(medium);
        for (const std::string& p : expected)
            EXPECT_EQ(copied.count(p), 1u) << p;
    }
}

// A name the run could not write as the order records it stops the run
// before anything is deleted or written: one character more than the
// record holds (it would hold the name cut: "#Eiche 1" in place of
// "#Eiche 19", another material's programs once there is such a
// material), a blank at a material's end included; a name of fewer
// characters whose bytes on the disk the NC folder does not take (two
// bytes an umlaut); a character the order file's code page lacks (the
// save after the run would refuse the order, and the programs just written
// would belong to no order). The order keeps what it recorded, and the
// operator is told which materials and why, in the language chosen. A
// material that fits is named only when ticked with one that does not.
TEST(NcBaseName, NameTheOrderCannotRecordStopsTheRunBeforeAnythingIsWrittenAndSaysWhichMaterialsAndWhy)
{
    PlanningKernel kernel;
    const Refused record{"NCNameZuLang1", "NCNameZuLang2", {}, {}};
    const Refused folder{"NCNameOrdner1", "NCNameOrdner2", {}, {}};
    const Refused codePage{"NCNameZeichen1", "NCNameZeichen2", {}, {}};
    auto of = [](Refused r, std::vector<std::string> Materials, std::string Characters = {}) {
        r.materials = std::move(Materials);
        r.characters = std::move(Characters);
        return r;
    };
    struct Case {
        const char* name;
        std::string order;
        std::string buche;                 // the second material's name
        std::vector<std::string> ticked;
        std::vector<Refused> refused;      // what the box says
    };
    const std::string umlauts = repeated("ä", 110); // 220 bytes
    const std::string capitals = repeated("Ä", 30);
    const std::vector<Case> cases = {
        {"both one character too long", nameOf(192), "Buche 16", {"Eiche 19", "Buche 16"},
         {of(record, {"Eiche 19", "Buche 16"})}},
        {"umlauts count as one character", nameOf(192, "Küche für Müller äöü ÄÖÜ ß "), "Buche 16", {"Buche 16"},
         {of(record, {"Buche 16"})}},
        {"only the longer material", nameOf(188), "Buche 16 roh", {"Eiche 19", "Buche 16 roh"},
         {of(record, {"Buche 16 roh"})}},
        {"the longest order name", nameOf(200), "Buche 16", {"Eiche 19"}, {of(record, {"Eiche 19"})}},
        {"a blank at the end counts", nameOf(191), "Buche 16 ", {"Eiche 19", "Buche 16 "},
         {of(record, {"Buche 16 "})}},
        // 141 characters, 281 bytes: the first material's programs would
        // be written, the second's not.
        {"two-byte characters beyond the folder's names", umlauts, capitals, {"Eiche 19", capitals},
         {of(folder, {capitals})}},
        {"characters the order file lacks", "Łódź", "Buche 16",
         {"Eiche 19", "Buche 16"}, {of(codePage, {"Eiche 19", "Buche 16"}, "Ł ź")}},
        {"two reasons", nameOf(188, "Łódź "), "Buche 16 roh", {"Eiche 19", "Buche 16 roh"},
         {of(record, {"Buche 16 roh"}), of(codePage, {"Eiche 19", "Buche 16 roh"}, "Ł ź")}},
    };
    for (const char* language : {"Deutsch.txt", "English.txt"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            ProgramFolder f;
            const LanguageFileScope scope{std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/" + language};
            ASSERT_TRUE(openAs(f, c.order, c.buche));
            // Programs an earlier run left: those the order records (its
            // files are Run1's) and one under the whole name.
            writeBytes(f.ncPath("Run1#Eiche 19.ncr"), "recorded");
            writeBytes(f.ncPath(c.order + "#Eiche 19.ncr"), "whole name");
            const std::vector<std::string> ncBefore = f.ncFiles();
            const auto ordersBefore = filesIn(Stucklistenpfad);
            std::vector<std::string> recorded;
            for (const auto& m : f.doc.Ord.Materialien)
                recorded.push_back(m->NCName.str());

            TRunController run(f.doc);
            f.setup(run);
            run.SetKernelFolder(std::string(FAKE_KALVI_DIR) + "/ok");
            RunLog log;
            log.attach(run);
            runToEnd(run, c.ticked);

            EXPECT_FALSE(log.success);
            EXPECT_EQ(log.key, c.refused.front().reason);
            EXPECT_TRUE(run.MessageError());
            EXPECT_EQ(log.results, 0);
            EXPECT_TRUE(log.started.empty());
            EXPECT_FALSE(run.RunDone()) << "closing the panel saves nothing";
            EXPECT_EQ(f.ncFiles(), ncBefore);
            EXPECT_EQ(filesIn(Stucklistenpfad), ordersBefore);
            std::vector<std::string> after;
            for (const auto& m : f.doc.Ord.Materialien)
                after.push_back(m->NCName.str());
            EXPECT_EQ(after, recorded);

            ASSERT_EQ(f.ui.texts.size(), 1u);
            EXPECT_EQ(f.ui.texts[0], boxText(c.refused));
            EXPECT_EQ(f.ui.flags[0], MbIconError);
            // Both texts are the language's own and whole ("#" starts no
            // comment in a language file).
            EXPECT_NE(LangText("ERROR", "NCNameZuLang1").find(language[0] == 'D' ? "zu lang" : "too long"),
                      std::string::npos);
            EXPECT_NE(LangText("ERROR", "NCNameZuLang2").find(language[0] == 'D' ? "# und" : "# and"),
                      std::string::npos);
            f.doc.ReleaseFile();
        }
}
