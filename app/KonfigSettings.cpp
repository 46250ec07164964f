/*
 * Maps each TKonfigSettings member to its section and key in the settings file, maps the eight
 * input option rows to the table layout file, and copies the configuration file set to and from a
 * backup folder. Reading takes each key alone with its default, while writing gathers every key in
 * one TIniBatch and writes the file once. The character checks belong before a write: they report
 * what the system code page cannot encode, both in the file and in the texts about to be stored.
 * Backup and restore share KonfigFileSet and CopyFileToFolder, and they count the files copied
 * rather than stopping at the first failure.
 */
#include "app/KonfigSettings.h"

#include "common/Ini.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "platform/CodePage.h"
#include "platform/IniStore.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <cmath>
#include <sstream>

namespace velto {

namespace {

constexpr const char* Sys = "System";

// A missing key reads as an empty string.
std::string ReadStr(const char* Section, const std::string& Key, const std::string& File)
{
    return ReadIniStr(Section, Key, "", File);
}

// Integers are written from the control's value with the fraction cut off.
int Truncated(double v)
{
    // NaN is the only value not equal to itself, and it becomes 0. Values beyond the int range are
    // clamped, so 3e9 gives 2147483647; all other values are cut toward zero, 2.9 giving 2 and
    // -2.9 giving -2.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    // The lowest int is written as an expression because 2147483648 does not fit in an int
    // literal.
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(std::trunc(v));
}

} // namespace

TKonfigSettings ReadKonfigSettings(const std::string& F)
{
    TKonfigSettings S;
    S.Stucklistenpfad = ReadStr(Sys, "Stucklistenpfad", F);
    S.Materiallistenpfad = ReadStr(Sys, "Materiallistenpfad", F);
    S.Datenexportpfad = ReadStr(Sys, "Datenexportpfad", F);
    S.Importpfad = ReadStr(Sys, "Importpfad", F);
    S.Diskdrive = ReadStr(Sys, "Diskdrive", F);
    S.Masseinheit = ReadIniInt(Sys, "Masseinheit", 0, F);
    S.Touchkeyboard = ReadIniBool(Sys, "Touchkeyboard", false, F);
    // These colour defaults match the member initialisers of TKonfigSettings, so a missing key and
    // a fresh struct agree.
    S.Elementfarbe = ReadIniInt("Auftrag", "elementfarbe", 15780518, F);
    S.Fullteilfarbe = ReadIniInt("Auftrag", "Fullteilfarbe", 12632256, F);
    S.Restfarbe = ReadIniInt("Auftrag", "Restfarbe", 7972351, F);
    S.PrintBackground = ReadIniBool("SPLAN", "Background", true, F);

    S.maxSchnittlange = ReadIniFloat("Maschine", "maxSchnittlange", F, 0);
    S.maxSchnittbreite = ReadIniFloat("Maschine", "maxSchnittbreite", F, 0);
    S.Sageblattstarke = ReadIniFloat("Maschine", "Sageblattstarke", F, 0);
    S.STDSlinks = ReadIniFloat("STDMaterial", "Blinks", F, 0);
    S.aussenlange = ReadIniFloat("Maschine", "aussenlange", F, 0);

    S.Drehbarkeit = ReadIniInt("MaterialOpti2", "Drehbarkeit", 0, F);
    for (int i = 0; i < 10; ++i)
        S.Info[static_cast<std::size_t>(i)] = ReadStr("Mat", "info" + std::to_string(i + 1), F);
    S.Reservieren = ReadIniBool("Auftrag", "Reservieren", false, F);
    S.STDlange = ReadIniFloat("STDMaterial", "Lange", F, 0);
    S.STDBreite = ReadIniFloat("STDMaterial", "Breite", F, 0);
    S.STDStk = ReadIniInt("STDMaterial", "Stuck", 0, F);
    S.STDminSTk = ReadIniInt("STDMaterial", "Minstuckzahl", 0, F);
    S.STDPrioritat = ReadIniInt("STDMaterial", "Prioritat", 0, F);
    S.STDVerwenden = ReadIniBool("STDMaterial", "STDverwenden", true, F);
    S.Flange = ReadIniFloat("Fullteile", "Lange", F, 0);
    S.Fbreite = ReadIniFloat("Fullteile", "Breite", F, 0);
    S.FmaxZahl = ReadIniInt("Fullteile", "MaxStuckzahl", 0, F);
    S.FBezeichnung = ReadStr("Fullteile", "Bezeichnung", F);
    S.Fdrehbar = ReadIniBool("Fullteile", "Drehbar", true, F);
    S.Fverwenden = ReadIniBool("Fullteile", "Fverwenden", true, F);
    S.Serienfaktor = ReadIniInt("Auftrag", "Serienfaktor", 0, F);
    S.ErsterStreifenzuerst = ReadIniBool("Auftrag", "ErsterStreifenzuerst", true, F);

    // ElemNr and Stk are read as floating values but written as whole numbers through Truncated,
    // so a stored 3.5 comes back as 3 after a save.
    S.ElemNr = ReadIniFloat("STDElement", "ElemNr", F, 0);
    S.PosNr = ReadIniInt("STDElement", "PosNr", 0, F);
    // PosNrEmpty records whether the raw text was blank, which the 0 from ReadIniInt cannot tell
    // apart from a stored 0.
    S.PosNrEmpty = TrimText(ReadStr("STDElement", "PosNr", F)).empty();
    S.Material = ReadStr("STDElement", "Material", F);
    S.Bezeichnung = ReadStr("STDElement", "Bezeichnung", F);
    S.Stk = ReadIniFloat("STDElement", "Stk", F, 0);
    S.Lange = ReadIniFloat("STDElement", "Lange", F, 0);
    S.Breite = ReadIniFloat("STDElement", "Breite", F, 0);
    S.Drehbar = ReadIniBool("STDElement", "drehbar", true, F);
    return S;
}

bool WriteKonfigSettings(const TKonfigSettings& S, const std::string& F, int* ErrorNumber)
{
    // One read and one write of the file for all settings.
    TIniBatch batch;
    // The lambdas only shorten the calls: each one adds a key to the batch, and nothing is written
    // before batch.Write.
    auto str = [&](const char* sec, const std::string& key, const std::string& v) { batch.Str(sec, key, v); };
    auto num = [&](const char* sec, const char* key, int v) { batch.Int(sec, key, v); };
    auto flag = [&](const char* sec, const char* key, bool v) { batch.Bool(sec, key, v); };
    auto len = [&](const char* sec, const char* key, double v) { batch.Float(sec, key, KonfigLengthDecimals, v); };

    // Folders are stored with the trailing separator that FolderForIni adds.
    str(Sys, "Stucklistenpfad", FolderForIni(S.Stucklistenpfad));
    str(Sys, "Materiallistenpfad", FolderForIni(S.Materiallistenpfad));
    str(Sys, "Datenexportpfad", FolderForIni(S.Datenexportpfad));
    str(Sys, "ImportPfad", FolderForIni(S.Importpfad));
    str(Sys, "Diskdrive", FolderForIni(S.Diskdrive));
    num(Sys, "Masseinheit", S.Masseinheit);
    flag(Sys, "Touchkeyboard", S.Touchkeyboard);
    num("Auftrag", "elementfarbe", S.Elementfarbe);
    num("Auftrag", "Fullteilfarbe", S.Fullteilfarbe);
    num("Auftrag", "Restfarbe", S.Restfarbe);
    flag("SPLAN", "Background", S.PrintBackground);

    len("Maschine", "maxSchnittlange", S.maxSchnittlange);
    len("Maschine", "maxSchnittbreite", S.maxSchnittbreite);
    len("Maschine", "Sageblattstarke", S.Sageblattstarke);
    len("STDMaterial", "Blinks", S.STDSlinks);
    len("Maschine", "aussenlange", S.aussenlange);

    num("MaterialOpti2", "Drehbarkeit", S.Drehbarkeit);
    for (int i = 0; i < 10; ++i)
        str("Mat", "info" + std::to_string(i + 1), S.Info[static_cast<std::size_t>(i)]);
    flag("Auftrag", "Reservieren", S.Reservieren);
    len("STDMaterial", "Lange", S.STDlange);
    len("STDMaterial", "Breite", S.STDBreite);
    num("STDMaterial", "Stuck", S.STDStk);
    num("STDMaterial", "Minstuckzahl", S.STDminSTk);
    num("STDMaterial", "Prioritat", S.STDPrioritat);
    flag("STDMaterial", "STDverwenden", S.STDVerwenden);
    len("Fullteile", "Lange", S.Flange);
    len("Fullteile", "Breite", S.Fbreite);
    num("Fullteile", "MaxStuckzahl", S.FmaxZahl);
    str("Fullteile", "Bezeichnung", S.FBezeichnung);
    flag("Fullteile", "Drehbar", S.Fdrehbar);
    flag("Fullteile", "Fverwenden", S.Fverwenden);
    num("Auftrag", "Serienfaktor", S.Serienfaktor);
    flag("Auftrag", "ErsterStreifenzuerst", S.ErsterStreifenzuerst);

    num("STDElement", "ElemNr", Truncated(S.ElemNr));
    // A blank position number is written as an empty value only while PosNr is still 0; once a
    // number has been entered, it is written even though the loaded text was blank.
    if (S.PosNrEmpty && S.PosNr == 0)
        str("STDElement", "PosNr", "");
    else
        num("STDElement", "PosNr", S.PosNr);
    str("STDElement", "Material", S.Material);
    str("STDElement", "Bezeichnung", S.Bezeichnung);
    num("STDElement", "Stk", Truncated(S.Stk));
    len("STDElement", "Lange", S.Lange);
    len("STDElement", "Breite", S.Breite);
    flag("STDElement", "drehbar", S.Drehbar);
    return batch.Write(F, ErrorNumber);
}

std::string IniUnwritableCharacters(const std::string& IniFile, const std::string& Texts)
{
    // The file's characters first; each character is listed once.
    const std::string texts = IniStore::load(IniFile, systemCodePage()).unwritableCharacters() + Texts;
    std::string bytes, lacks;
    // The file's characters and the texts are both tested against the system code page. The
    // encoded bytes are discarded, and only the characters the code page lacks are returned.
    encodeCodePageChecked(texts, systemCodePage(), bytes, lacks);
    return lacks;
}

std::string KonfigUnwritableCharacters(const TKonfigSettings& S, const std::string& KonfigFile)
{
    // Only the string members are collected; the numeric and boolean members are not checked.
    std::string texts = S.Stucklistenpfad + S.Materiallistenpfad + S.Datenexportpfad + S.Importpfad + S.Diskdrive
                        + S.FBezeichnung + S.Material + S.Bezeichnung;
    for (const std::string& info : S.Info)
        texts += info;
    return IniUnwritableCharacters(KonfigFile, texts);
}

std::string FolderForIni(const std::string& Text)
{
    // An empty folder is left empty: with a separator added it would name
    // the root folder and put orders and materials there.
    if (Text.empty())
        return Text;
    // Either separator counts as present, so "D:\Orders\" stays as it is and "D:/Orders" becomes
    // "D:/Orders/".
    if (Text.back() == '/' || Text.back() == '\\')
        return Text;
    return Text + "/";
}

std::array<TInputOption, InputOptionRows> ReadInputOptions(const std::string& LayoutFile)
{
    std::array<TInputOption, InputOptionRows> options;
    for (int n = 1; n <= InputOptionRows; ++n) {
        // A missing key gives "2 -1": mode 2 (Empty) and no skip.
        const std::string v = ReadIniStr("Auftrag", "IOL" + std::to_string(n), "2 -1", LayoutFile);
        // "mode skip", separated by blanks.
        std::istringstream fields(v);
        std::string first, second;
        fields >> first >> second;
        // E.g. "0 1" gives Mode 0 with Skip, and "5 1" gives Mode -1 with Skip. Any second field
        // other than 1 gives no Skip.
        const int mode = StrToIntStrict(first);
        const int skip = StrToIntStrict(second);
        TInputOption& o = options[static_cast<std::size_t>(n - 1)];
        // A mode outside 0 ... 2 has no column to mark.
        o.Mode = mode < 0 || mode > 2 ? -1 : mode;
        o.Skip = skip == 1;
    }
    return options;
}

bool WriteInputOptions(const std::array<TInputOption, InputOptionRows>& Options, const std::string& LayoutFile,
                       int* ErrorNumber)
{
    TIniBatch batch;
    for (int n = 1; n <= InputOptionRows; ++n) {
        const TInputOption& o = Options[static_cast<std::size_t>(n - 1)];
        // Any mode other than 0 or 1 is written as 2, including the -1 of an out-of-range read, so
        // a save turns "5 1" into "2 1".
        const int mode = o.Mode == 0 ? 0 : o.Mode == 1 ? 1 : 2;
        batch.Str("Auftrag", "IOL" + std::to_string(n), std::to_string(mode) + " " + (o.Skip ? "1" : "-1"));
    }
    return batch.Write(LayoutFile, ErrorNumber);
}

std::vector<std::string> KonfigFileSet()
{
    // The entries are the values of the path globals at the time of each call.
    return {KonfigDatei, IniDatei, DesktopPfad,  PrintDefDatei,    PrintKopfDatei,
            StatusDatei, KantenDatei, MailDatei, BezeichnungDatei, BelagDatei};
}

bool CopyFileToFolder(const std::string& File, const std::string& Folder)
{
    // A missing folder or file gives false without reading or writing anything.
    if (!folderExists(Folder) || !fileExists(File))
        return false;
    std::string bytes;
    if (!readFileBytes(File, bytes))
        return false;
    // Written beside the target and renamed over it, so that a failed copy
    // leaves the former file in place.
    return writeFileAtomic(joinPath(withTrailingSlash(Folder), fileNamePart(File)), bytes);
}

int BackupKonfig(const std::string& Folder)
{
    int copied = 0;
    // Every file is tried even after a failure, and the count tells how many arrived, e.g. 9 when
    // one of the ten files is missing.
    for (const std::string& f : KonfigFileSet())
        copied += CopyFileToFolder(f, Folder) ? 1 : 0;
    return copied;
}

int RestoreKonfig(const std::string& Folder)
{
    int copied = 0;
    const std::string from = withTrailingSlash(Folder);
    for (const std::string& f : KonfigFileSet()) {
        // The source in the backup folder is found by the file name part alone.
        const std::string source = from + fileNamePart(f);
        // Only the program's INI file, matched by comparing its full path, goes back to ProgPfad;
        // every other file goes into DatenPfad, whichever folder it was backed up from.
        const std::string target = f == IniDatei ? ProgPfad : DatenPfad;
        copied += CopyFileToFolder(source, target) ? 1 : 0;
    }
    return copied;
}

} // namespace velto
