/*
 * Builds the fixed table of export variables and stores export drivers as INI files.
 * BuildVariableTable lists each variable's name, kind and the language keys of its description
 * once. BuildVarTable turns that list into the TexpDef a window edits, and FindVar and VarIndex
 * look names up by position. Templates travel as editor lines, are joined with "{@}" markers into
 * one text J, and are written to section CONFIG in quoted pieces that ReadTemplate joins again.
 * WriteExportDriver builds a whole file in an empty store, while the readers fill a TExportDriver
 * and the variable formats from an existing file.
 */
#include "exchange/ExportDriver.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "platform/CodePage.h"
#include "platform/IniStore.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velto::ExportUnit {

namespace {

using TextRef = std::pair<const char*, const char*>; // section, key

// Static description of one variable: Texts holds language section/key pairs whose texts, joined
// by single blanks, become TImpDat::Beschreibung when BuildVarTable runs.
struct VariableEntry {
    std::string Name;
    int32_t Art;
    std::vector<TextRef> Texts; // joined by blanks into the description
};

// Language keys of the sides, indexed 0 vorne, 1 hinten, 2 links, 3 rechts; every index pair below
// (CornerSides, GwSides, MitreSides) refers to these positions.
const char* const SideKey[4] = {"vorne", "hinten", "links", "rechts"};

// The order of the adds is the table order: positions from FindVar and VarIndex and the order of
// variable sections in a written driver follow it, so inserting an entry shifts every later
// position. The adds total 107, matching ExportVarCount: 10 single, 24 side edges, 24 corner
// edges, 4 GW edges, 4 single, 4 Ausb, 4 AusbM, 8 mitres, 8 angles, 3 single, 10 material and 4
// rest entries.
std::vector<VariableEntry> BuildVariableTable()
{
    std::vector<VariableEntry> s;
    s.reserve(ExportVarCount);
    auto add = [&](std::string name, int32_t art, std::vector<TextRef> texts) {
        s.push_back({std::move(name), art, std::move(texts)});
    };
    add("Aufkb", ArtText, {{"Export", "Auftragsname"}});
    add("Plakb", ArtText, {{"Konfig", "stkl3"}});
    add("Auftrag", ArtText, {{"Export", "Auftragsname"}});
    add("Elnr", ArtInteger, {{"Konfig", "STKL1"}});
    add("Stuck", ArtInteger, {{"Konfig", "STKL5"}});
    add("ZusLange", ArtDecimal, {{"Konfig", "STKL6"}});
    add("ZusBreite", ArtDecimal, {{"Konfig", "STKL7"}});
    add("OptLange", ArtDecimal, {{"Konfig", "BT8"}});
    add("OptBreite", ArtDecimal, {{"Konfig", "BT9"}});
    add("Teilbez", ArtText, {{"Konfig", "STKL4"}});

    // Six values per edge: kb, info, art, dicke, saum, Ub.
    const char* const EdgeSuffix[6] = {"kb", "info", "art", "dicke", "saum", "Ub"};
    const char* const EdgeText[6] = {"KVL1", "K3", "K4", "K5", "K6", "K7"};
    const int32_t EdgeArt[6] = {ArtText, ArtText, ArtInteger, ArtDecimal, ArtDecimal, ArtDecimal};
    const char* const Side[4] = {"v", "h", "l", "r"};
    // Side edges: side v with suffix art gives "Kantevart", kind integer, described by Konfig/K4
    // followed by the text for vorne.
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 6; ++k)
            add(std::string("Kante") + Side[side] + EdgeSuffix[k], EdgeArt[k],
                {{"Konfig", EdgeText[k]}, {"Auftr", SideKey[side]}});
    // Corners vl, hr, hl, vr with their two side words.
    const char* const Corner[4] = {"vl", "hr", "hl", "vr"};
    // Each row holds the two sides of the corner at the same index of Corner: vl is vorne (0) and
    // links (2), hr is hinten (1) and rechts (3).
    const int CornerSides[4][2] = {{0, 2}, {1, 3}, {1, 2}, {0, 3}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 6; ++k)
            add(std::string("Kante") + Corner[c] + EdgeSuffix[k], EdgeArt[k],
                {{"Konfig", EdgeText[k]}, {"Auftr", SideKey[CornerSides[c][0]]},
                 {"Auftr", SideKey[CornerSides[c][1]]}});

