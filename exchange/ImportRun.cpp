#include "exchange/ImportRun.h"

#include "materials/MaterialFile.h"
#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "common/Version.h"
#include "kernel/KalviInterface.h"
#include "order/OrderFiles.h"
#include "platform/CaseFold.h"
#include "platform/CodePage.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace velto {

namespace {

// Lines of semicolons only, up to this length, are spreadsheet leftovers and
// are skipped (counted for Start all the same).
constexpr std::size_t MaxSemicolonLine = 91;

// Upper bound of a count read from a structured field: what three digits
// hold. Keeps a damaged line from creating thousands of entries; a count
// beyond it is said and read as 0, as any number beyond its range.
constexpr int MaxStructuredCount = 999;

// A file with a byte-order mark is UTF-8 or UTF-16 text: it is converted to
// the code page the driver reads, so that fixed columns count characters
// as in any other input (a character the page lacks becomes '?'). UTF-8 is
// read by the line reader's rule: a byte that is no part of a character is
// read in that page. Without a mark the bytes are in that code page
// already. NUL bytes are no text of either kind (UTF-16 without a mark, or
// a file that is not text at all): false then.
bool toInputCodePage(std::string& Bytes, int CodePage)
{
    auto convert = [&](QStringConverter::Encoding Encoding, std::size_t Mark) {
        QStringDecoder decoder(Encoding);
        const QString text = decoder.decode(QByteArrayView(Bytes.data() + Mark, Bytes.size() - Mark));
        Bytes = encodeCodePage(text.toStdString(), CodePage);
    };
    bool utf8 = false;
    if (const std::string_view text = afterUtf8Mark(Bytes, utf8); utf8)
        Bytes = encodeCodePage(decodeFileText(text, true, CodePage), CodePage);
    else if (Bytes.starts_with("\xFF\xFE"))
        convert(QStringConverter::Utf16LE, 2);
    else if (Bytes.starts_with("\xFE\xFF"))
        convert(QStringConverter::Utf16BE, 2);
    return Bytes.find('\0') == std::string::npos;
}

std::string lowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Texts as SameTextTrim compares them (trimmed, without regard to letter
// case), to look them up instead of comparing with each.
std::string sameTextKey(const std::string& Text)
{
    std::string key = TrimText(Text);
    if (std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return lowerAscii(std::move(key));
    return QString::fromStdString(key).toCaseFolded().toStdString();
}

bool semicolonsOnly(const std::string& Line)
{
    return Line.size() <= MaxSemicolonLine
        && std::all_of(Line.begin(), Line.end(), [](char c) { return c == ';'; });
}

// The integer part of a value divided by the definition's factor (the counts
// and integers of the structured fields), on the exact scaled integers.
int64_t intPartOf(Currency Value, const TImpDat& Def)
{
    return Def.Factor.raw == 0 ? Value.toInt() : Value.raw / Def.Factor.raw;
}


// A number in the form TextToCurr reads (blanks aside: a minus first,
// digits, at most one decimal point) whose value lies beyond what a
// Currency holds: it reads as 0, as text that is no number does.
bool beyondCurrency(const std::string& Text)
{
    std::string t;
    for (char c : Text)
        if (c != ' ')
            t.push_back(c);
    const std::size_t first = !t.empty() && t[0] == '-' ? 1 : 0;
    bool point = false, digit = false;
    for (std::size_t i = first; i < t.size(); ++i) {
        if (t[i] == ',' || t[i] == '.') {
            if (point)
                return false;
            point = true;
        } else if (t[i] >= '0' && t[i] <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    Currency v;
    return digit && !TryTextToCurr(Text, v);
}

// Whole digits with an optional minus that StrToIntStrict cannot hold in
// 32 bits.
bool beyondInt32(const std::string& Text)
{
    const std::string t = TrimText(Text);
    const std::size_t first = !t.empty() && t[0] == '-' ? 1 : 0;
    int v = 0;
    return t.size() > first && t.find_first_not_of("0123456789", first) == std::string::npos
        && !TryStrToIntStrict(t, v);
}

// Value times Factor to four decimals (halves to even), as text. A product
// beyond what a Currency holds keeps its exact digits, so that reading it
// gives 0 with a note instead of a wrapped, plausible size.
std::string productText(Currency Value, Currency Factor)
{
    const __int128 product = static_cast<__int128>(Value.raw) * Factor.raw;
    const __int128 limit = static_cast<__int128>(std::numeric_limits<int64_t>::max()) * Currency::Scale;
    if (product >= -limit && product <= limit)
        return CurrToStr(Value * Factor);
    const __int128 magnitude = product < 0 ? -product : product;
    __int128 q = magnitude / Currency::Scale;
    const __int128 twice = magnitude % Currency::Scale * 2;
    if (twice > Currency::Scale || (twice == Currency::Scale && q % 2 != 0))
        ++q;
    std::string frac;
    for (int i = 0; i < 4; ++i, q /= 10)
        frac.insert(frac.begin(), static_cast<char>('0' + static_cast<int>(q % 10)));
    std::string whole;
    for (; q > 0; q /= 10)
        whole.insert(whole.begin(), static_cast<char>('0' + static_cast<int>(q % 10)));
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    return (product < 0 ? "-" : "") + whole + (frac.empty() ? "" : DecimalSeparator() + frac);
}

// Whether Line ends inside a quoted field, that is whether a line break
// inside quotes cut it. A field is quoted only when a double quote opens it
// (blanks before it aside); a quote inside a field's text, such as the inch
// mark of 3/4", is a character of its own, and two quotes inside a quoted
// field stand for one. StartsInside: an earlier line left a field open.
bool endsInsideQuotes(const std::string& Line, char Separator, bool StartsInside)
{
    bool inside = StartsInside;
    bool fieldStart = !StartsInside;
    for (std::size_t i = 0; i < Line.size(); ++i) {
        const char c = Line[i];
        if (inside) {
            if (c == '"') {
                if (i + 1 < Line.size() && Line[i + 1] == '"')
                    ++i;
                else
                    inside = false;
            }
        } else if (c == Separator) {
            fieldStart = true;
        } else if (fieldStart && c == '"') {
            inside = true;
            fieldStart = false;
        } else if (c != ' ') {
            fieldStart = false;
        }
    }
    return inside;
}

struct FileStamp {
    bool exists = false;
    ino_t ino = 0;
    struct timespec mtime {};
    off_t size = 0;
};

FileStamp stampOf(const std::string& Path)
{
    FileStamp s;
    struct stat st {};
    if (::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.exists = true;
        s.ino = st.st_ino;
        s.mtime = st.st_mtim;
        s.size = st.st_size;
    }
    return s;
}

bool sameStamp(const FileStamp& a, const FileStamp& b)
{
    return a.exists == b.exists && a.ino == b.ino && a.mtime.tv_sec == b.mtime.tv_sec
        && a.mtime.tv_nsec == b.mtime.tv_nsec && a.size == b.size;
}

bool isExecutableFile(const std::string& Path)
{
    const QFileInfo fi(QString::fromStdString(Path));
    return fi.isFile() && fi.isExecutable();
}

// The edge-kind rule of one side.
void applyEdgeKind(TKante& Kante, const std::string& KindText, int32_t& AusbM)
{
    const std::string kind = KindText.empty() ? std::string("0") : KindText;
    if (Kante.kb.empty()) {
        Kante.art = 1;
        AusbM = 3;
    } else if (kind == "2" || kind[0] == 'U') {
        Kante.art = 2;
        AusbM = 1;
    } else {
        Kante.art = 1;
        AusbM = 2;
    }
}

// The import's third and fourth line of an order file (the order window
// writes the bare letters there).
std::string importFLines()
{
    const TSTD& d = DefSTD;
    auto n = [](int64_t v) { return std::to_string(v); };
    return "F -1 " + n(d.Lange.toTenths()) + " " + n(d.Breite.toTenths()) + " " + n(d.Stuck.toInt()) + " "
        + n(d.Prioritat) + " " + n(d.Blinks.toTenths()) + " " + n(d.Brechts.toTenths()) + " "
        + n(d.Bvorne.toTenths()) + " " + n(d.Bhinten.toTenths()) + "\r\nF 0 0 0 0 0 0 0 0 0\r\n";
}

bool writeText(const std::string& Path, const std::string& Utf8)
{
    if (!FileRegistry::instance().mayWrite(Path))
        return false;
    return writeFileAtomic(Path, encodeCodePage(Utf8, systemCodePage()));
}

std::string baseOf(const std::string& Path)
{
    const std::string name = fileNamePart(Path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

std::string ImportTextNoConversion() { return LangText("FORMMAIN", "ImpKeineKonvertierung"); }
std::string ImportTextNoMaterial() { return LangText("FORMMAIN", "ImpOhneMaterial"); }
std::string ImportTextNotes() { return LangText("FORMMAIN", "ImpHinweise"); }
std::string ImportTextOverfullMaterial() { return LangText("FORMMAIN", "ImpMatZuVieleZeilen"); }
std::string ImportTextTooManyBoards() { return LangText("FORMMAIN", "ImpZuVieleFormate"); }

std::string ImportNoteText(const TImportNote& Note)
{
    if (Note.Line == 0)
        return Note.File + ": " + Note.Reason;
    return Note.File + ", " + LangText("FORMMAIN", "ImpZeile") + " " + std::to_string(Note.Line)
        + (Note.Dropped ? " " + LangText("FORMMAIN", "ImpZeileNicht") : std::string()) + ": " + Note.Reason;
}

// ---- Driver and converter ----

bool TImportRun::ReadDriver(const std::string& DriverFile)
{
    if (!isPlainFileName(DriverFile))
        return false;
    const std::string found = findFileNoCase(TreiberPfad, DriverFile);
    driverPath_ = found.empty() ? joinPath(TreiberPfad, DriverFile) : found;
    driver_ = ReadImportDriver(driverPath_);
    return true;
}

std::string TImportRun::FindConverter(const std::string& KonvEXE)
{
    const std::string name = TrimText(KonvEXE);
    if (!isPlainFileName(name))
        return std::string();
    std::vector<std::string> names{name};
    if (name.size() > 4 && lowerAscii(name.substr(name.size() - 4)) == ".exe")
        names.push_back(name.substr(0, name.size() - 4));
    for (const std::string& folder : {DatenPfad, ProgPfad}) {
        if (folder.empty())
            continue;
        for (const std::string& n : names) {
            const std::string p = findFileNoCase(folder, n);
            if (!p.empty() && isExecutableFile(p))
                return p;
        }
    }
    return std::string();
}

bool TImportRun::RunConverter(std::vector<std::string>& Files, TImportUi* Ui)
{
    if (TrimText(driver_.KonvEXE).empty())
        return true;
    const std::string program = FindConverter(driver_.KonvEXE);
    if (program.empty()) {
        // Reading the unconverted files as if they were the converter's
        // output would import garbage.
        ShowMessage(Ui, "Couldn't execute the application " + TrimText(driver_.KonvEXE), "Error", 48);
        Files.clear();
        return false;
    }
    std::string ext = driver_.KonvStklistext;
    if (ext.find('/') != std::string::npos || ext.find('\\') != std::string::npos)
        ext = ".csv";

    std::vector<std::string> converted;
    for (const std::string& file : Files) {
        const std::string out = changeFileExt(file, ext);
        if (FileRegistry::canonical(out) == FileRegistry::canonical(file)) {
            // The converter would replace its own input.
            ShowMessage(Ui, ImportTextNoConversion() + " " + fileNamePart(file), ProgName, MbIconInformation);
            continue;
        }
        const FileStamp before = stampOf(out);
        QProcess p;
        p.setProgram(QString::fromStdString(program));
        p.setArguments({QString::fromStdString(file)});
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start();
        if (!p.waitForStarted(-1)) {
            ShowMessage(Ui, "Couldn't execute the application", "Error", 48);
            continue;
        }
        if (p.state() != QProcess::NotRunning) {
            // Wait without a time limit; the window repaints meanwhile but
            // takes no input.
            QEventLoop loop;
            QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
            QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
            if (p.state() != QProcess::NotRunning)
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            p.waitForFinished(-1);
        }
        // The converter's exit code says nothing; a new output file does. An
        // old file of that name is not imported as if it were new.
        const FileStamp after = stampOf(out);
        if (!after.exists || (before.exists && sameStamp(before, after))) {
            ShowMessage(Ui, ImportTextNoConversion() + " " + fileNamePart(file), ProgName, MbIconInformation);
            continue;
        }
        converted.push_back(out);
    }
    Files = converted;
    return true;
}

void TImportRun::LoadFieldDefinitions()
{
    velto::LoadFieldDefinitions(driverPath_, driver_, stklDef_, matDef_);
}

// ---- Reading ----

int TImportRun::inputCodePage() const
{
    return driver_.Ascii ? ImportOemCodePage : systemCodePage();
}

std::string TImportRun::inputSeparator() const
{
    if (driver_.Separator.empty())
        return std::string();
    const std::string s = encodeCodePage(driver_.Separator, inputCodePage());
    return s.empty() ? std::string() : s.substr(0, 1);
}

std::string TImportRun::decode(const std::string& Bytes) const
{
    return decodeCodePage(Bytes, inputCodePage());
}

std::string TImportRun::finish(std::string Bytes, const TImpDat& Def) const
{
    std::string text = decode(Bytes);
    if (Def.Factor != Currency::fromInt(1))
        text = productText(TextToCurr(text), Def.Factor);
    return TrimText(text);
}

std::string TImportRun::GetFieldValue(const TImpDat& Def) const
{
    if (Def.Undefined && Def.Column == 0)
        return GetDefaultValue(Def);
    const std::string& line = currentLine_;
    const std::string sep = inputSeparator();
    std::string raw;
    if (Def.Column > 0 && Def.Length > 0) {
        const std::size_t from = static_cast<std::size_t>(Def.Column) - 1;
        if (from < line.size())
            raw = line.substr(from, static_cast<std::size_t>(Def.Length));
    } else if (Def.Column > 0 && Def.Length == 0 && !sep.empty()) {
        std::size_t from = 0;
        for (int k = 1; k < Def.Column && from != std::string::npos; ++k) {
            from = line.find(sep[0], from);
            if (from != std::string::npos)
                ++from;
        }
        if (from != std::string::npos && from <= line.size()) {
            const std::size_t end = line.find(sep[0], from);
            raw = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
            raw.erase(std::remove(raw.begin(), raw.end(), '"'), raw.end());
        }
    } else {
        return std::string();
    }
    return finish(raw, Def);
}

std::string TImportRun::GetSubFieldValue(const TImpDat& Def, int Offset, int Width) const
{
    const std::string& line = currentLine_;
    const std::string sep = inputSeparator();
    const std::size_t take = static_cast<std::size_t>(std::max(Width, 0)) + 1;
    std::string raw;
    if (sep.empty()) {
        const int64_t pos = static_cast<int64_t>(Def.Column) + Offset - 1;
        if (Def.Column <= 0 || pos < 0 || static_cast<std::size_t>(pos) >= line.size())
            return "0";
        raw = line.substr(static_cast<std::size_t>(pos), take);
        const std::size_t stop = raw.find_first_of(",;");
        if (stop != std::string::npos)
            raw.erase(stop);
    } else {
        if (Def.Column <= 0 || sep[0] != ';')
            return "0";
        std::size_t from = 0;
        for (int k = 1; k < Def.Column; ++k) {
            from = line.find(sep[0], from);
            if (from == std::string::npos)
                return "0";
            ++from;
        }
        for (int k = 0; k < Offset; ++k) {
            from = line.find_first_of("; ", from);
            if (from == std::string::npos)
                return "0";
            ++from;
        }
        if (from >= line.size())
            return "0";
        raw = line.substr(from, take);
        const std::size_t stop = raw.find(';');
        if (stop != std::string::npos)
            raw.erase(stop);
    }
    if (raw.empty())
        return "0";
    return finish(raw, Def);
}

std::string TImportRun::value(int Field) const
{
    return GetFieldValue(stklDef_[static_cast<std::size_t>(Field)]);
}

std::string TImportRun::matValue(int Field) const
{
    return GetFieldValue(matDef_[static_cast<std::size_t>(Field)]);
}

Currency TImportRun::currOf(const std::string& Text, const std::string& Name)
{
    if (beyondCurrency(Text))
        valueNotes_.push_back(Name + " " + Text + " " + LangText("FORMMAIN", "ImpZahlbereich"));
    return TextToCurr(Text);
}

int TImportRun::countOf(Currency Value, const TImpDat& Def)
{
    const int64_t n = intPartOf(Value, Def);
    if (n > MaxStructuredCount) {
        valueNotes_.push_back(Def.Name + " " + std::to_string(n) + " " + LangText("FORMMAIN", "ImpZahlbereich"));
        return 0;
    }
    return static_cast<int>(std::max<int64_t>(n, 0));
}

int TImportRun::intOf(const std::string& Text, const std::string& Name)
{
    if (beyondInt32(Text))
        valueNotes_.push_back(Name + " " + TrimText(Text) + " " + LangText("FORMMAIN", "ImpZahlbereich"));
    return StrToIntStrict(Text);
}

Currency TImportRun::curr(int Field)
{
    return currOf(value(Field), stklDef_[static_cast<std::size_t>(Field)].Name);
}

int TImportRun::integer(int Field)
{
    return intOf(value(Field), stklDef_[static_cast<std::size_t>(Field)].Name);
}

Currency TImportRun::matCurr(int Field)
{
    return currOf(matValue(Field), matDef_[static_cast<std::size_t>(Field)].Name);
}

int TImportRun::matInt(int Field)
{
    return intOf(matValue(Field), matDef_[static_cast<std::size_t>(Field)].Name);
}

bool TImportRun::readElementLine(std::string& Why)
{
    auto elem = std::make_unique<TSTKL>();
    TSTKL& E = *elem;
    InitSTKL(E);
    E.Nr = static_cast<int32_t>(elemente_.size() + 1);

    E.Aufkb = SafeFileName(value(IFAufkb));
    E.Plakb = SafeFileName(value(IFPlakb));
    E.Auftrag = value(IFAuftrag);
    E.ElNr = integer(IFElnr);
    E.stuck = integer(IFStuck);
    E.Zuslange = curr(IFZuslange);
    E.Zusbreite = curr(IFZusbreite);
    E.Optlange = curr(IFOptlange);
    E.Optbreite = curr(IFOptbreite);
    E.drehbar = TextToBool(value(IFDrehbar));
    E.OptStatus = TextToBool(value(IFOptStatus));
    E.Teilbez = value(IFTeilbez);

    struct Side {
        int kante;
        int32_t TSTKL::*ausbM;
    };
    const Side sides[4] = {{KanteVorne, &TSTKL::KanteAusbMV}, {KanteHinten, &TSTKL::KanteAusbMH},
                           {KanteLinks, &TSTKL::KanteAusbML}, {KanteRechts, &TSTKL::KanteAusbMR}};
    for (int s = 0; s < 4; ++s) {
        const int base = IFKantevkb + 6 * s;
        TKante& K = E.Kanten[static_cast<std::size_t>(sides[s].kante)];
        K.kb = value(base);
        K.info = value(base + 1);
        applyEdgeKind(K, value(base + 2), E.*(sides[s].ausbM));
        K.dicke = curr(base + 3);
        K.saum = curr(base + 4);
        K.Ub = curr(base + 5);
    }

    E.Belagikb = value(IFBelagikb);
    E.Belagakb = value(IFBelagakb);
    E.AufPos = value(IFAufpos);
    E.Zusinfo = value(IFZusinfo);
    E.KanteAusbVL = integer(IFKanteAusbVL);
    E.KanteAusbVR = integer(IFKanteAusbVR);
    E.KanteAusbHL = integer(IFKanteAusbHL);
    E.KanteAusbHR = integer(IFKanteAusbHR);
    E.Gehrung1L = curr(IFGehrung1L);
    E.Gehrung1Q = curr(IFGehrung1Q);
    E.Gehrung2L = curr(IFGehrung2L);
    E.Gehrung2Q = curr(IFGehrung2Q);
    E.Gehrung3L = curr(IFGehrung3L);
    E.Gehrung3Q = curr(IFGehrung3Q);
    E.Gehrung4L = curr(IFGehrung4L);
    E.Gehrung4Q = curr(IFGehrung4Q);
    E.GWlinks = curr(IFGWlinks);
    E.GWrechts = curr(IFGWrechts);
    E.GWvorne = curr(IFGWvorne);
    E.GWhinten = curr(IFGWhinten);
    // Corner angles: back-left, back-right, front-right, front-left.
    E.GWEcke2 = curr(IFGWhili);
    E.GWEcke3 = curr(IFGWhire);
    E.GWEcke4 = curr(IFGWvore);
    E.GWEcke1 = curr(IFGWvoli);
    E.TInfo1 = value(IFTInfo1);
    E.TInfo2 = value(IFTInfo2);
    E.EtikTyp = integer(IFEtikTyp);
    E.FSWZ = DefSTKL.FSWZ;

    const bool separated = !inputSeparator().empty();

    // Grooves: a count, then eight values per groove.
    const TImpDat& nd = stklDef_[IFNutDaten];
    E.Nuten.clear();
    if (nd.Column > 0) {
        const int n = countOf(currOf(GetSubFieldValue(nd, 0, 2), nd.Name), nd);
        int off = separated ? 1 : 3;
        auto next = [&](int width, int step) {
            const Currency v = currOf(GetSubFieldValue(nd, off, width), nd.Name);
            off += separated ? 1 : step;
            return v;
        };
        // An integer of a groove: the integer part of the value divided by
        // the factor; one beyond 32 bits reads as 0.
        auto whole = [&](int width, int step) {
            const Currency v = next(width, step);
            const int64_t i = intPartOf(v, nd);
            if (i >= INT32_MIN && i <= INT32_MAX)
                return static_cast<int32_t>(i);
            valueNotes_.push_back(nd.Name + " " + std::to_string(i) + " " + LangText("FORMMAIN", "ImpZahlbereich"));
            return int32_t{0};
        };
        for (int g = 0; g < n; ++g) {
            TNut nut;
            nut.NutArt = whole(1, 2);
            nut.NutWert2 = next(6, 7);
            nut.NutWert1 = next(6, 7);
            nut.NutWert4 = next(6, 7);
            nut.NutWert3 = next(6, 7);
            nut.NutWert6 = next(6, 7);
            nut.NutZahl = whole(4, 5);
            nut.NutWert5 = next(6, 7);
            E.Nuten.push_back(nut);
        }
        E.NutDaten = !E.Nuten.empty();
    }

    // Windows: a count, then four lengths per window; an element has five
    // window slots, further windows are ignored.
    const TImpDat& fd = stklDef_[IFFensterDaten];
    if (fd.Column > 0) {
        const int n = countOf(currOf(GetSubFieldValue(fd, 0, 2), fd.Name), fd);
        if (n > 0) {
            int off = separated ? 1 : 3;
            for (int w = 0; w < n && w < static_cast<int>(E.Fenster.size()); ++w) {
                Currency* vals[4] = {&E.Fenster[static_cast<std::size_t>(w)].FensterWert1,
                                     &E.Fenster[static_cast<std::size_t>(w)].FensterWert2,
                                     &E.Fenster[static_cast<std::size_t>(w)].FensterWert3,
                                     &E.Fenster[static_cast<std::size_t>(w)].FensterWert4};
                for (Currency* v : vals) {
                    *v = currOf(GetSubFieldValue(fd, off, 6), fd.Name);
                    off += separated ? 1 : 7;
                }
            }
            E.FensterDaten = true;
        }
    }

    E.verwenden = false;
    for (int k : {KanteVorne, KanteHinten, KanteLinks, KanteRechts})
        if (E.Kanten[static_cast<std::size_t>(k)].saum.raw > 0)
            E.verwenden = true;
    if (!E.Nuten.empty() || E.FensterDaten)
        E.verwenden = true;

    // A composite block: a member count, then 48 positions per member.
    std::unique_ptr<TBlock> block;
    const TImpDat& bd = stklDef_[IFBlockDaten];
    if (bd.Column > 0) {
        const int W = bd.Length;
        const int n = countOf(currOf(GetSubFieldValue(bd, 0, W), bd.Name), bd);
        if (n > 0) {
            block = std::make_unique<TBlock>();
            block->Material = E.Plakb.str();
            int off = W;
            auto next = [&](int width, int step) {
                const std::string v = GetSubFieldValue(bd, off, width);
                off += step;
                return v;
            };
            auto length = [&](int width, int step) { return currOf(next(width, step), bd.Name); };
            auto whole = [&](int width, int step) { return intOf(next(width, step), bd.Name); };
            for (int m = 0; m < n; ++m) {
                block->Nr = whole(4, 5);
                block->Lange = length(6, 7);
                block->Breite = length(6, 7);
                block->Stuck = whole(4, 5);
                block->Kante1 = whole(1, 2) == 1;
                block->Kante2 = whole(1, 2) == 1;
                block->Kante3 = whole(1, 2) == 1;
                block->Kante4 = whole(1, 2) == 1;
                TBlockTeil t;
                t.BlockNr = block->Nr;
                t.TeilNr = E.Nr;
                t.AufPos = E.AufPos.str();
                t.Drehbar = E.drehbar;
                t.Optlange = E.Optlange;
                t.Optbreite = E.Optbreite;
                t.MemberNr = static_cast<int32_t>(block->Teile.size() + 1);
                t.Lange = length(6, 7);
                t.Breite = length(6, 7);
                t.Schalter = whole(1, 2) == 1;
                block->Teile.push_back(t);
            }
            for (TBlockTeil& t : block->Teile)
                t.BlockNr = block->Nr;
        }
    }

    lastPlakb_ = E.Plakb.str();
    haveElement_ = true;
    // An element without a finished size is dropped, and its block with it:
    // the next element takes its number, so the block would name the wrong
    // element.
    if (E.Zuslange.raw == 0 || E.Zusbreite.raw == 0) {
        Why.clear();
        for (int f : {IFZuslange, IFZusbreite})
            if ((f == IFZuslange ? E.Zuslange : E.Zusbreite).raw == 0)
                Why += (Why.empty() ? "" : "; ") + zeroSizeReason(f);
        return false;
    }
    if (block)
        blocke_.push_back(std::move(block));
    elemente_.push_back(std::move(elem));
    elementRows_.push_back(row_);
    return true;
}

// The field's text as the row gives it, before the definition's factor.
std::string TImportRun::unscaledValue(const TImpDat& Def) const
{
    TImpDat unscaled = Def;
    unscaled.Factor = Currency::fromInt(1);
    return GetFieldValue(unscaled);
}

std::string TImportRun::zeroSizeReason(int Field) const
{
    const TImpDat& d = stklDef_[static_cast<std::size_t>(Field)];
    const std::string text = unscaledValue(d);
    const std::string scaled = GetFieldValue(d);
    Currency parsed;
    if (beyondCurrency(text) || beyondCurrency(scaled))
        return d.Name + " " + (beyondCurrency(text) ? text : scaled) + " " + LangText("FORMMAIN", "ImpZahlbereich");
    if (text.empty())
        return d.Name + " " + LangText("FORMMAIN", "ImpFehlt");
    if (!TryTextToCurr(text, parsed))
        return d.Name + " \"" + text + "\" " + LangText("FORMMAIN", "ImpKeineZahl");
    return d.Name + " " + LangText("FORMMAIN", "ImpIstNull");
}

void TImportRun::readMaterialLine(bool HaveMaterialList)
{
    std::string name;
    if (HaveMaterialList)
        name = SafeFileName(matValue(IMMAufkb));
    if (name.empty() || !HaveMaterialList) {
        // A material-list line without a name before any element has no
        // material to belong to.
        if (!haveElement_)
            return;
        name = lastPlakb_;
    }
    TMOrd* mat = nullptr;
    for (auto& m : materialien_)
        if (SameTextTrim(m->Material.str(), name)) {
            mat = m.get();
            break;
        }
    if (!mat) {
        auto m = std::make_unique<TMOrd>();
        m->Material = name;
        m->Materialstarke = matCurr(IMDicke);
        m->Zustand = -1;
        m->Kennzahl = 1;
        mat = m.get();
        materialien_.push_back(std::move(m));
    }

    const Currency L = matCurr(IMLange);
    const Currency W = matCurr(IMBreite);
    for (const TSTD& b : mat->Platten) {
        if (b.Lange == L && b.Breite == W)
            return;
        if (L.raw == 0 && W.raw == 0 && b.Lange == DefSTD.Lange && b.Breite == DefSTD.Breite)
            return;
    }
    auto orDef = [](Currency v, Currency d) { return v.raw == 0 ? d : v; };
    TSTD b;
    b.Nr = static_cast<int32_t>(mat->Platten.size() + 1);
    b.Lange = orDef(L, DefSTD.Lange);
    b.Breite = orDef(W, DefSTD.Breite);
    const int stuck = matInt(IMMStuck);
    b.Stuck = stuck == 0 ? DefSTD.Stuck : Currency::fromInt(stuck);
    b.Bezeichnung = DefSTD.Bezeichnung;
    b.Prioritat = 100;
    b.Blinks = orDef(matCurr(IMBeslinks), DefSTD.Blinks);
    b.Brechts = orDef(matCurr(IMBesrechts), DefSTD.Brechts);
    b.Bhinten = orDef(matCurr(IMBeshinten), DefSTD.Bhinten);
    b.Bvorne = orDef(matCurr(IMBesvorne), DefSTD.Bvorne);
    b.STDverwenden = true;
    mat->Platten.push_back(b);
    mat->Drehbarkeit = matInt(IMMDrehbar) == 1 ? 1 : 0;
}

bool TImportRun::readInputLines(const std::string& FileName, std::vector<std::string>& Lines, TImportUi* Ui) const
{
    std::string bytes;
    // Read in one piece: a parts list may be many megabytes.
    if (!readFileBytes(FileName, bytes)) {
        ShowMessage(Ui, NoZugriff + " " + fileNamePart(FileName), ProgName, MbIconInformation);
        return false;
    }
    if (!toInputCodePage(bytes, inputCodePage())) {
        ShowMessage(Ui, fileNamePart(FileName) + " " + LangText("FORMMAIN", "ImpKeinText"), ProgName,
                    MbIconInformation);
        return false;
    }
    Lines = SplitLines(bytes);
    return true;
}

bool TImportRun::ReadImportFile(const std::string& FileName, bool IsMaterialList, TImportUi* Ui)
{
    std::vector<std::string> lines;
    if (!readInputLines(FileName, lines, Ui))
        return false;
    readLines(FileName, lines, IsMaterialList);
    return true;
}

void TImportRun::readLines(const std::string& FileName, const std::vector<std::string>& Lines, bool IsMaterialList)
{
    const int start = std::max(driver_.Start, 0);
    const int header = std::max(driver_.Header, 0);
    const std::string separator = inputSeparator();
    const bool separated = !separator.empty();
    int index = 0;
    int rows = 0;
    // The line whose quoted field a line break cut, while the lines after it
    // are the rest of it; 0 otherwise.
    int brokenLine = 0;
    row_.File = fileNamePart(FileName);
    for (std::size_t n = 0; n < Lines.size(); ++n) {
        const std::string& line = Lines[n];
        // Empty lines are neither read nor counted.
        if (line.empty())
            continue;
        const int i = index++;
        if (semicolonsOnly(line) || i < start || i < start + header)
            continue;
        ++rows;
        currentLine_ = line;
        row_.Line = static_cast<int>(n + 1);
        const int fragmentOf = brokenLine;
        if (separated)
            brokenLine = endsInsideQuotes(line, separator[0], fragmentOf != 0) ? (fragmentOf ? fragmentOf : row_.Line) : 0;
        valueNotes_.clear();
        std::string why;
        bool dropped = false;
        if (!IsMaterialList) {
            const std::string lastPlakb = lastPlakb_;
            const bool haveElement = haveElement_;
            dropped = !readElementLine(why);
            if (dropped)
                valueNotes_.clear(); // the reason names the size; the row's other values do not matter
            if (dropped && fragmentOf) {
                lastPlakb_ = lastPlakb;
                haveElement_ = haveElement;
            }
            // A fragment's fields stand in the wrong columns: what it is
            // tells more than what they read as.
            if (fragmentOf)
                why = LangText("FORMMAIN", "ImpBruchstueck") + " " + std::to_string(fragmentOf) + " "
                    + LangText("FORMMAIN", "ImpUmbruch");
        }
        // A dropped fragment is no row of its own, so it makes no material
        // either; a row dropped for its size still gives its material and
        // board.
        if ((IsMaterialList || matListName_.empty()) && !(dropped && fragmentOf))
            readMaterialLine(!matListName_.empty());
        for (const std::string& v : valueNotes_)
            why += (why.empty() ? "" : "; ") + v;
        if (!why.empty())
            notes_.push_back({row_.File, row_.Line, dropped, why});
    }
    currentLine_.clear();
    if (rows == 0)
        notes_.push_back({row_.File, 0, false, LangText("FORMMAIN", "ImpKeineZeilen")});
}

void TImportRun::mapHeaderCaptions(const std::vector<std::string>& Lines)
{
    // Every key once, so that a header of many captions costs one look-up
    // per caption.
    std::unordered_map<std::string, std::vector<TImpDat*>> keys;
    for (TImpDat& d : stklDef_)
        keys[sameTextKey(d.Name)].push_back(&d);
    for (TImpDat& d : matDef_)
        keys[sameTextKey(d.Name)].push_back(&d);
    // The columns each key's caption stands in, in the order first seen.
    struct Found {
        std::string caption;
        std::vector<int> columns;
    };
    std::vector<std::pair<std::vector<TImpDat*>*, Found>> found;

    const std::string sep = inputSeparator();
    const int start = std::max(driver_.Start, 0);
    const int header = std::max(driver_.Header, 0);
    int index = 0;
    // Only the header lines carry captions: a data value that happens to
    // equal a key must not move that key's column.
    for (const std::string& line : Lines) {
        if (line.empty())
            continue;
        const int i = index++;
        if (i < start || semicolonsOnly(line))
            continue;
        if (i >= start + header)
            break;
        int column = 0;
        std::size_t from = 0;
        for (;;) {
            const std::size_t end = sep.empty() ? std::string::npos : line.find(sep[0], from);
            std::string text = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
            ++column;
            text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
            text = decode(text);
            if (!text.empty()) {
                const auto k = keys.find(sameTextKey(text));
                if (k != keys.end()) {
                    auto f = std::find_if(found.begin(), found.end(), [&](const auto& e) { return e.first == &k->second; });
                    if (f == found.end())
                        f = found.insert(found.end(), {&k->second, {TrimText(text), {}}});
                    if (std::find(f->second.columns.begin(), f->second.columns.end(), column) == f->second.columns.end())
                        f->second.columns.push_back(column);
                }
            }
            if (end == std::string::npos)
                break;
            from = end + 1;
        }
    }
    for (const auto& [defs, f] : found) {
        // A caption in two columns names neither: which one the file means
        // is not guessed.
        const int column = f.columns.size() == 1 ? f.columns.front() : 0;
        for (TImpDat* d : *defs)
            d->Column = column;
        if (column != 0)
            continue;
        std::string columns;
        for (int c : f.columns)
            columns += (columns.empty() ? "" : ", ") + std::to_string(c);
        notes_.push_back({row_.File, 0, false,
                          LangText("FORMMAIN", "ImpUeberschrift") + " \"" + f.caption + "\" "
                              + LangText("FORMMAIN", "ImpInSpalten") + " " + columns + "; "
                              + LangText("FORMMAIN", "ImpAusKeiner")});
    }
}

void TImportRun::SetCaptionColumn(const std::string& Caption, int Column)
{
    const std::string key = sameTextKey(Caption);
    for (TImpDat& d : stklDef_)
        if (sameTextKey(d.Name) == key)
            d.Column = Column;
    for (TImpDat& d : matDef_)
        if (sameTextKey(d.Name) == key)
            d.Column = Column;
}

void TImportRun::RemoveDuplicateMaterials()
{
    for (std::size_t i = 0; i < materialien_.size(); ++i)
        for (std::size_t j = materialien_.size(); j-- > i + 1;)
            if (equalsNoCase(materialien_[j]->Material.str(), materialien_[i]->Material.str())
                && materialien_[j]->Materialstarke == materialien_[i]->Materialstarke)
                materialien_.erase(materialien_.begin() + static_cast<std::ptrdiff_t>(j));
}

void TImportRun::updateAuftrage()
{
    for (const auto& e : elemente_) {
        const std::string k = e->Aufkb.str();
        if (std::none_of(auftrage_.begin(), auftrage_.end(), [&](const std::string& a) { return SameTextTrim(a, k); }))
            auftrage_.push_back(k);
    }
}

void TImportRun::noteElementsWithoutMaterial()
{
    std::unordered_set<std::string> materials;
    for (const auto& m : materialien_)
        materials.insert(sameTextKey(m->Material.str()));
    for (std::size_t i = 0; i < elemente_.size(); ++i) {
        const std::string m = elemente_[i]->Plakb.str();
        if (!materials.count(sameTextKey(m)))
            notes_.push_back({elementRows_[i].File, elementRows_[i].Line, true,
                              stklDef_[IFPlakb].Name + " \"" + m + "\" " + LangText("FORMMAIN", "ImpNichtInMatliste")});
    }
}

void TImportRun::TellNotes(TImportUi* Ui)
{
    if (notes_.empty())
        return;
    // The box names the first notes, one a line; the import window lists
    // them all.
    constexpr std::size_t Named = 3;
    std::string text = LangText("FORMMAIN", "ImpNichtAlles");
    for (std::size_t i = 0; i < notes_.size() && i < Named; ++i)
        text += "\n" + ImportNoteText(notes_[i]);
    if (notes_.size() > Named)
        text += "\n(+" + std::to_string(notes_.size() - Named) + " " + LangText("FORMMAIN", "ImpWeitereZeilen") + ")";
    ShowMessage(Ui, text, MsgBoxCaption, MbIconInformation);
}

void TImportRun::ReadFiles(const std::vector<std::string>& Files, TImportUi* Ui)
{
    matListName_ = fileNamePart(driver_.Matliste);
    if (TrimText(matListName_).empty()
        || std::none_of(Files.begin(), Files.end(),
                        [&](const std::string& f) { return SameTextTrim(fileNamePart(f), matListName_); }))
        matListName_.clear();
    for (const std::string& f : Files) {
        // Read once for its captions and its rows.
        std::vector<std::string> lines;
        if (readInputLines(f, lines, Ui)) {
            row_.File = fileNamePart(f);
            if (driver_.Header > 0)
                mapHeaderCaptions(lines);
            readLines(f, lines, !matListName_.empty() && SameTextTrim(fileNamePart(f), matListName_));
        }
        RemoveDuplicateMaterials();
        updateAuftrage();
    }
    // The material list may come after the parts lists: only now is it
    // known which elements have no material to be written with.
    noteElementsWithoutMaterial();
    std::unordered_map<std::string, std::size_t> fileOrder;
    for (const std::string& f : Files)
        fileOrder.emplace(fileNamePart(f), fileOrder.size());
    std::stable_sort(notes_.begin(), notes_.end(), [&](const TImportNote& a, const TImportNote& b) {
        return std::make_pair(fileOrder[a.File], a.Line) < std::make_pair(fileOrder[b.File], b.Line);
    });
}

// ---- Material files ----

bool TImportRun::CreateMaterialFile(const std::string& Name, std::size_t Index, TImportUi* Ui)
{
    const std::string path = IsValidMaterialName(Name) ? joinPath(Materiallistenpfad, MaterialFileName(Name))
                                                       : joinPath(Materiallistenpfad, Name + ".vmf");
    const TMOrd& M = *materialien_[Index];
    TMatDat mat;
    mat.Name = TrimText(Name);
    mat.Param = DefMatParam;
    // A new file starts without corrections, price or tolerances.
    mat.Param.Materialstarke = Currency();
    mat.Param.Nachschnittmass = Currency();
    mat.Param.Preis = Currency();
    mat.Param.ToleranzLangs = Currency();
    mat.Param.ToleranzQuer = Currency();
    mat.Param.Drehbarkeit = M.Drehbarkeit ? 1 : 0;
    for (const TSTD& b : M.Platten) {
        TSTD n = b;
        n.STDverwenden = DefSTD.STDverwenden;
        n.Resstuck = DefSTD.Resstuck;
        n.Bezeichnung = "0";
        mat.Platten.push_back(n);
    }
    if (mat.Platten.size() > MaxMatPlatten) {
        ShowMessage(Ui, fileNamePart(path) + ": " + ImportTextTooManyBoards(), MsgBoxCaption, MbIconError);
        return false;
    }
    if (!IsValidMaterialName(Name) || !::velto::CreateMaterialFile(path, mat)) {
        ShowMessage(Ui, NoCreat1 + " " + path + " " + NoCreat2, MsgBoxCaption, MbIconError);
        return false;
    }
    written_.push_back(path);
    return true;
}

bool TImportRun::MergeMaterialFile(const std::string& FileName, std::size_t Index, TImportUi* Ui)
{
    if (!FileRegistry::instance().mayWrite(FileName) || isWriteProtected(FileName)) {
        ShowMessage(Ui, fileNamePart(FileName) + " " + Writeprotect1, MsgBoxCaption, MbIconError);
        return false;
    }
    TMatDat img;
    TMaterialOverflow overflow;
    if (!ReadMaterialFile(FileName, img, nullptr, &overflow)) {
        ShowMessage(Ui, NoZugriff + " " + fileNamePart(FileName), MsgBoxCaption, MbIconError);
        return false;
    }
    // Written back from what was read, the file would lose the lines the
    // lists could not take.
    if (overflow.Any()) {
        ShowMessage(Ui, fileNamePart(FileName) + " " + ImportTextOverfullMaterial(), MsgBoxCaption, MbIconError);
        return false;
    }
    const TImpDat& langeDef = matDef_[IMLange];
    for (const TSTD& B : materialien_[Index]->Platten) {
        TSTD* match = nullptr;
        if (B.Lange.raw > 0 && B.Breite.raw > 0)
            for (TSTD& p : img.Platten)
                if (p.Lange == B.Lange && p.Breite == B.Breite) {
                    match = &p;
                    break;
                }
        if (match) {
            match->Stuck = B.Stuck;
            if (B.Blinks.raw > 0) match->Blinks = B.Blinks;
            if (B.Brechts.raw > 0) match->Brechts = B.Brechts;
            if (B.Bvorne.raw > 0) match->Bvorne = B.Bvorne;
            if (B.Bhinten.raw > 0) match->Bhinten = B.Bhinten;
            continue;
        }
        const bool append = (img.Platten.empty() && langeDef.Undefined && langeDef.Column == 0)
            || (!langeDef.Undefined && langeDef.Column != 0)
            || (img.Platten.empty() && B.Lange.raw != 0 && B.Breite.raw != 0);
        if (!append)
            continue;
        TSTD n;
        n.Nr = static_cast<int32_t>(img.Platten.size() + 1);
        n.Lange = B.Lange;
        n.Breite = B.Breite;
        n.Stuck = B.Stuck;
        n.Resstuck = DefSTD.Resstuck;
        n.Prioritat = DefSTD.Prioritat;
        n.STDverwenden = DefSTD.STDverwenden;
        n.Bezeichnung = DefSTD.Bezeichnung;
        n.Blinks = B.Blinks.raw > 0 ? B.Blinks : DefSTD.Blinks;
        n.Brechts = B.Brechts.raw > 0 ? B.Brechts : DefSTD.Brechts;
        n.Bvorne = B.Bvorne.raw > 0 ? B.Bvorne : DefSTD.Bvorne;
        n.Bhinten = B.Bhinten.raw > 0 ? B.Bhinten : DefSTD.Bhinten;
        img.Platten.push_back(n);
    }
    if (img.Platten.size() > MaxMatPlatten) {
        ShowMessage(Ui, fileNamePart(FileName) + ": " + ImportTextTooManyBoards(), MsgBoxCaption, MbIconError);
        return false;
    }
    if (!WriteMaterialFile(FileName, img)) {
        ShowMessage(Ui, NoCreat1 + " " + FileName + " " + NoCreat2, MsgBoxCaption, MbIconError);
        return false;
    }
    written_.push_back(FileName);
    return true;
}

void TImportRun::WriteMaterials(TImportUi* Ui)
{
    for (std::size_t i = 0; i < materialien_.size(); ++i) {
        const std::string N = materialien_[i]->Material.str();
        if (TrimText(N).empty())
            continue;
        std::string found;
        for (const std::string& f : listFilesNoCase(Materiallistenpfad, "*.vmf"))
            if (SameTextTrim(f.substr(0, f.size() - 4), N)) {
                found = joinPath(Materiallistenpfad, f);
                break;
            }
        if (!found.empty()) {
            MergeMaterialFile(found, i, Ui);
            continue;
        }
        const int answer = ShowMessage(
            Ui, Matnotexist1 + " \"" + N + "\" " + Matnotexist2 + "\r" + Matnotexist3, MsgBoxCaption,
            MbYesNoCancelInformation);
        if (answer == IdYes) {
            CreateMaterialFile(N, i, Ui);
        } else if (answer == IdNo) {
            std::string chosen;
            if (!Ui || !Ui->ChooseMaterialFile(Materiallistenpfad, N + " " + txtandernin, chosen))
                continue;
            chosen = changeFileExt(chosen, ".vmf");
            const std::string existing = resolveNoCase(chosen);
            if (existing.empty()) {
                CreateMaterialFile(N, i, Ui);
                continue;
            }
            // The elements take the other material's name; its file is not
            // changed.
            const std::string M = baseOf(existing);
            for (auto& e : elemente_)
                if (SameTextTrim(e->Plakb.str(), N))
                    e->Plakb = M;
            for (auto& b : blocke_)
                if (SameTextTrim(b->Material.str(), N))
                    b->Material = M;
            for (auto& m : materialien_)
                if (SameTextTrim(m->Material.str(), N))
                    m->Material = M;
        }
    }
}

// ---- Orders ----

TImportRun::TOrderWrite TImportRun::WriteImportOrder(const std::string& FileName, const std::string& AufKB,
                                                     TImportUi* Ui)
{
    TOrdDat ord;
    ord.Param = DefOrdParam;
    ord.Param.aussenlange = Currency::fromDouble(ReadIniFloat("Maschine", "aussenlange", KonfigDatei, 0.0));
    for (const auto& e : elemente_) {
        if (!SameTextTrim(e->Aufkb.str(), AufKB))
            continue;
        auto c = std::make_unique<TSTKL>(*e);
        TSTKL& E = *c;
        const TKante& l = E.Kanten[KanteLinks];
        const TKante& r = E.Kanten[KanteRechts];
        const TKante& v = E.Kanten[KanteVorne];
        const TKante& h = E.Kanten[KanteHinten];
        if (E.Optlange.raw != 0 && E.Zuslange.raw != 0)
            E.Optlange = E.Zuslange + l.saum - l.dicke + r.saum - r.dicke;
        else if (E.Optlange.raw != 0)
            E.Zuslange = E.Optlange;
        else
            E.Optlange = E.Zuslange;
        if (E.Optbreite.raw != 0 && E.Zusbreite.raw != 0)
            E.Optbreite = E.Zusbreite + v.saum - v.dicke + h.saum - h.dicke;
        else if (E.Optbreite.raw != 0)
            E.Zusbreite = E.Optbreite;
        else
            E.Optbreite = E.Zusbreite;
        E.Zahl1 = 1;
        E.Zahl2 = 1;
        E.Status = 0;
        ord.Elemente.push_back(std::move(c));
    }
    for (const auto& b : blocke_)
        ord.Blocke.push_back(std::make_unique<TBlock>(*b));

    const std::string stem = changeFileExt(FileName, "");
    int j = 1;
    for (const auto& m : materialien_) {
        const std::string name = m->Material.str();
        if (std::none_of(ord.Elemente.begin(), ord.Elemente.end(),
                         [&](const auto& e) { return SameTextTrim(e->Plakb.str(), name); }))
            continue;
        ord.Materialien.clear();
        auto M = std::make_unique<TMOrd>();
        M->Material = name;
        M->Materialstarke = m->Materialstarke;
        ord.Materialien.push_back(std::move(M));

        std::string text = FormatOrderFile(ord, 0);
        // Lines 3 and 4 carry the standard-board defaults.
        std::size_t p = text.find("\r\n");
        p = p == std::string::npos ? p : text.find("\r\n", p + 2);
        if (p != std::string::npos && text.compare(p + 2, 6, "F\r\nF\r\n") == 0)
            text.replace(p + 2, 6, importFLines());

        const std::string path = j == 1 ? FileName : stem + OrderFileExtension(j);
        if (!writeText(path, text)) {
            if (j == 1)
                return TOrderWrite::FirstFailed;
            ShowMessage(Ui, "Material " + name + " konnte nicht gespeichert werden!", ProgName, MbIconInformation);
            continue;
        }
        written_.push_back(path);
        ++j;

        const bool hasWindows = std::any_of(ord.Elemente.begin(), ord.Elemente.end(), [&](const auto& e) {
            return SameTextTrim(e->Plakb.str(), name) && e->FensterDaten;
        });
        const std::string grooves = FormatGrooveFile(ord, 0);
        struct Companion {
            char letter;
            bool wanted;
            std::string text;
            const char* what;
        };
        const Companion companions[3] = {
            {'N', !grooves.empty(), grooves, "Nuten des Materials "},
            {'Z', true, FormatExtraFile(ord, 0), "Zusatzbearbeitungen des Materials "},
            {'F', hasWindows, FormatWindowFile(ord, 0), "Fenster des Materials "},
        };
        for (const Companion& c : companions) {
            if (!c.wanted)
                continue;
            const std::string cpath = CompanionFileName(path, c.letter);
            if (writeText(cpath, c.text))
                written_.push_back(cpath);
            else
                ShowMessage(Ui, std::string(c.what) + name + " konnten nicht gespeichert werden!", ProgName,
                            MbIconInformation);
        }
    }
    return j == 1 ? TOrderWrite::NoMaterial : TOrderWrite::Written;
}

void TImportRun::WriteOrders(TImportUi* Ui)
{
    if (elemente_.empty())
        return;
    for (const std::string& K : auftrage_) {
        std::string name = K;
        for (;;) {
            if (!Ui || !Ui->ChooseOrderFile(Stucklistenpfad, SaveAsTitle, name))
                break;
            std::string path = changeFileExt(name, ".S01");
            if (!IsValidOrderName(baseOf(path))) {
                ShowMessage(Ui, NoCreat1 + " " + path + " " + NoCreat2, MsgBoxCaption, MbIconError);
                continue;
            }
            const std::string existing = resolveNoCase(path);
            if (!existing.empty()) {
                path = existing;
                if (ShowMessage(Ui, fileNamePart(path) + "  " + FileExist1 + "\r" + FileExist2, MsgBoxCaption,
                                MbYesNoWarning)
                    != IdYes)
                    break;
            }
            const TOrderWrite r = WriteImportOrder(path, K, Ui);
            if (r == TOrderWrite::NoMaterial) {
                ShowMessage(Ui, ImportTextNoMaterial() + " " + K, MsgBoxCaption, MbIconInformation);
                break;
            }
            if (r == TOrderWrite::FirstFailed) {
                if (!existing.empty()) {
                    ShowMessage(Ui, Writeprotect1, MsgBoxCaption, MbIconError);
                    break;
                }
                ShowMessage(Ui, NoCreat1 + " " + path + " " + NoCreat2, MsgBoxCaption, MbIconError);
                continue;
            }
            break;
        }
    }
}

void TImportRun::ImportFiles(const std::string& DriverFile, std::vector<std::string>& Files, TImportUi* Ui)
{
    if (!ReadDriver(DriverFile))
        return;
    if (!RunConverter(Files, Ui))
        return;
    LoadFieldDefinitions();
    ReadFiles(Files, Ui);
    TellNotes(Ui);
    WriteMaterials(Ui);
    WriteOrders(Ui);
}

} // namespace velto
