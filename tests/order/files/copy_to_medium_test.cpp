#include "order/files/CopyToMedium.h"

#include "TestSupport.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "order/files/OrderFiles.h"
#include "platform/FileGroup.h"
#include "tests/support/CaseInsensitiveFolder.h"
#include "tests/support/FailWrites.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/OrderSaveHeld.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <set>

using namespace velto;
using namespace velto::test;

namespace {

// What follows a file that kept the order from the medium.
const std::string NotCopied = "The order was not copied to the medium; the files there are unchanged.";

// An order file's header naming the material and its NC base name.
std::string Header(const std::string& Material, const std::string& NC)
{
    return "\"Zuta2000\" 1 \"" + Material + "\" 190 \"" + NC + "\" 100 e\r\nA 0 e\r\n";
}

std::string Line(const std::string& File, const std::string& Material, const std::string& NC)
{
    return "LA \"" + File + "\" M\"" + Material + "\" N\"" + NC + "\" e\r\n";
}

using Files = std::map<std::string, std::string>; // name -> bytes

struct MediumCopyTest : ::testing::Test {
    TempFolder t;
    std::string orders = t.file("Auftraege/"), nc = t.file("NCDaten/"), medium = t.file("Medium/");
    RecordingUi ui;
    const LanguageFileScope english{std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/English.txt"};

    void SetUp() override
    {
        LoadSharedMessageTexts();
        for (const std::string& f : {orders, nc, medium})
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(f)));
    }
    static void Put(const std::string& Folder, const Files& F)
    {
        for (const auto& [name, bytes] : F)
            writeBytes(Folder + name, bytes);
    }
    Files OnTheMedium() const
    {
        Files out;
        for (const QString& f : QDir(QString::fromStdString(medium)).entryList(QDir::Files))
            out[f.toStdString()] = readBytes(medium + f.toStdString());
        return out;
    }
    TMediumCopy Copy(const std::vector<std::string>& Chosen)
    {
        std::vector<std::string> paths;
        for (const std::string& c : Chosen)
            paths.push_back(orders + c);
        return CopyOrdersToMedium(paths, nc, medium, "Title", &ui);
    }
};

} // namespace

