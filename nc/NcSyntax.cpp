#include "nc/NcSyntax.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "common/Defaults.h"
#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/ShortString.h"
#include "common/Version.h"
#include "platform/CodePage.h"
#include "platform/SafeFile.h"

namespace velto {

// ---------------------------------------------------------------------------
// Context

NcSettings NcSettingsFromDefaults()
{
    // The values are copied when this is called, so later changes to DefOrdParam do not reach a
    // context built from it.
    NcSettings s;
    s.ErsterStreifenzuerst = DefOrdParam.ErsterStreifenzuerst;
    s.AnschnittohneSeitendruck = DefOrdParam.AnschnittohneSeitendruck;
    s.FSohneVorritzer = DefOrdParam.FSohneVorritzer;
    s.Stufenlos = DefOrdParam.Stufenlos;
    s.Schnitthohen = DefOrdParam.Schnitthohen;
    s.Stufe = DefOrdParam.Stufe;
    s.STDBezNumeric = STDBezNumeric;
    return s;
}

NcContext DefaultNcContext()
{
    // Clock and ShowError stay null here: the HA line then uses the local time, and file errors
    // are shown only once the caller sets ShowError.
    NcContext c;
    c.ProgName = ProgName;
    c.ProgVersion = ProgVersion;
    c.NcFolder = NCDatenPfad;
    c.CodePage = systemCodePage();
    c.Settings = NcSettingsFromDefaults();
    return c;
}

// ---------------------------------------------------------------------------
// Buffer and formatting

void NcFile::put(std::string_view utf8)
{
    // Encoding happens on every put, so the buffer size counts encoded bytes; a character that
    // takes two UTF-8 bytes may take one byte here.
    bytes_ += encodeCodePage(utf8, codePage_);
}

void NcFile::line(std::string_view utf8)
{
    put(utf8);
    // Every record ends with CR LF.
    bytes_ += "\r\n";
}

std::string NcPad(int64_t Value, int Digits)
{
    const bool negative = Value < 0;
    // The magnitude as unsigned, so that the most negative value works too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
    std::string digits = std::to_string(magnitude);
    // Digits counts digits only, the sign comes in addition, and a longer number is never cut:
    // NcPad(-15, 5) gives "-00015", NcPad(123456, 3) gives "123456".
    if (static_cast<int>(digits.size()) < Digits)
        digits.insert(0, static_cast<std::size_t>(Digits) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string NcText(const std::string& Text)
{
    std::string out = Text;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Tab, CR and LF fall under the control range; bytes from 0x80 up are kept, so multi-byte
        // characters pass unchanged.
        if (c == '"')
            c = '\'';
        else if (u < 0x20 || u == 0x7F)
            c = ' ';
    }
    return out;
}

std::string BoolDigit(bool B)
{
    return B ? "1" : "0";
}

int LeadingInt(const std::string& Text)
{
    std::size_t i = 0;
    // Tabs are skipped as well as blanks; "12abc" gives 12, while "abc", "-" and "" give 0.
    while (i < Text.size() && (Text[i] == ' ' || Text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) {
        negative = Text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9') {
        value = value * 10 + (Text[i] - '0');
        // The limit lets "-2147483648" reach INT_MIN; a positive value of 2147483648 passes here
        // and is turned into 0 by the check after the sign.
        if (value > 2147483648LL)
            return 0; // out of range: the conversion error is ignored, 0 stands
        ++i;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return 0;
    return static_cast<int>(value);
}

int32_t BoardNumberTenths(const std::string& Designation)
{
    const std::string t = TrimText(Designation);
    auto digit = [&t](std::size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
    const bool negative = !t.empty() && t[0] == '-';
    std::size_t i = negative ? 1 : 0;
    // At least one digit must follow the optional minus, so "", "-" and ".5" give 0.
    if (!digit(i))
        return 0;
    int64_t whole = 0;
    for (; digit(i); ++i) {
        whole = whole * 10 + (t[i] - '0');
        // Stopping at INT32_MAX / 10 keeps whole * 10 in range; 214748364 with tenth 9 still gives
        // 2147483649, which the check below turns into 0.
        if (whole > INT32_MAX / 10)
            return 0;
    }
    int64_t tenth = 0;
    if (i < t.size()) {
        // A point must be followed by a digit ("2070." gives 0); decimals after the first are
        // skipped, not rounded: "2044.79" gives 20447.
        if (t[i] != '.' || !digit(i + 1))
            return 0;
        tenth = t[i + 1] - '0';
        for (i += 2; digit(i); ++i) {
        }
        // Anything after the decimals, such as "20.5 mm", gives 0, as does an inner blank, which
        // fails the point test.
        if (i < t.size())
            return 0;
    }
    const int64_t tenths = whole * 10 + tenth;
    if (tenths > INT32_MAX)
        return 0;
    return static_cast<int32_t>(negative ? -tenths : tenths);
}

std::string BoardNumberText(int32_t Tenths)
{
    // Widened before negating, so INT32_MIN has a magnitude; -25 gives "-2.5" and 20447 gives
    // "2044.7".
    const int64_t v = Tenths;
    const int64_t a = v < 0 ? -v : v;
    std::string s = (v < 0 ? "-" : "") + std::to_string(a / 10);
    if (a % 10 != 0)
        s += "." + std::to_string(a % 10);
    return s;
}

std::string NcFileNameOnly(const std::string& Path)
{
    // Only '/' counts as a separator; a name without one comes back whole.
    const std::size_t slash = Path.find_last_of('/');
    return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

std::string NcFilePath(const std::string& Folder, const std::string& Name)
{
    // An empty folder yields the bare name, a relative path.
    if (Folder.empty() || Folder.back() == '/')
        return Folder + Name;
    return Folder + "/" + Name;
}

// ---------------------------------------------------------------------------
// Common lines

void WriteNcFileStart(NcFile& F, const NcContext& Ctx, const std::string& VersionText, int HeaderLines,
                      const TOptiDat& Job)
{
    F.line(std::to_string(HeaderLines));
    // The area in m2 as thousandths, cut toward zero.
    const double thousandths = Job.MinRestFlache * 1000.0;
    // A product outside the int64 range, or NaN (whose comparisons are false), is written as 0.
    const int64_t area = thousandths > -9.0e18 && thousandths < 9.0e18 ? static_cast<int64_t>(thousandths) : 0;
    F.line("V" + std::string(NCFormatVersion) + " v\"" + NcText(Ctx.ProgName + " " + Ctx.ProgVersion + ";" + VersionText) +
           "\" S" + std::to_string(Job.Strategien) + " D" + std::to_string(Job.Modus) + " R" +
           std::to_string(Job.MinRestLange) + " " + std::to_string(area) + " e");
}

namespace {

// Characters 5-8: the cut step 1..8 as four binary digits, least
// significant first.
std::string StepBits(int32_t Step)
{
    // Step 6 sets bits 1 and 2 and gives "0110"; step 8 gives "0001".
    if (Step < 1 || Step > 8)
        return "0000";
    std::string s = "0000";
    for (int bit = 0; bit < 4; ++bit)
        if (Step & (1 << bit))
            s[bit] = '1';
    return s;
}

std::string FeedBits(int32_t Beschickung)
{
    // Every other value, 0 included, gives "100".
    switch (Beschickung) {
    case 1: return "001";
    case 2: return "101";
    case 3: return "011";
    case 4: return "111";
    default: return "100";
    }
}

NcDateTime LocalNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    NcDateTime d;
    d.Day = tm.tm_mday;
    d.Month = tm.tm_mon + 1;
    d.Year = tm.tm_year + 1900;
    d.Hour = tm.tm_hour;
    d.Minute = tm.tm_min;
    d.Second = tm.tm_sec;
    return d;
}

// Padded with blanks and cut to exactly N characters.
std::string FixedWidth(const std::string& Text, std::size_t N)
{
    std::string s = cutToChars(Text, N);
    std::size_t chars = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++chars;
    // Characters are counted by skipping UTF-8 continuation bytes (10xxxxxx), so the padding fills
    // N characters, not N bytes.
    s.append(N - chars, ' ');
    return s;
}

// The edge has a designation.
bool HasEdge(const TSTKL& E, int Side)
{
    return !E.Kanten[Side].kb.empty();
}

} // namespace

std::string BuildNcOptionBits(const TOrdDat& Order, const TMatDat& Material, const TOptiDat& Job)
{
    const TOrdParam& o = Order.Param;
    const TMatParam& m = Material.Param;
    // Positions are 1-based; set only raises a position to '1', so a position never set, such as
    // 17 or 21, stays '0'.
    std::string f(32, '0');
    auto set = [&](int pos, bool on) {
        if (on)
            f[static_cast<std::size_t>(pos - 1)] = '1';
    };
    set(1, o.Ausschieben);
    set(2, m.Seitendruck);
    set(3, m.Finger);
    set(4, o.Restetiketten);
    // Index 4 is character 5, so the step fills characters 5 to 8.
    f.replace(4, 4, StepBits(o.Schnittstufe));
    set(9, o.Zuschnittetiketten);
    set(10, m.Querausrichter);
    set(11, m.VorritzsageLQ);
    set(12, m.Softforming);
    set(13, true);
    // Index 13 starts at character 14: the feed code takes characters 14 to 16, after character 13
    // has been set to '1'.
    f.replace(13, 3, FeedBits(m.Beschickung));
    set(18, o.Formatschnittetiketten);
    set(19, m.Langsausrichter);
    set(20, o.Grundstellung);
    set(22, o.Schnittstufe == 0);
    set(23, o.OrdSchalter2);
    set(24, m.VorritzsageQ);
    set(25, Job.GruppenDoppelt == 0);
    set(26, m.DefSchnittgeschwindigkeit);
    set(27, m.DefSagedrehzahl);
    // Characters 28 to 30: OrdZahl5 2 gives "100", 3 gives "010", any other value "000".
    f.replace(27, 3, o.OrdZahl5 == 2 ? "100" : o.OrdZahl5 == 3 ? "010" : "000");
    set(31, m.Abfallklappe);
    set(32, m.Sageblattkuhlung);
    return f;
}

void WriteNcHeaderLine(NcFile& F, const NcContext& Ctx, const std::string& NcFilePath, const std::string& OrderName,
                       const std::string& MaterialName, const std::string& OrderFileName, const TOptiDat& Job,
                       const TOrdDat& Order, const TMatDat& Material, bool NoTrims, bool ClearScoringBits)
{
    const TMatParam& m = Material.Param;
    std::string s = "HA\"" + NcText(NcFileNameOnly(NcFilePath)) + "\" a\"" + NcText(OrderName) + "\" m\"" +
                    NcText(MaterialName) + "\" D" + NcPad(NcTenths(m.Materialstarke), 5) + " s" +
                    std::to_string(Job.Schnittbreite);

    int32_t v = 0, h = 0, l = 0, r = 0;
    // Trims come from the first board only and are zero with NoTrims or when the job has no
    // boards.
    if (!NoTrims && Job.Platten.Count > 0 && Job.Platten.Data) {
        const TOptiPlatte& p = Job.Platten.Data[0];
        v = p.RandB1;
        h = p.RandB2;
        l = p.RandL1;
        r = p.RandL2;
    }
    s += " v" + std::to_string(v) + " h" + std::to_string(h) + " l" + std::to_string(l) + " r" + std::to_string(r);

    int32_t mode = m.Schnittmodus;
    // A cut mode outside 0..4 is written as 1.
    if (mode < 0 || mode > 4)
        mode = 1;
    std::string bits = BuildNcOptionBits(Order, Material, Job);
    // Indices 10 and 23 are characters 11 and 24, the two scoring saw bits set from VorritzsageLQ
    // and VorritzsageQ.
    if (ClearScoringBits && Ctx.Settings.FSohneVorritzer) {
        bits[10] = '0';
        bits[23] = '0';
    }
    // A context clock lets tests fix the timestamp.
    const NcDateTime t = Ctx.Clock ? Ctx.Clock() : LocalNow();
    const std::string stamp = NcPad(t.Day, 2) + "." + NcPad(t.Month, 2) + "." + NcPad(t.Year, 4) + " " +
                              NcPad(t.Hour, 2) + ":" + NcPad(t.Minute, 2) + ":" + NcPad(t.Second, 2);
    // Characters 3 and 4 of the order file's extension (".S01" gives 1).
    const std::string fileName = NcFileNameOnly(OrderFileName);
    const std::size_t dot = fileName.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot);
    // ".S01" gives substr "01" and 1; ".S1" gives "1"; an extension of two characters or fewer, or
    // none, gives 0.
    const int orderNo = ext.size() > 2 ? LeadingInt(ext.substr(2, 2)) : 0;

    s += " M" + std::to_string(mode) + " S" + NcPad(Job.Serienteiler, 3) + " f\"" + bits + "\" b\"" +
         NcText(OrderName) + "\" p\"" + NcText(MaterialName) + "\" t\"" + stamp + "\" I\"" +
         FixedWidth(NcText(m.Info[1]), 20) + "\" N" + NcPad(m.SagedrehzahlHS.toInt(), 4) + " V" +
         NcPad(NcTenths(m.Vorschub), 4) + " n\"" + NcPad(orderNo, 2) + "\" U" + NcPad(m.SagedrehzahlVS.toInt(), 4) +
         " E\"" + NcText(Order.Param.Zusatztext) + "\" P\"" + NcText(fileName) + "\" e";
    F.line(s);
}

void RecomputeEdgeCodes(TSTKL& E)
{
    const bool left = HasEdge(E, KanteLinks);
    const bool right = HasEdge(E, KanteRechts);
    // The remainder keeps the sign of the kind, as C++'s % does.
    auto code = [](int32_t art) { return art % 2 + 1; };
    // With a front edge, a corner code is overwritten with 3 only where the side edge is missing;
    // otherwise it keeps the value the element already had.
    if (HasEdge(E, KanteVorne)) {
        E.KanteAusbMV = code(E.Kanten[KanteVorne].art);
        if (!left)
            E.KanteAusbVL = 3;
        if (!right)
            E.KanteAusbVR = 3;
    } else {
        E.KanteAusbMV = 3;
        E.KanteAusbVL = left ? 4 : 6;
        E.KanteAusbVR = right ? 4 : 6;
    }
    if (HasEdge(E, KanteHinten)) {
        E.KanteAusbMH = code(E.Kanten[KanteHinten].art);
        if (!left)
            E.KanteAusbHL = 3;
        if (!right)
            E.KanteAusbHR = 3;
    } else {
        E.KanteAusbMH = 3;
        E.KanteAusbHL = left ? 4 : 6;
        E.KanteAusbHR = right ? 4 : 6;
    }
    E.KanteAusbML = left ? code(E.Kanten[KanteLinks].art) : 3;
    E.KanteAusbMR = right ? code(E.Kanten[KanteRechts].art) : 3;
}

void WriteNcPartLine(NcFile& F, int PartNo, int Quantity, int OrderedCount, TSTKL& E, bool Fswz, bool Processing)
{
    const TKante& kv = E.Kanten[KanteVorne];
    const TKante& kh = E.Kanten[KanteHinten];
    const TKante& kl = E.Kanten[KanteLinks];
    const TKante& kr = E.Kanten[KanteRechts];
    // Characters 3 and 4 are never set here and stay '0'.
    std::string flags = "00000";
    if (Fswz)
        flags[0] = '1';
    if (E.drehbar)
        flags[1] = '1';
    if (Processing)
        flags[4] = '1';

    std::string s = "I" + std::to_string(PartNo) + " Z" + std::to_string(E.ElNr) + " s" + std::to_string(Quantity) +
                    " L" + NcTenthsText(E.Zuslange) + " B" + NcTenthsText(E.Zusbreite) + " H" +
                    NcTenthsText(E.Zuslange) + " W" + NcTenthsText(E.Zusbreite) + " p\"" + NcText(E.AufPos) + "\" u\"" +
                    NcText(E.Auftrag) + "\" z\"" + NcText(E.Teilbez) + "\" o" + std::to_string(OrderedCount) + " F\"" +
                    flags + "\" S00000";
    s += " v\"" + NcText(kv.kb) + "\" h\"" + NcText(kh.kb) + "\" l\"" + NcText(kl.kb) + "\" r\"" + NcText(kr.kb) + "\"";
    s += " d" + NcTenthsText(kv.dicke) + " " + NcTenthsText(kh.dicke) + " " + NcTenthsText(kl.dicke) + " " +
         NcTenthsText(kr.dicke);
    s += " k" + std::to_string(kv.art) + " " + std::to_string(kh.art) + " " + std::to_string(kl.art) + " " +
         std::to_string(kr.art);
    s += " U" + NcTenthsText(kv.Ub) + " " + NcTenthsText(kh.Ub) + " " + NcTenthsText(kl.Ub) + " " + NcTenthsText(kr.Ub);
    // The codes are recomputed before the K item is built, so the line and the changed element
    // agree.
    RecomputeEdgeCodes(E);
    s += " K" + std::to_string(E.KanteAusbVL) + " " + std::to_string(E.KanteAusbVR) + " " +
         std::to_string(E.KanteAusbHL) + " " + std::to_string(E.KanteAusbHR) + " " + std::to_string(E.KanteAusbMV) +
         " " + std::to_string(E.KanteAusbMH) + " " + std::to_string(E.KanteAusbML) + " " +
         std::to_string(E.KanteAusbMR);
    s += " g" + NcTenthsText(E.Gehrung1LK) + " " + NcTenthsText(E.Gehrung1QK) + " " + NcTenthsText(E.Gehrung2LK) + " " +
         NcTenthsText(E.Gehrung2QK) + " " + NcTenthsText(E.Gehrung3LK) + " " + NcTenthsText(E.Gehrung3QK) + " " +
         NcTenthsText(E.Gehrung4LK) + " " + NcTenthsText(E.Gehrung4QK);
    s += " i\"" + NcText(E.Belagikb) + "\" a\"" + NcText(E.Belagakb) + "\" w\"" + NcText(E.Zusinfo) + "\" E\"" +
         NcText(E.AuftrName) + "\" x\"" + NcText(E.TInfo1) + "\" \"" + NcText(E.TInfo2) + "\"";
    s += " e";
    F.line(s);
}

// ---------------------------------------------------------------------------
// Plan index

namespace {
// Eight offset digits followed by the fixed tail " 0 000 "; PatchPlanOffset checks that tail to
// see that it stands on a slot.
constexpr const char* Placeholder = "00000000 0 000 ";
constexpr std::size_t PlaceholderSize = 15;
} // namespace

std::size_t WriteNcIndexLine(NcFile& F, int Count)
{
    F.put("T" + NcPad(Count, 3) + " ");
    // Taken after the "Tnnn " prefix, so it is the first placeholder byte; with Count 0 it points
    // at the closing "e".
    const std::size_t pos = F.byteCount();
    for (int i = 0; i < Count; ++i)
        F.put(Placeholder);
    F.line("e");
    return pos;
}

bool PatchPlanOffset(NcFile& F, std::size_t& IndexPos)
{
    std::string& b = F.bytes();
    if (IndexPos + PlaceholderSize > b.size() || b.compare(IndexPos + 8, 7, " 0 000 ") != 0)
        return false;
    // The 1-based position of the next byte: a 1234-byte buffer writes "00001235". From 99999999
    // bytes on the value has nine digits and the patch fails.
    const std::string value = NcPad(static_cast<int64_t>(F.byteCount()) + 1, 8);
    if (value.size() != 8)
        return false;
    b.replace(IndexPos, 8, value);
    IndexPos += PlaceholderSize;
    return true;
}

void ClearEmptyPlanOffset(NcFile& F, std::size_t SlotPos, std::size_t ProgramStart)
{
    // Only a program that added no byte gets its slot cleared.
    if (F.byteCount() != ProgramStart)
        return;
    std::string& b = F.bytes();
    if (SlotPos + 8 <= b.size())
        b.replace(SlotPos, 8, "00000000");
}

// ---------------------------------------------------------------------------
// File errors

int NcFileErrorKey(int ErrorNumber)
{
    switch (ErrorNumber) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: return 32;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    // ENAMETOOLONG among them: a name longer than the folder takes is no
    // missing folder, and the system's text says what it is.
    default: return -1;
    }
}

std::string NcFileErrorText(int ErrorNumber, const std::string& FileName)
{
    const int key = NcFileErrorKey(ErrorNumber);
    std::string text;
    // The safe writer's own result is tested before the number mapping.
    if (isSavedMeanwhileError(ErrorNumber))
        text = LangText("ERROR", "GleichzeitigErsetzt"); // the safe writer's own result, no error number
    else if (key >= 0)
        text = LangText("ERROR", "FileErr" + std::to_string(key));
    else
        text = LangText("ERROR", "FileErrXX") + " " + std::to_string(ErrorNumber) + "\r\n"
            + SystemErrorText(ErrorNumber);
    if (!FileName.empty())
        text = FileName + "\r\n" + text;
    return text;
}

void ShowNcFileError(const NcContext& Ctx, int ErrorNumber, const std::string& FileName)
{
    if (Ctx.ShowError)
        Ctx.ShowError(NcFileErrorText(ErrorNumber, FileName), LangText("ERROR", "FEHLER"));
}

bool CommitNcFile(const NcContext& Ctx, const NcFile& F, const std::string& Path)
{
    int err = 0;
    if (writeFileAtomic(Path, F.bytes(), &err))
        return true;
    ShowNcFileError(Ctx, err, Path);
    return false;
}

// ---------------------------------------------------------------------------
// Cut list

uint8_t AppendCut(TONCGlobal& NcState, uint8_t Direction, int32_t Level, uint8_t EdgeFlag)
{
    // LetzterIndex starts at -1, so the first entry goes to index 0.
    NcState.LetzterIndex += 1;
    const std::size_t i = static_cast<std::size_t>(NcState.LetzterIndex);
    if (i >= NcState.Schnittliste.size())
        NcState.Schnittliste.resize(i + 21);
    // The whole entry starts cleared: a slot reused from an earlier plan
    // must not carry its finished flag, part reference or remnant size.
    TOSchnittliste& e = NcState.Schnittliste[i];
    e = TOSchnittliste{};
    e.Richtung = Direction;
    e.Ebene = Level;
    e.Randflag = EdgeFlag;
    // Returning the flag lets a caller pass the call's result straight on.
    return EdgeFlag;
}

} // namespace velto
