#include "common/Paths.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "platform/PathUtil.h"

#include <QDir>
#include <QString>

namespace velto {

namespace {

// Lexically cleaned absolute folder with a trailing "/".
std::string cleanFolder(const std::string& folder)
{
    const QString cleaned = QDir::cleanPath(QString::fromStdString(folder));
    return withTrailingSlash(cleaned.toStdString());
}

// A file name read from a configuration file, resolved in `base`: "/" for
// "\", relative to base, and looked up without regard to case (the values
// were written on a system where case did not matter).
std::string configuredFile(const std::string& value, const std::string& base)
{
    if (value.empty() || isWindowsAbsolute(value))
        return {};
    std::string path = toSlashes(value);
    if (path.front() != '/')
        path = base + path;
    return resolveNoCase(path);
}

} // namespace

std::string ConfiguredFolder(const std::string& value, const std::string& base, const std::string& fallback)
{
    // An empty value means "not set"; taken literally it would put orders
    // and materials into the root folder. A value naming a Windows drive
    // ("C:\Stkl\") or a network share ("\\server\...") was written on
    // another machine and names no folder here; it counts as not set too,
    // so the program keeps working in its default folder until the
    // configuration dialog sets a folder of this machine.
    std::string v = value;
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.pop_back();
    if (v.empty() || isWindowsAbsolute(v))
        return withTrailingSlash(fallback);
    std::string path = toSlashes(v);
    if (path.front() != '/')
        path = base + path; // relative folders count from the program folder
    return cleanFolder(path);
}

void InitPaths(const std::string& programFolder)
{
    ProgPfad = cleanFolder(QDir(QString::fromStdString(programFolder)).absolutePath().toStdString());
    DatenPfad = ProgPfad + "Daten/";
    IniDatei = ProgPfad + ProgramFileName + ".ini";
    KonfigDatei = DatenPfad + "Konfig.txt";

    DesktopPfad = configuredFile(ReadIniStr("System", "DesktopPfad", "", KonfigDatei), ProgPfad);
    if (DesktopPfad.empty())
        DesktopPfad = DatenPfad + "Tabellen.desk";

    StatusDatei = DatenPfad + "Status.txt";
    MailDatei = DatenPfad + "Mailadressen.txt";
    BezeichnungDatei = DatenPfad + "Bezeichnung.txt";
    BelagDatei = DatenPfad + "Belag.txt";
    KantenDatei = DatenPfad + "Kanten.txt";
    PrintDefDatei = DatenPfad + "PrintDef.txt";
    PrintKopfDatei = DatenPfad + "PrintKopf.txt";
    ImagesPfad = ProgPfad + "Images/";
    SprachenPfad = ProgPfad + "SPRACHEN/";
    TreiberPfad = ProgPfad + "Treiber/";

    const std::string sprache = ReadIniStr("SPRACHE", "AktSpracheFile", "Deutsch.txt", IniDatei);
    SprachDatei = SprachenPfad + toSlashes(sprache);
    if (const std::string found = resolveNoCase(SprachDatei); !found.empty())
        SprachDatei = found;

    Stucklistenpfad = ConfiguredFolder(ReadIniStr("System", "Stucklistenpfad", "", KonfigDatei), ProgPfad, ProgPfad);
    Materiallistenpfad =
        ConfiguredFolder(ReadIniStr("System", "Materiallistenpfad", "", KonfigDatei), ProgPfad, ProgPfad);
    // "NCDateienpfad" is kept in the file for the dialog, but the NC files
    // always go to the fixed folder.
    NCDatenPfad = ProgPfad + "NCDaten/";
    ImportPfad = ConfiguredFolder(ReadIniStr("System", "ImportPfad", "", KonfigDatei), ProgPfad, ProgPfad);
    Datenexportpfad = ConfiguredFolder(ReadIniStr("System", "Datenexportpfad", "", KonfigDatei), ProgPfad, ProgPfad);
    Modulpfad = ConfiguredFolder(ReadIniStr("System", "Modulpfad", "", KonfigDatei), ProgPfad, ProgPfad);

    LoadMasseinheit();
}

void LoadMasseinheit()
{
    // Any value but 0 means inches. (Taken literally, a value such as 2
    // would convert to inches but format with the millimetre decimals, and
    // grids that read their text back would lose precision.)
    Masseinheit = ReadIniInt("System", "Masseinheit", 0, KonfigDatei) != 0 ? 1 : 0;
    UproMinuteText = LangText("Auftr", "UproMinute");
    if (Masseinheit != 0) {
        MassDezimal = 3;
        MassText = "inch";
        MeterText = LangText("Auftr", "Yard");
        Meter2Text = LangText("Auftr", "Yard2");
        MeterproMinuteText = LangText("Auftr", "YardproMinute");
    } else {
        MassDezimal = 1;
        MassText = "mm";
        MeterText = LangText("Auftr", "Meter");
        Meter2Text = LangText("Auftr", "Meter2");
        MeterproMinuteText = LangText("Auftr", "MeterproMinute");
    }
}

} // namespace velto