// What goes onto the medium, and over what: the order's files (not a
// collective order of its name), the programs its headers or a collective
// order's lines name, also those of another order, over older files of
// their names. A name the medium holds for the other kind is refused.
TEST_F(MediumCopyTest, CopiesOrdersWithTheProgramsTheyName)
{
    const std::string a = Header("Eiche 19", "A#Eiche 19"), neu = Header("Eiche 19", "Alt#Eiche 19");
    const std::string dotted = Header("Span.platte 19", "D#Span.platte 19");
    const Files orderFolder = {
        {"A.S01", a},
        {"A.N01", "grooves"},
        {"A.pdf", "a list"},
        {"A.S00", "a collective order of the order's name"},
        {"AB.S01", Header("Eiche 19", "AB#Eiche 19")},
        {"Neu1.S01", neu},
        {"D.S01", dotted},
        {"S.S00", Line("A.S01", "Eiche 19", "S#Eiche 19") + Line("B.S01", "Buche 16", "B#Buche 16")
                      + Line("x.S01", "y", "../secret") + Line("z.S01", "y", "/etc/passwd")},
        {"T.S00", Line("A.S01", "Eiche 19", "A#Eiche 19")},
    };
    const Files ncFolder = {
        {"A#Eiche 19.ncr", "A r"},
        {"A#Eiche 19.ncg", "A g"},
        {"AB#Eiche 19.ncr", "AB r"},
        {"Alt#Eiche 19.ncr", "Alt, run again"},
        {"S#Eiche 19.ncr", "S r"},
        {"B#Buche 16.ncr", "B r"},
        {"D#Span.platte 19.ncr", "D r"},
        {"D#Span.ncr", "another material's"},
    };
    const std::string onMedium = "of an earlier run, on the medium";
    struct Case {
        const char* why;
        Files before; // on the medium
        std::vector<std::string> chosen;
        Files after; // everything on the medium afterwards
        std::vector<std::string> refused;
        std::string said; // the file that holds the name, on the medium
    } const cases[] = {
        {"an order: its files and programs",
         {},
         {"A.S01"},
         {{"A.S01", a}, {"A.N01", "grooves"}, {"A.pdf", "a list"}, {"A#Eiche 19.ncr", "A r"}, {"A#Eiche 19.ncg", "A g"}},
         {},
         ""},
        {"an order saved from another and not run: that order's programs, over older ones",
         {{"Alt#Eiche 19.ncr", onMedium}, {"Alt.S01", "the other order"}},
         {"Neu1.S01"},
         {{"Neu1.S01", neu}, {"Alt#Eiche 19.ncr", "Alt, run again"}, {"Alt.S01", "the other order"}},
         {},
         ""},
        {"over an older copy: its other order files and companions go, in any spelling; programs and other "
         "files stay",
         {{"A.S01", "older"}, {"a.s02", "older material 2"}, {"A.N02", "older"}, {"A.z01", "older"},
          {"A#Eiche 19.ncx", onMedium}, {"A.txt", "a note"}},
         {"A.S01"},
         {{"A.S01", a}, {"A.N01", "grooves"}, {"A.pdf", "a list"}, {"A#Eiche 19.ncr", "A r"}, {"A#Eiche 19.ncg", "A g"},
          {"A#Eiche 19.ncx", onMedium}, {"A.txt", "a note"}},
         {},
         ""},
        {"a material's dot is no extension",
         {},
         {"D.S01"},
         {{"D.S01", dotted}, {"D#Span.platte 19.ncr", "D r"}},
         {},
         ""},
        {"a collective order, the first chosen only; no program from outside the NC folder",
         {{"S#Eiche 19.ncr", onMedium}},
         {"S.S00", "T.S00"},
         {{"S.S00", orderFolder.at("S.S00")}, {"S#Eiche 19.ncr", "S r"}, {"B#Buche 16.ncr", "B r"}},
         {},
         ""},
        {"an order beside a collective order of its name on the medium",
         {{"A.S00", "collective"}},
         {"A.S01", "D.S01"},
         {{"A.S00", "collective"}},
         {"A.S01"},
         "A.S00"},
        {"a collective order beside an order of its name on the medium",
         {{"s.S01", "order"}},
         {"S.S00"},
         {{"s.S01", "order"}},
         {"S.S00"},
         "s.S01"},
    };
    Put(orders, orderFolder);
    Put(nc, ncFolder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (const auto& [name, bytes] : OnTheMedium())
            QFile::remove(QString::fromStdString(medium + name));
        Put(medium, c.before);
        ui.texts.clear();
        const TMediumCopy done = Copy(c.chosen);
        EXPECT_EQ(OnTheMedium(), c.after);
        std::set<std::string> copied, written;
        for (const std::string& f : done.Copied)
            copied.insert(f.substr(medium.size()));
        for (const auto& [name, bytes] : c.after)
            if (!c.before.count(name) || c.before.at(name) != bytes)
                written.insert(name);
        EXPECT_EQ(copied, written);
        std::vector<std::string> refused;
        for (const std::string& f : done.Refused)
            refused.push_back(f.substr(orders.size()));
        EXPECT_EQ(refused, c.refused);
        if (c.said.empty())
            EXPECT_TRUE(ui.texts.empty()) << ui.texts.front();
        else
            EXPECT_EQ(ui.texts, std::vector<std::string>{BaseNameTakenMessage(medium + c.said)});
    }
}

// On a medium that ignores letter case (a FAT stick, a share) an older
// copy's file in another spelling of a new file's name is that file: it
// stays, with the new contents, while the older copy's other files go.
TEST_F(MediumCopyTest, OnAMediumThatIgnoresLetterCaseTheNewFilesStay)
{
    const std::string a = Header("Eiche 19", "A#Eiche 19");
    Put(orders, {{"A.S01", a}, {"A.N01", "grooves"}});
    for (const auto kind : {CaseInsensitiveFolder::Kind::Share, CaseInsensitiveFolder::Kind::FatStick}) {
        CaseInsensitiveFolder stick(kind);
        SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(stick);
        Put(stick.path(), {{"a.s01", "older"}, {"A.n01", "older grooves"}, {"a.N02", "older"}, {"A.z01", "older"}});
        ui.texts.clear();
        CopyOrdersToMedium({orders + "A.S01"}, nc, stick.path(), "Title", &ui);
        EXPECT_TRUE(ui.texts.empty()) << ui.texts.front();
        std::vector<std::string> stored;
        for (const std::string& name : stick.storedNames())
            stored.push_back(QString::fromStdString(name).toUpper().toStdString());
        EXPECT_EQ(stored, (std::vector<std::string>{"A.N01", "A.S01"}));
        EXPECT_EQ(readBytes(stick.file("A.S01")), a);
        EXPECT_EQ(readBytes(stick.file("A.N01")), "grooves");
    }
}