    const char* const GwName[4] = {"KanteAusbGWVL", "KanteAusbGWVR", "KanteAusbGWHL", "KanteAusbGWHR"};
    // Pairs VL, VR, HL, HR with their two sides; the KanteAusb loop below reuses these pairs for
    // its four corner names in the same order.
    const int GwSides[4][2] = {{0, 2}, {0, 3}, {1, 2}, {1, 3}};
    for (int i = 0; i < 4; ++i)
        add(GwName[i], ArtInteger,
            {{"Export", "Kantenausbildung"}, {"Auftr", "Winkelschnitt"}, {"Auftr", SideKey[GwSides[i][0]]},
             {"Auftr", SideKey[GwSides[i][1]]}});
    add("Belagikb", ArtText, {{"Konfig", "STKL19"}});
    add("Belagakb", ArtText, {{"Konfig", "STKL20"}});
    add("Aufpos", ArtText, {{"Konfig", "STKL2"}});
    add("Zusinfo", ArtText, {{"Auftr", "Zusatzinfo"}});
    const char* const AusbName[4] = {"KanteAusbVL", "KanteAusbVR", "KanteAusbHL", "KanteAusbHR"};
    for (int i = 0; i < 4; ++i)
        add(AusbName[i], ArtInteger,
            {{"Export", "Kantenausbildung"}, {"Auftr", SideKey[GwSides[i][0]]}, {"Auftr", SideKey[GwSides[i][1]]}});
    const char* const AusbMName[4] = {"KanteAusbMV", "KanteAusbMH", "KanteAusbML", "KanteAusbMR"};
    for (int i = 0; i < 4; ++i)
        add(AusbMName[i], ArtInteger, {{"Export", "Kantenausbildung"}, {"Auftr", SideKey[i]}});
    // Mitres: 1L vorne links, 1Q links vorne, 2L hinten links, 2Q links
    // hinten, 3L hinten rechts, 3Q rechts hinten, 4L vorne rechts, 4Q rechts
    // vorne.
    const int MitreSides[4][2] = {{0, 2}, {1, 2}, {1, 3}, {0, 3}};
    // For mitre m the L entry names the sides in MitreSides order and the Q entry in reverse: m =
    // 0 gives Gehrung1L described by vorne then links, and Gehrung1Q by links then vorne.
    for (int m = 0; m < 4; ++m) {
        const std::string base = "Gehrung" + std::to_string(m + 1);
        add(base + "L", ArtDecimal,
            {{"Auftr", "Winkelschnitt"}, {"Auftr", SideKey[MitreSides[m][0]]}, {"Auftr", SideKey[MitreSides[m][1]]}});
        add(base + "Q", ArtDecimal,
            {{"Auftr", "Winkelschnitt"}, {"Auftr", SideKey[MitreSides[m][1]]}, {"Auftr", SideKey[MitreSides[m][0]]}});
    }
    add("GWhinten", ArtDecimal, {{"Export", "Gehrungswinkel"}, {"Auftr", "hinten"}});
    add("GWvorne", ArtDecimal, {{"Export", "Gehrungswinkel"}, {"Auftr", "vorne"}});
    add("GWlinks", ArtDecimal, {{"Export", "Gehrungswinkel"}, {"Auftr", "links"}});
    add("GWrechts", ArtDecimal, {{"Export", "Gehrungswinkel"}, {"Auftr", "rechts"}});
    add("GWlihi", ArtDecimal, {{"Export", "Gehrungswinkel"}, {"Auftr", "links"}, {"Auftr", "hinten"}});
    add("GWlivo", ArtDecimal, {{"Export", "Gehrungswinkel"}, {"Auftr", "links"}, {"Auftr", "vorne"}});
    add("GWrehi", ArtDecimal, {{"Export", "Gehrungswinkel"}, {"Auftr", "rechts"}, {"Auftr", "hinten"}});
    add("GWrevo", ArtDecimal, {{"Export", "Gehrungswinkel"}, {"Auftr", "rechts"}, {"Auftr", "vorne"}});
    add("TInfo1", ArtText, {{"Auftr", "INfo1"}});
    add("TInfo2", ArtText, {{"Auftr", "INfo2"}});
    add("Matbez", ArtText, {{"Export", "Materialbezeichnung"}});
    // Material entries put the Konfig/STKL3 text before the field text, so MatLg reads as that
    // word followed by the STKL6 text; the rest entries below do the same with Auftr/Rest.
    add("Matart", ArtText, {{"Konfig", "STKL3"}, {"Konfig", "K4"}});
    add("MatNr", ArtInteger, {{"Konfig", "STKL3"}, {"Konfig", "STD1"}});
    add("MatStuck", ArtInteger, {{"Konfig", "STKL3"}, {"Konfig", "STKL5"}});
    add("MatLg", ArtDecimal, {{"Konfig", "STKL3"}, {"Konfig", "STKL6"}});
    add("MatBr", ArtDecimal, {{"Konfig", "STKL3"}, {"Konfig", "STKL7"}});
    add("MatDicke", ArtDecimal, {{"Konfig", "STKL3"}, {"Konfig", "K1"}});
    add("MatBesvorne", ArtDecimal, {{"Konfig", "STKL3"}, {"Konfig", "STKL12"}});
    add("MatBeshinten", ArtDecimal, {{"Konfig", "STKL3"}, {"Konfig", "STKL13"}});
    add("MatBeslinks", ArtDecimal, {{"Konfig", "STKL3"}, {"Konfig", "STKL10"}});
    add("MatBesrechts", ArtDecimal, {{"Konfig", "STKL3"}, {"Konfig", "STKL11"}});
    add("RestNr", ArtInteger, {{"Konfig", "R1"}});
    add("RestStk", ArtInteger, {{"Auftr", "Rest"}, {"Konfig", "STKL5"}});
    add("RestLg", ArtDecimal, {{"Auftr", "Rest"}, {"Konfig", "STKL6"}});
    add("RestBr", ArtDecimal, {{"Auftr", "Rest"}, {"Konfig", "STKL7"}});
    return s;
}

