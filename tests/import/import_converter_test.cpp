// The converter step: the driver's program runs on every input file with
// the path as its one argument, and the import reads the file it wrote.

#include "ImportSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::test;

namespace {

// Removes the target first because QFile::copy does not overwrite an existing file; a failed
// ASSERT_TRUE returns from this helper only, so the test goes on.
void copyFile(const std::string& from, const std::string& to)
{
    QFile::remove(QString::fromStdString(to));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(from), QString::fromStdString(to)));
}

// Prepends a shell line and gives the owner read, write and execute rights only, so that the
// import run can start the file as a converter.
void writeScript(const std::string& path, const std::string& body)
{
    writeBytes(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(QString::fromStdString(path),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The shipped KXDAT driver runs the built KXDAT2CSV from Daten on an input whose name holds a
// space; the two order keys are answered with JOB42 and JOB43, and every other question with Yes.
TEST(ImportConverter, KxdatFileThroughTheShippedDriver)
{
    ProgramFolder pf;
    copyFile(std::string(VELTO_BIN_DIR) + "/KXDAT2CSV", pf.root + "Daten/KXDAT2CSV");
    copyFile(std::string(VELTO_SOURCE_DIR) + "/data/Treiber/KXDAT.ueb", pf.driver("KXDAT.ueb"));
    copyFile(std::string(VELTO_TEST_DIR) + "/fixtures/job.kxdat", pf.file("job 1.KXDAT"));

    RecordingUi ui;
    ui.orders = {pf.order("JOB42"), pf.order("JOB43")};
    std::vector<std::string> files{pf.file("job 1.KXDAT")};
    TImportRun run;
    // The driver is asked for as kxdat.ueb while the file is KXDAT.ueb, so the run finds it
    // without regard to case.
    run.ImportFiles("kxdat.ueb", files, &ui);

    // The file list is rewritten to name the CSV the converter left beside the input, with the
    // suffix replaced.
    EXPECT_EQ(files, std::vector<std::string>{pf.file("job 1.csv")});
    EXPECT_EQ(run.Driver().Name, "KXDAT (KXDAT2CSV)");
    // The door's count of -1 is imported as read.
    EXPECT_TRUE(run.Notes().empty());
    ASSERT_EQ(run.Elemente().size(), 3u);
    const TSTKL& side = *run.Elemente()[0];
    EXPECT_EQ(side.Aufkb.str(), "JOB42");
    EXPECT_EQ(side.Plakb.str(), "EICHE");
    EXPECT_EQ(side.ElNr, 7);
    EXPECT_EQ(side.stuck, 2);
    EXPECT_EQ(side.Zuslange, Currency::fromDouble(1200.3));
    EXPECT_EQ(side.Zusbreite, Currency::fromInt(600));
    EXPECT_EQ(side.Belagikb.str(), "OAK-I");
    EXPECT_EQ(side.Kanten[KanteVorne].kb.str(), "c2/d2");
    EXPECT_EQ(side.Kanten[KanteVorne].art, 2);
    EXPECT_EQ(side.KanteAusbMV, 1);
    EXPECT_EQ(side.Kanten[KanteHinten].art, 1);
    EXPECT_EQ(side.KanteAusbMH, 3);
    EXPECT_EQ(side.TInfo1.str(), "a:b/c/d");
    EXPECT_EQ(run.Elemente()[1]->stuck, -1);
    EXPECT_TRUE(run.Elemente()[1]->drehbar);
    EXPECT_EQ(run.Auftrage(), (std::vector<std::string>{"JOB42", "JOB43"}));

    // The materials EICHE and rob are created because RecordingUi answers Yes; JOB42 holds two
    // materials and so gets .S01 and .S02 with their .Z companions.
    EXPECT_EQ(pf.names(Materiallistenpfad), (std::vector<std::string>{"EICHE.vmf", "rob.vmf"}));
    EXPECT_EQ(pf.names(Stucklistenpfad),
              (std::vector<std::string>{"JOB42.S01", "JOB42.S02", "JOB42.Z01", "JOB42.Z02", "JOB43.S01", "JOB43.Z01"}));
}

// The converter gets exactly one argument, the input path as it is, although it holds a space, a
// semicolon, a quote and $(...); no shell expands it, so no file x is made.
TEST(ImportConverter, ArgumentVectorAndNoStaleOutput)
{
    ProgramFolder pf;
    // A converter that records its arguments and writes nothing; the
    // driver names it with a Windows suffix, and it lies in the program
    // folder.
    writeScript(pf.root + "konv", "printf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$1\")/args.txt\"\n");
    // KonvEXE says KONV.exe while the script is konv in the program root, and the run still starts
    // it, so the lookup drops the suffix and ignores case.
    writeBytes(pf.driver("k.ueb"), "[Daten]\r\nSeparator=;\r\nKonvEXE=KONV.exe\r\nKonvStklistext=.lst\r\n"
                                   "[Stuckliste]\r\nZuslange=1\r\nZusbreite=2\r\n");
    const std::string input = pf.file("a b;$(touch x)\".dat");
    writeBytes(input, "kxdat");
    writeBytes(pf.file("a b;$(touch x)\".lst"), "100;50\r\n"); // from an earlier run

    RecordingUi ui;
    std::vector<std::string> files{input};
    TImportRun run;
    run.ImportFiles("k.ueb", files, &ui);

    EXPECT_EQ(readBytes(pf.file("args.txt")), "1\n" + input + "\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pf.file("x"))));
    // The .lst left from an earlier run is not taken: the file list ends empty and no element is
    // read from its 100;50.
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(run.Elemente().empty());
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(ui.texts[0], ImportTextNoConversion() + " a b;$(touch x)\".dat");

    // A converter that writes the file: it is read.
    writeScript(pf.root + "konv", "printf '200;80\\r\\n' > \"${1%.dat}.lst\"\n");
    files = {input};
    TImportRun run2;
    // A null UI is passed here, so this run has nowhere to show a message.
    run2.ImportFiles("k.ueb", files, nullptr);
    ASSERT_EQ(run2.Elemente().size(), 1u);
    // Zuslange 200 comes from the .lst the second script wrote, not from the older 100;50.
    EXPECT_EQ(run2.Elemente()[0]->Zuslange, Currency::fromInt(200));
}

// A KonvEXE naming no program gives one message with that name, and neither elements nor materials
// are read from the input.
TEST(ImportConverter, MissingConverterReadsNothing)
{
    ProgramFolder pf;
    writeBytes(pf.driver("k.ueb"), "[Daten]\r\nSeparator=;\r\nKonvEXE=fehlt\r\n[Stuckliste]\r\nZuslange=1\r\n"
                                   "Zusbreite=2\r\n");
    writeBytes(pf.file("in.csv"), "100;50\r\n");
    // The file lies in Daten but writeBytes gives it no execute right, for the FindConverter
    // checks at the end.
    writeBytes(pf.root + "Daten/boese", "#!/bin/sh\n");
    RecordingUi ui;
    std::vector<std::string> files{pf.file("in.csv")};
    TImportRun run;
    run.ImportFiles("k.ueb", files, &ui);
    EXPECT_EQ(ui.texts, std::vector<std::string>{"Couldn't execute the application fehlt"});
    EXPECT_TRUE(run.Elemente().empty());
    EXPECT_TRUE(run.Materialien().empty());

    // A converter name with a path is not followed.
    EXPECT_EQ(TImportRun::FindConverter("../Daten/boese"), "");
    // Even without a path, boese is refused since it cannot be executed, and FindConverter returns
    // an empty name.
    EXPECT_EQ(TImportRun::FindConverter("boese"), ""); // not executable
}