// An order whose files cannot all go onto the medium (a full medium) puts
// none there: the older copy stays as it was, the user is told which file
// failed and why, and the copy ends.
TEST_F(MediumCopyTest, AnOrderThatCannotBeWrittenWholeLeavesTheOlderCopy)
{
    Put(orders, {{"A.S01", Header("Eiche 19", "A#Eiche 19")}, {"A.N01", "grooves"}, {"B.S01", Header("Buche", "B")}});
    Put(nc, {{"A#Eiche 19.ncr", "A r"}});
    const Files older = {{"A.S01", "older"}, {"A.N02", "older grooves"}};
    Put(medium, older);
    const FailWrites full("A#Eiche 19.ncr");
    const TMediumCopy done = Copy({"A.S01", "B.S01"});
    EXPECT_TRUE(done.Copied.empty());
    EXPECT_EQ(OnTheMedium(), older);
    EXPECT_EQ(ui.texts, std::vector<std::string>{"The file A#Eiche 19.ncr cannot be created.\r"
                                                 + std::string(std::strerror(ENOSPC)) + "\r" + NotCopied});
}

// The medium reports an error while the copy's files are put in place: the
// older copy stays as it was, and the user is told that copying met it.
TEST_F(MediumCopyTest, ADiskErrorWhileCopyingLeavesTheOlderCopyAndSaysSo)
{
    Put(orders, {{"A.S01", Header("Eiche 19", "A#Eiche 19")}});
    const Files older = {{"A.S01", "older"}, {"A.N02", "older grooves"}};
    Put(medium, older);
    const SafeFileSyncHook failing([](const std::string&) { return EIO; });
    EXPECT_TRUE(Copy({"A.S01"}).Copied.empty());
    EXPECT_EQ(OnTheMedium(), older);
    EXPECT_EQ(ui.texts, std::vector<std::string>{"The disk reported an error while copying.\r" + NotCopied + "\r"
                                                 + std::strerror(EIO)});
}

// A tool removes the journal of the copy on the medium while its files are
// put in place: the copy gives back what it did and says that another
// program removed or took over its journal, not that the files there are
// unchanged, which it cannot know.
TEST_F(MediumCopyTest, AJournalRemovedWhileCopyingIsSaid)
{
    Put(orders, {{"A.S01", Header("Eiche 19", "A#Eiche 19")}});
    const Files older = {{"A.S01", "older"}, {"A.N02", "older grooves"}};
    Put(medium, older);
    const SafeFilePutHook removing([&](const std::string&) {
        ::unlink((medium + ".A.journal").c_str());
        return 0;
    });
    EXPECT_TRUE(Copy({"A.S01"}).Copied.empty());
    EXPECT_EQ(OnTheMedium(), older);
    EXPECT_EQ(ui.texts, std::vector<std::string>{TextWithName("ERROR", "KopieZurueckgenommen", "A")});
}

// A file of the older copy that cannot be removed takes the whole copy
// back, as a save of the order does: the medium holds the older copy as it
// was, never a mix, and the user is told which file and why.
TEST_F(MediumCopyTest, AFileOfTheOlderCopyThatCannotBeRemovedTakesTheCopyBack)
{
    const std::string a = Header("Eiche 19", "A#Eiche 19");
    Put(orders, {{"A.S01", a}});
    const Files older = {{"A.S01", "older"}, {"A.N02", "older grooves"}};
    Put(medium, older);
    const ImmutableFile kept(medium + "A.N02");
    if (!kept.made())
        GTEST_SKIP() << "No file can be made immutable here";
    EXPECT_TRUE(Copy({"A.S01"}).Copied.empty());
    EXPECT_EQ(OnTheMedium(), older);
    EXPECT_EQ(ui.texts, std::vector<std::string>{"The file A.N02 cannot be removed.\r"
                                                 + std::string(std::strerror(EPERM)) + "\r" + NotCopied});
}