// Built once on first use and shared by every caller; a function-local static is initialised once,
// even with several threads, from C++11 on.
const std::vector<VariableEntry>& VariableTable()
{
    static const std::vector<VariableEntry> table = BuildVariableTable();
    return table;
}

// Section names of a driver file; variable formats use each variable's name as its section.
const char* const ConfigSection = "CONFIG";
const char* const GlobalSection = "GLOBAL";

// A driver template piece holds a quote and at most 253 characters of J.
constexpr std::size_t PieceChars = 253;

// Characters (code points) of a UTF-8 text.
std::size_t charCount(const std::string& s)
{
    std::size_t n = 0;
    // Steps by the sequence length of each lead byte, so "Maß" (4 bytes) counts 3 characters.
    for (std::size_t i = 0; i < s.size(); i += utf8Length(static_cast<unsigned char>(s[i])))
        ++n;
    return n;
}

// The text from character `from` (0-based) on.
std::string fromChar(const std::string& s, std::size_t from)
{
    std::size_t i = 0;
    // Skips `from` characters; asking for more than the text has yields an empty string, e.g.
    // fromChar("abc", 5).
    for (std::size_t c = 0; c < from && i < s.size(); ++c)
        i += utf8Length(static_cast<unsigned char>(s[i]));
    return i < s.size() ? s.substr(i) : std::string();
}

bool isBlank(const std::string& s)
{
    // Only the blank character counts as blank: a tab makes the line non-blank, and an empty
    // string is blank.
    for (char c : s)
        if (c != ' ')
            return false;
    return true;
}

// Spellings of boolean values written to driver files.
const char* boolText(bool v) { return v ? "True" : "False"; }

// Pieces beyond key10 are read as well, so that a long template survives a
// save and a reopen; this bounds the walk.
constexpr int MaxTemplatePieces = 1000;

} // namespace

void BuildVarTable(TexpDef& Def)
{
    // Cleared first, so a second call sets every format back to its default and rebuilds each
    // description.
    Def.Vars.clear();
    Def.Vars.reserve(ExportVarCount);
    for (const VariableEntry& entry : VariableTable()) {
        TImpDat v;
        v.Name = entry.Name;
        v.Art = entry.Art;
        // Descriptions are joined with one blank: {"Konfig","K4"},{"Auftr","vorne"} gives the K4
        // text, a blank, then the vorne text.
        for (const auto& [section, key] : entry.Texts) {
            if (!v.Beschreibung.empty())
                v.Beschreibung += ' ';
            v.Beschreibung += LangText(section, key);
        }
        Def.Vars.push_back(std::move(v));
    }
}

int FindVar(const TexpDef& Def, const std::string& Name)
{
    // Linear search in Def's order; the first match wins, with case and outer blanks ignored by
    // SameTextTrim.
    for (std::size_t i = 0; i < Def.Vars.size(); ++i)
        if (SameTextTrim(Def.Vars[i].Name, Name))
            return static_cast<int>(i);
    return -1;
}

