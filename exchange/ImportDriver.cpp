/*
 * Reads an import driver's INI file into the structures the import works with. ReadImportDriver
 * takes section Daten into a TImportDriver. LoadFieldDefinitions then passes every key of sections
 * Stuckliste and Materialliste, with that driver, to ParseFieldDefinition, which fills one TImpDat
 * per key in key table order. Parsing uses small helpers of its own that accept only plain signed
 * decimals and refuse overflow, and a divisor becomes its rounded reciprocal. GetDefaultValue
 * gives the text an undefined field takes, from DefSTKL, DefSTD, DefMatParam or a fixed value.
 */
#include "exchange/ImportDriver.h"
#include "exchange/ImportRunShared.h"

#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/LineReader.h"
#include "common/Units.h"

#include <cstdlib>

namespace velto {

// Exactly 71 names in the order of TImportSTKLField: the four edge sides take six keys each, from
// index 13 (Kantevkb) to 36 (KanterUb), so Belagikb is 37.
const std::array<const char*, ImportSTKLCount> ImportSTKLKeys = {
    "Aufkb", "Plakb", "Auftrag", "Elnr", "Stuck", "Zuslange", "Zusbreite", "Optlange", "Optbreite", "Drehbar",
    "Bearb", "OptStatus", "Teilbez",
    "Kantevkb", "Kantevinfo", "Kantevart", "Kantevdicke", "Kantevsaum", "KantevUb",
    "Kantehkb", "Kantehinfo", "Kantehart", "Kantehdicke", "Kantehsaum", "KantehUb",
    "Kantelkb", "Kantelinfo", "Kantelart", "Kanteldicke", "Kantelsaum", "KantelUb",
    "Kanterkb", "Kanterinfo", "Kanterart", "Kanterdicke", "Kantersaum", "KanterUb",
    "Belagikb", "Belagakb", "Aufpos", "Zusinfo", "NutDaten",
    "KanteAusbVL", "KanteAusbVR", "KanteAusbHL", "KanteAusbHR",
    "KanteAusbMV", "KanteAusbMH", "KanteAusbML", "KanteAusbMR",
    "Gehrung1L", "Gehrung1Q", "Gehrung2L", "Gehrung2Q", "Gehrung3L", "Gehrung3Q", "Gehrung4L", "Gehrung4Q",
    "GWlinks", "GWrechts", "GWvorne", "GWhinten",
    "GWhili", "GWhire", "GWvore", "GWvoli",
    "TInfo1", "TInfo2", "EtikTyp", "FensterDaten", "BlockDaten",
};

// Ten names in the order of TImportMATField.
const std::array<const char*, ImportMATCount> ImportMATKeys = {
    "MAufkb", "Lange", "Breite", "MStuck", "Dicke", "MDrehbar", "Beslinks", "Besrechts", "Beshinten", "Besvorne",
};

namespace {

const char* const Daten = "Daten";

// The characters of Value from From on up to the first of Stops (or the end).
std::string takeUntil(const std::string& Value, std::size_t From, const char* Stops)
{
    // A start at or past the end gives an empty text, which toInt32 then refuses.
    if (From >= Value.size())
        return std::string();
    const std::size_t end = Value.find_first_of(Stops, From);
    return Value.substr(From, end == std::string::npos ? std::string::npos : end - From);
}

std::size_t skipBlanks(const std::string& Value, std::size_t From)
{
    // Skips spaces only; a tab stays in the token and makes the number unreadable.
    while (From < Value.size() && Value[From] == ' ')
        ++From;
    return From;
}

// A signed decimal Int32; false for anything else (overflow included).
bool toInt32(const std::string& Text, int32_t& Out)
{
    if (Text.empty())
        return false;
    std::size_t i = 0;
    bool neg = false;
    // One sign is allowed; a lone sign gives false at the check below.
    if (Text[0] == '-' || Text[0] == '+') {
        neg = Text[0] == '-';
        i = 1;
    }
    if (i >= Text.size())
        return false;
    int64_t v = 0;
    for (; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // Stopping above 2147483648 keeps v * 10 far from int64 overflow and still lets
        // -2147483648 through; +2147483648 is refused below.
        if (v > 2147483648LL)
            return false;
    }
    if (neg)
        v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    Out = static_cast<int32_t>(v);
    return true;
}

// 1/n to four decimals, an exact half away from zero (so that only a divisor
// above 20000 gives 0), computed on integers.
Currency reciprocal(int32_t n)
{
    // Widened to 64 bits before negating, so INT32_MIN has a magnitude. The divisor must not be 0;
    // the only caller checks that first.
    const int64_t m = n < 0 ? -static_cast<int64_t>(n) : n;
    int64_t q = Currency::Scale / m;
    const int64_t r = Currency::Scale % m;
    // Example with a scale of 10000 for four decimals: n = 3 gives q = 3333, r = 1, no rounding
    // up; n = 20000 gives q = 0, r = 10000, 2r equals m, so q = 1; n = -8 gives -1250.
    if (2 * r >= m)
        ++q;
    return Currency::fromRaw(n < 0 ? -q : q);
}

std::string intText(int64_t v) { return std::to_string(v); }

bool keyIs(const TImpDat& Def, const char* Key) { return sameText(Def.Name, Key); }

} // namespace

TImportDriver ReadImportDriver(const std::string& DriverPath)
{
    TImportDriver d;
    // Each missing key reads as its default here, so an absent file also gives Header and Start 0
    // and the extension .csv.
    d.Name = ReadIniStr(Daten, "Name", "", DriverPath);
    d.Stkliste = ReadIniStr(Daten, "Stkliste", "", DriverPath);
    d.Ascii = ReadIniInt(Daten, "ASCII", 0, DriverPath) != 0;
    const std::string sep = ReadIniStr(Daten, "Separator", "", DriverPath);
    // Only the first character is kept, its byte count taken from its UTF-8 lead byte: a separator
    // value of ";;" gives ";".
    if (!sep.empty())
        d.Separator = sep.substr(0, utf8Length(static_cast<unsigned char>(sep[0])));
    d.Matliste = ReadIniStr(Daten, "Matliste", "", DriverPath);
    d.Header = ReadIniInt(Daten, "Header", 0, DriverPath);
    d.Start = ReadIniInt(Daten, "Start", 0, DriverPath);
    d.KonvEXE = ReadIniStr(Daten, "KonvEXE", "", DriverPath);
    d.KonvStklistext = ReadIniStr(Daten, "KonvStklistext", ".csv", DriverPath);
    return d;
}

void ParseFieldDefinition(const std::string& Value, const std::string& Key, const TImportDriver& Driver,
                          TImpDat& Def)
{
    // Resets every member, so Column, Length, Factor and Undefined of an earlier parse never carry
    // over; the name is set even when parsing stops at once.
    Def = TImpDat();
    Def.Name = Key;
    // With a header or no value the field stays Undefined, with column 0 and factor 1.
    if (Driver.Header > 0 || Value.empty())
        return;

    int32_t n = 0;
    // Example: "  5,10:*100 ! width" skips the two spaces and reads 5 up to the comma.
    if (toInt32(takeUntil(Value, skipBlanks(Value, 0), ",:!\r "), n))
        Def.Column = n;

    // The length is read only in the fixed layout; in the example it is 10, taken after the comma
    // up to the colon.
    if (Driver.Separator.empty()) {
        const std::size_t comma = Value.find(',');
        if (comma != std::string::npos && toInt32(takeUntil(Value, skipBlanks(Value, comma + 1), ":!\r "), n))
            Def.Length = n;
    }

    const std::size_t colon = Value.find(':');
    if (colon != std::string::npos) {
        // The first * or / after the colon picks the operation: *100 sets factor 100, /8 sets
        // 0.125, and /0 leaves the factor at 1.
        const std::size_t op = Value.find_first_of("*/", colon + 1);
        if (op != std::string::npos && toInt32(takeUntil(Value, skipBlanks(Value, op + 1), "!\r "), n)) {
            if (Value[op] == '*')
                Def.Factor = Currency::fromInt(n);
            else if (n != 0)
                Def.Factor = reciprocal(n);
        }
    }

    Def.Undefined = !(Def.Column != 0 && Def.Length != 0);
    // A factor that rounds to 0, as /30000 does, falls back to 1.
    if (Def.Factor.raw == 0)
        Def.Factor = Currency::fromInt(1);
}

void LoadFieldDefinitions(const std::string& DriverPath, const TImportDriver& Driver, TImportSTKLDef& STKLDef,
                          TImportMATDef& MATDef)
{
    // Index i ties each definition to its key, so both arrays follow the key tables and the field
    // enums.
    for (std::size_t i = 0; i < ImportSTKLCount; ++i)
        ParseFieldDefinition(ReadIniStr("Stuckliste", ImportSTKLKeys[i], "", DriverPath), ImportSTKLKeys[i], Driver,
                             STKLDef[i]);
    for (std::size_t i = 0; i < ImportMATCount; ++i)
        ParseFieldDefinition(ReadIniStr("Materialliste", ImportMATKeys[i], "", DriverPath), ImportMATKeys[i], Driver,
                             MATDef[i]);
}

std::string GetDefaultValue(const TImpDat& Def)
{
    // The checks run in order and the first name that matches returns.
    const TSTKL& S = DefSTKL;
    // Amounts are written with a point as decimal separator.
    auto cur = [](Currency c) { return CurrToStr(c, "."); };
    auto flag = [](bool b) { return std::string(b ? "1" : "0"); };

    // The element fields that take the default element's value.
    if (keyIs(Def, "Aufkb")) return S.Aufkb.str();
    if (keyIs(Def, "Plakb")) return S.Plakb.str();
    if (keyIs(Def, "Auftrag")) return S.Auftrag.str();
    if (keyIs(Def, "Elnr")) return intText(S.ElNr);
    if (keyIs(Def, "Stuck")) return intText(S.stuck);
    if (keyIs(Def, "Zuslange")) return cur(S.Zuslange);
    if (keyIs(Def, "Zusbreite")) return cur(S.Zusbreite);
    if (keyIs(Def, "Optlange")) return cur(S.Optlange);
    if (keyIs(Def, "Optbreite")) return cur(S.Optbreite);
    if (keyIs(Def, "Drehbar")) return flag(S.drehbar);
    if (keyIs(Def, "Bearb")) return flag(S.FSWZ);
    // OptStatus is always 1, whatever the default element holds.
    if (keyIs(Def, "OptStatus")) return "1";
    if (keyIs(Def, "Teilbez")) return S.Teilbez.str();
    if (keyIs(Def, "Aufpos")) return S.AufPos.str();

    // Edges: code and information empty, the numbers 0.
    for (const char* side : {"v", "h", "l", "r"}) {
        const std::string k = std::string("Kante") + side;
        if (keyIs(Def, (k + "kb").c_str()) || keyIs(Def, (k + "info").c_str()))
            return std::string();
        for (const char* f : {"art", "dicke", "saum", "Ub"})
            if (keyIs(Def, (k + f).c_str()))
                return "0";
    }
    for (const char* k : {"KanteAusbVL", "KanteAusbVR", "KanteAusbHL", "KanteAusbHR"})
        if (keyIs(Def, k))
            return "1";
    for (const char* k : {"KanteAusbMV", "KanteAusbMH", "KanteAusbML", "KanteAusbMR"})
        if (keyIs(Def, k))
            return "3";
    for (const char* k : {"Gehrung1L", "Gehrung1Q", "Gehrung2L", "Gehrung2Q", "Gehrung3L", "Gehrung3Q", "Gehrung4L",
                          "Gehrung4Q", "GWlinks", "GWrechts", "GWvorne", "GWhinten", "GWhili", "GWhire", "GWvore",
                          "GWvoli"})
        if (keyIs(Def, k))
            return "0";

    // Material list.
    if (keyIs(Def, "Lange")) return cur(DefSTD.Lange);
    if (keyIs(Def, "Breite")) return cur(DefSTD.Breite);
    // Piece count and thickness are written as whole numbers through toInt, while lengths and
    // trims use the currency text.
    if (keyIs(Def, "MStuck")) return intText(DefSTD.Stuck.toInt());
    if (keyIs(Def, "Dicke")) return intText(DefMatParam.Materialstarke.toInt());
    if (keyIs(Def, "MDrehbar")) return intText(DefMatParam.Drehbarkeit);
    if (keyIs(Def, "Beslinks")) return cur(DefSTD.Blinks);
    if (keyIs(Def, "Besrechts")) return cur(DefSTD.Brechts);
    if (keyIs(Def, "Beshinten")) return cur(DefSTD.Bhinten);
    if (keyIs(Def, "Besvorne")) return cur(DefSTD.Bvorne);

    // Belagikb, Belagakb, Zusinfo, TInfo1, TInfo2, EtikTyp, NutDaten,
    // FensterDaten, BlockDaten, MAufkb and unknown names.
    return std::string();
}

} // namespace velto