// Whatever keeps an order from the medium, the user is told which file and
// that nothing of the order was copied, as a file error: a write-protected
// file of the older copy, a full medium, a medium that takes no writing,
// and a name longer than the medium's folder takes for the copy's files
// beside it.
TEST_F(MediumCopyTest, EveryRefusalSaysTheOrderWasNotCopied)
{
    const std::string longName(240, 'k');
    const Files older = {{"A.S01", "older"}, {"A.S03", "older third"}};
    const struct Case {
        const char* why;
        std::string order;
        std::function<void()> prepare;
        std::string said;
    } cases[] = {
        {"a write-protected first file", "A",
         [&] { ::chmod((medium + "A.S01").c_str(), 0444); },
         "A.S01 The file is write-protected."},
        {"a write-protected file of the older copy", "A",
         [&] { ::chmod((medium + "A.S03").c_str(), 0444); },
         "A.S03 The file is write-protected."},
        {"a medium that takes no writing", "A",
         [&] { ::chmod(medium.c_str(), 0555); },
         "A.S01 The file is write-protected.\r" + std::string(std::strerror(EACCES))},
        {"a name too long for the medium", longName, [] {},
         longName + ".S01\r" + LangText("ERROR", "NameZuLang")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Put(orders, {{c.order + ".S01", Header("Eiche 19", c.order + "#Eiche 19")}, {c.order + ".N01", "grooves"}});
        Put(medium, older);
        c.prepare();
        ui.texts.clear();
        ui.captions.clear();
        ui.flags.clear();
        EXPECT_TRUE(Copy({c.order + ".S01"}).Copied.empty());
        ::chmod(medium.c_str(), 0755);
        EXPECT_EQ(OnTheMedium(), older);
        ASSERT_EQ(ui.texts.size(), 1u);
        EXPECT_TRUE(ui.texts[0].starts_with(c.said)) << ui.texts[0];
        EXPECT_TRUE(ui.texts[0].find(NotCopied) != std::string::npos) << ui.texts[0];
        EXPECT_EQ(ui.captions, std::vector<std::string>{MsgBoxCaption});
        EXPECT_EQ(ui.flags, std::vector<int>{MbIconError});
        for (const auto& [name, bytes] : older)
            ::chmod((medium + name).c_str(), 0644);
    }
    // A full medium: the failing file is not the order's first.
    ui.texts.clear();
    ui.captions.clear();
    ui.flags.clear();
    Put(nc, {{"A#Eiche 19.ncr", "A r"}});
    const FailWrites full("A#Eiche 19.ncr");
    EXPECT_TRUE(Copy({"A.S01"}).Copied.empty());
    EXPECT_EQ(OnTheMedium(), older);
    EXPECT_EQ(ui.captions, std::vector<std::string>{MsgBoxCaption});
    EXPECT_EQ(ui.flags, std::vector<int>{MbIconError});
}

// The order's files are read while no save of it is under way: while
// another instance saves it for the whole wait, nothing of it is copied
// and the user is told why.
TEST_F(MediumCopyTest, AnOrderAnotherInstanceIsSavingIsNotCopied)
{
    Put(orders, {{"A.S01", Header("Eiche 19", "A#Eiche 19")}});
    const OrderLockWaitScope wait(std::chrono::milliseconds(100));
    OtherProcess saving([&](OtherProcess& P) { return HoldOrderSave(P, orders, "A"); });
    char c = 0;
    ASSERT_TRUE(saving.listen(c));
    EXPECT_TRUE(Copy({"A.S01"}).Copied.empty());
    EXPECT_TRUE(OnTheMedium().empty());
    EXPECT_EQ(ui.texts, std::vector<std::string>{
                            "A.S01 is being saved or read by another instance of the program at this moment, and "
                            "that has not ended within a few seconds.\rThe order was not copied to the medium. "
                            "Please copy it again in a moment."});
    saving.tell('e');
    EXPECT_EQ(saving.finish(), 0);
    EXPECT_EQ(Copy({"A.S01"}).Copied, std::vector<std::string>{medium + "A.S01"});
}

// The copy ends with its message where there is nothing to copy to, and a
// chosen order that does not exist is asked about.
TEST_F(MediumCopyTest, EndsWithoutAMediumAndAsksAboutMissingOrders)
{
    Put(orders, {{"A.S01", Header("Eiche 19", "A#Eiche 19")}});
    for (const std::string& target : {std::string(), t.file("NoMedium/")}) {
        ui.texts.clear();
        const TMediumCopy done = CopyOrdersToMedium({orders + "A.S01"}, nc, target, "Title", &ui);
        EXPECT_TRUE(done.Copied.empty());
        EXPECT_EQ(ui.texts, std::vector<std::string>{target.empty()
                                                         ? "No removable medium found: please plug one in."
                                                         : "Access denied\rDiskette drive: " + target});
    }
    // No: the copy ends; Yes: the next file is copied.
    for (const int answer : {IdNo, IdYes}) {
        ui.texts.clear();
        ui.answers = {answer};
        const TMediumCopy done = Copy({"Fehlt.S01", "A.S01"});
        EXPECT_EQ(ui.texts, std::vector<std::string>{"Fehlt.S01\rThe file does not exist."});
        EXPECT_EQ(done.Copied.size(), answer == IdYes ? 1u : 0u);
    }
}