int VarIndex(const std::string& Name)
{
    // Same matching as FindVar but against the static table, so it needs no TexpDef and ignores
    // any formats.
    const auto& table = VariableTable();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (SameTextTrim(table[i].Name, Name))
            return static_cast<int>(i);
    return -1;
}

const std::vector<std::string>& TemplateKeys()
{
    // This order fixes the index of each template in TExportDriver::Templates and in the window's
    // editor array, and the order of keys written to CONFIG.
    static const std::vector<std::string> keys = {
        "Header_Teile",    "Footer_Teile", "Zeile_Teile",  "Header_Material", "Footer_Material", "Zeile_Material",
        "Header_Reste",    "Footer_Reste", "Zeile_Reste",  "Header_Auftrag",  "Footer_Auftrag"};
    return keys;
}

std::string JoinTemplateLines(std::vector<std::string>& Lines)
{
    // Only truly empty lines are dropped from the end; a trailing line of blanks stays. Example:
    // {"A", "  ", "B", ""} becomes "A{@}{@}B{@}".
    while (!Lines.empty() && Lines.back().empty())
        Lines.pop_back();
    std::string j;
    for (const std::string& line : Lines) {
        if (!isBlank(line))
            j += line;
        j += "{@}";
    }
    return j;
}

std::vector<std::string> SplitTemplateText(const std::string& Text)
{
    // Inverse of JoinTemplateLines up to blanks: "A{@}{@}B{@}" gives {"A", "", "B"}, so a line of
    // blanks comes back empty, and the empty rest after the last marker adds no line.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = Text.find("{@}", start);
        if (p == std::string::npos)
            break;
        lines.push_back(Text.substr(start, p - start));
        // Adding 3 skips the marker itself before the next search.
        start = p + 3;
    }
    std::string rest = Text.substr(start);
    if (!isBlank(rest))
        lines.push_back(std::move(rest));
    return lines;
}

void WriteTemplate(IniStore& Store, const std::string& Key, const std::string& J)
{
    // An empty J writes the bare key with an empty value, which ReadTemplate reads as an empty
    // template.
    if (J.empty()) {
        Store.setValue(ConfigSection, Key, "");
        return;
    }
    // Piece keys left by a longer earlier template cannot linger, because WriteExportDriver always
    // starts from an empty store.
    Store.setValue(ConfigSection, Key, "\"" + J);
    // Counted in characters, not bytes, so every piece starts on a character boundary. For a J of
    // 600 characters: Key1 holds J from character 253, Key2 from character 506, and k = 3 stops
    // since 759 is not below 600.
    const std::size_t len = charCount(J);
    for (std::size_t k = 1; PieceChars * k < len; ++k)
        Store.setValue(ConfigSection, Key + std::to_string(k), "\"" + fromChar(J, PieceChars * k));
}

std::string ReadTemplate(const IniStore& Store, const std::string& Key)
{
    std::string j;
    // k runs from 0 to MaxTemplatePieces, so at most 1001 keys are read; the first missing or
    // empty value ends the template.
    for (int k = 0; k <= MaxTemplatePieces; ++k) {
        const auto v = Store.value(ConfigSection, k == 0 ? Key : Key + std::to_string(k));
        if (!v || v->empty())
            break;
        // The store cuts each value to 254 characters: a quote and 253 of J.
        j += (*v)[0] == '"' ? v->substr(1) : *v;
    }
    return j;
}

