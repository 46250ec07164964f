// The configuration settings without a window: reading with defaults,
// writing that keeps the other lines, lengths through the unit, the input
// options of the layout file, backup and restore.
#include "KonfigFixture.h"

#include "app/KonfigSettings.h"
#include "common/Units.h"

using namespace velto;
using namespace velto::testing;

TEST_F(KonfigTest, MissingFileGivesTheDefaults)
{
    const TKonfigSettings s = ReadKonfigSettings(folder_ + "nothing.txt");
    EXPECT_EQ(s.Elementfarbe, 15780518);
    EXPECT_EQ(s.Fullteilfarbe, 12632256);
    EXPECT_EQ(s.Restfarbe, 7972351);
    EXPECT_TRUE(s.PrintBackground);
    EXPECT_TRUE(s.STDVerwenden);
    EXPECT_TRUE(s.Fdrehbar);
    EXPECT_TRUE(s.Fverwenden);
    EXPECT_TRUE(s.ErsterStreifenzuerst);
    EXPECT_TRUE(s.Drehbar);
    EXPECT_FALSE(s.Reservieren);
    EXPECT_FALSE(s.Touchkeyboard);
    EXPECT_EQ(s.maxSchnittlange, 0);
    EXPECT_EQ(s.Stucklistenpfad, "");
}

TEST_F(KonfigTest, WriteKeepsOtherLinesAndFormatsValues)
{
    WriteAll(Konfig(), "; comment\r\n[System]\r\nStucklistenpfad=Auftraege\r\nOther=1\r\n[Zeitdaten]\r\nX=5\r\n");
    TKonfigSettings s = ReadKonfigSettings(Konfig());
    s.STDlange = 2800;
    s.Sageblattstarke = 4.45;
    s.ElemNr = 12.9;
    s.Stk = 3.5;
    s.PosNr = 17;
    s.Materiallistenpfad = "/data/mat";
    s.Datenexportpfad = "";
    WriteKonfigSettings(s, Konfig());
    const std::string text = ReadAll(Konfig());
    EXPECT_NE(text.find("; comment"), std::string::npos);
    EXPECT_NE(text.find("Other=1"), std::string::npos);
    EXPECT_NE(text.find("X=5"), std::string::npos);
    EXPECT_EQ(ReadIniStr("System", "Stucklistenpfad", "?", Konfig()), "Auftraege/");
    EXPECT_EQ(ReadIniStr("System", "Materiallistenpfad", "?", Konfig()), "/data/mat/");
    // An empty folder stays empty instead of becoming the root folder.
    EXPECT_EQ(ReadIniStr("System", "Datenexportpfad", "?", Konfig()), "");
    // The import folder is written under its other spelling.
    EXPECT_NE(text.find("ImportPfad="), std::string::npos);
    EXPECT_EQ(ReadIniStr("STDMaterial", "Lange", "", Konfig()), "2800.0");
    EXPECT_EQ(ReadIniStr("Maschine", "Sageblattstarke", "", Konfig()), "4.5");
    EXPECT_EQ(ReadIniStr("STDElement", "ElemNr", "", Konfig()), "12");
    EXPECT_EQ(ReadIniStr("STDElement", "Stk", "", Konfig()), "3");
    EXPECT_EQ(ReadIniStr("STDElement", "PosNr", "", Konfig()), "17");
    EXPECT_EQ(ReadIniStr("SPLAN", "Background", "", Konfig()), "True");
    // Read back, everything is as written.
    const TKonfigSettings back = ReadKonfigSettings(Konfig());
    EXPECT_EQ(back.STDlange, 2800);
    EXPECT_EQ(back.PosNr, 17);
}

TEST_F(KonfigTest, InputOptionsReadAndWrite)
{
    const std::string desk = folder_ + "Daten/Test.desk";
    WriteAll(desk, "[Auftrag]\r\nIOL1=0 1\r\nIOL2=1 -1\r\nIOL3=7 1\r\n[Other]\r\nK=v\r\n");
    auto o = ReadInputOptions(desk);
    EXPECT_EQ(o[0], (TInputOption{0, true}));
    EXPECT_EQ(o[1], (TInputOption{1, false}));
    EXPECT_EQ(o[2].Skip, true);
    EXPECT_EQ(o[2].Mode, -1); // no column to mark
    EXPECT_EQ(o[3], (TInputOption{2, false})); // default "2 -1"
    o[2] = {2, false};
    o[7] = {0, true};
    WriteInputOptions(o, desk);
    EXPECT_EQ(ReadIniStr("Auftrag", "IOL1", "", desk), "0 1");
    EXPECT_EQ(ReadIniStr("Auftrag", "IOL3", "", desk), "2 -1");
    EXPECT_EQ(ReadIniStr("Auftrag", "IOL8", "", desk), "0 1");
    EXPECT_EQ(ReadIniStr("Other", "K", "", desk), "v");
}

TEST_F(KonfigTest, BackupAndRestoreCopyTheFilesThatExist)
{
    InitPaths(folder_);
    const std::string backup = folder_ + "backup/";
    std::filesystem::create_directory(backup);
    // Missing folder or file: nothing copied, no failure.
    EXPECT_FALSE(CopyFileToFolder(KonfigDatei, folder_ + "nowhere/"));
    EXPECT_FALSE(CopyFileToFolder(folder_ + "Daten/none.txt", backup));

    WriteAll(MailDatei, "a@b.c\r\n");
    WriteAll(KantenDatei, "K1\r\n");
    std::filesystem::remove(BelagDatei);
    int existing = 0;
    for (const std::string& f : KonfigFileSet())
        existing += std::filesystem::exists(f) ? 1 : 0;
    EXPECT_EQ(KonfigFileSet().size(), 10u);
    EXPECT_EQ(BackupKonfig(backup), existing);
    EXPECT_EQ(ReadAll(backup + "Konfig.txt"), ReadAll(KonfigDatei));
    EXPECT_EQ(ReadAll(backup + "Mailadressen.txt"), "a@b.c\r\n");
    EXPECT_FALSE(std::filesystem::exists(backup + "Belag.txt"));

    // Change the live files, then restore: the backed-up contents return,
    // the program's INI file into the program folder.
    const std::string iniBefore = ReadAll(IniDatei);
    WriteAll(KonfigDatei, "[System]\r\nMasseinheit=1\r\n");
    WriteAll(MailDatei, "x@y.z\r\n");
    WriteAll(IniDatei, "[SPRACHE]\r\n");
    EXPECT_EQ(RestoreKonfig(backup), existing);
    EXPECT_EQ(ReadAll(KonfigDatei), ReadAll(backup + "Konfig.txt"));
    EXPECT_EQ(ReadAll(MailDatei), "a@b.c\r\n");
    EXPECT_EQ(ReadAll(IniDatei), iniBefore);
}