bool WriteExportDriver(const std::string& FileName, TExportDriver& Driver, const TexpDef& Def, int* ErrorNumber,
                       std::string* Unwritable)
{
    // Starts from an empty store, so the saved file holds only what is set below, and saving
    // replaces any older file.
    IniStore store = IniStore::fromBytes("", FileName, systemCodePage());
    const TExportGlobal& g = Driver.Global;
    store.setValue(GlobalSection, "Expfile", g.Expfile);
    store.setValue(GlobalSection, "FontName", g.FontName);
    // Fontsize is written as text, just as the edit holds it.
    store.setValue(GlobalSection, "Fontsize", g.Fontsize);
    store.setValue(GlobalSection, "Fontbold", boolText(g.Fontbold));
    store.setValue(GlobalSection, "LiRand", std::to_string(g.LiRand));
    const auto& keys = TemplateKeys();
    for (std::size_t i = 0; i < keys.size(); ++i)
        WriteTemplate(store, keys[i], JoinTemplateLines(Driver.Templates[i]));
    // Integer variables get only Name, Art and MinFeldbreite; text variables add the three flags
    // and Dim, decimal variables add Dim and Nachkomma.
    for (const TImpDat& v : Def.Vars) {
        store.setValue(v.Name, "Name", v.Name);
        store.setValue(v.Name, "Art", std::to_string(v.Art));
        store.setValue(v.Name, "MinFeldbreite", std::to_string(v.MinFeldbreite));
        if (v.Art == ArtText) {
            store.setValue(v.Name, "Linksb", boolText(v.Linksb));
            store.setValue(v.Name, "Allgross", boolText(v.Allgross));
            store.setValue(v.Name, "Allklein", boolText(v.Allklein));
            store.setValue(v.Name, "Dim", v.Dim);
        } else if (v.Art == ArtDecimal) {
            store.setValue(v.Name, "Dim", v.Dim);
            store.setValue(v.Name, "Nachkomma", std::to_string(v.Nachkomma));
        }
    }
    // Collected before saving, so the caller can name the characters when save fails with EILSEQ.
    if (Unwritable)
        *Unwritable = store.unwritableCharacters();
    return store.save(ErrorNumber);
}

void ReadExportFormats(const std::string& FileName, TexpDef& Def)
{
    for (TImpDat& v : Def.Vars) {
        // MinFeldbreite is clamped, e.g. 5000 becomes 1000 and -3 becomes 0; Nachkomma is taken as
        // read. Fields a kind does not read keep whatever Def held before.
        v.MinFeldbreite = std::clamp(ReadIniInt(v.Name, "MinFeldbreite", 0, FileName), 0, MaxFieldWidth);
        if (v.Art == ArtText) {
            v.Linksb = ReadIniBool(v.Name, "Linksb", false, FileName);
            v.Allgross = ReadIniBool(v.Name, "Allgross", false, FileName);
            v.Allklein = ReadIniBool(v.Name, "Allklein", false, FileName);
            v.Dim = ReadIniStr(v.Name, "Dim", "", FileName);
        } else if (v.Art == ArtDecimal) {
            v.Dim = ReadIniStr(v.Name, "Dim", "", FileName);
            v.Nachkomma = ReadIniInt(v.Name, "Nachkomma", 0, FileName);
        }
    }
}

void ReadExportDriver(const std::string& FileName, TExportDriver& Driver, TexpDef& Def)
{
    TExportGlobal& g = Driver.Global;
    // GLOBAL goes through the ReadIni helpers with empty defaults; LiRand is clamped to
    // 0..MaxLeftMargin.
    g.Expfile = ReadIniStr(GlobalSection, "Expfile", "", FileName);
    g.FontName = ReadIniStr(GlobalSection, "FontName", "", FileName);
    g.Fontsize = ReadIniStr(GlobalSection, "Fontsize", "", FileName);
    g.Fontbold = ReadIniBool(GlobalSection, "Fontbold", false, FileName);
    g.LiRand = std::clamp(ReadIniInt(GlobalSection, "LiRand", 0, FileName), 0, MaxLeftMargin);
    // The templates come from a store loaded with the system code page, the same page the writer
    // uses.
    const IniStore store = IniStore::load(FileName, systemCodePage());
    const auto& keys = TemplateKeys();
    // Every template is reset to empty first, so a key missing from the file gives an empty
    // editor.
    Driver.Templates.assign(keys.size(), {});
    for (std::size_t i = 0; i < keys.size(); ++i)
        Driver.Templates[i] = SplitTemplateText(ReadTemplate(store, keys[i]));
    ReadExportFormats(FileName, Def);
}

TExportPageSettings ReadExportPageSettings(const std::string& FileName)
{
    TExportPageSettings s;
    // Unlike ReadExportDriver, Fontsize is read as a number with default 10, and the font name
    // defaults to Arial.
    s.Expfile = ReadIniStr(GlobalSection, "Expfile", "", FileName);
    s.Fontsize = ReadIniInt(GlobalSection, "Fontsize", 10, FileName);
    s.FontName = ReadIniStr(GlobalSection, "FontName", "Arial", FileName);
    s.FontBold = ReadIniBool(GlobalSection, "FontBold", false, FileName);
    return s;
}

} // namespace velto::ExportUnit
