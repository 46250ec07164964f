/*
 * Builds, reads and writes test jobs. A TestJob owns the part, filler and board vectors plus its
 * TOptiDat record, and Bind points the record's three arrays at those vectors after every change.
 * ParseJobText turns each text record into a default entry and a map from key names to setter
 * lambdas that write straight into that entry. FormatJobText writes every key those maps know, so
 * its output parses back. ReadJobFile only loads the bytes and hands them on, and FormatResult
 * reads element 0 of each plan as that plan's header.
 */
#include "tests/support/kernel/TestJob.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace kalvitest {

// Settings a test does not set itself; every other field of Dat stays zero from its
// value-initialisation. The Bind call at the end gives the record null arrays with count 0 while
// the vectors are still empty.
TestJob::TestJob()
{
    Dat.MaxMass1 = 100000;
    Dat.MaxMass2 = 100000;
    Dat.NachfullOption = 1;
    Dat.RestZuStreifen = 1;
    Dat.OhneAnzahlPrufung = 1;
    Dat.MinRestLange = 99999;
    Dat.MinRestBreite = 99999;
    Dat.MinRestFlache = 999.0;
    Dat.Strategien = 8;
    Dat.Modus = 7;
    Dat.Richtung = 1;
    Dat.Serienteiler = 1;
    Dat.RestQuer = 1;
    Bind();
}

// Must run after every push into Teile, Fullteile or Platten, because a push may reallocate and
// leave the record pointing at freed storage. The Add methods, the copy operations and
// ParseJobText all call it. An empty vector is passed as a null pointer with count 0.
TOptiDat* TestJob::Bind()
{
    Dat.Teile = {Teile.empty() ? nullptr : Teile.data(), static_cast<int32_t>(Teile.size()), 0};
    Dat.Platten = {Platten.empty() ? nullptr : Platten.data(), static_cast<int32_t>(Platten.size()), 0};
    Dat.Fullteile = {Fullteile.empty() ? nullptr : Fullteile.data(), static_cast<int32_t>(Fullteile.size()), 0};
    return &Dat;
}

// Shared starting entry for parts and fillers: all fields zero except these, with both indices set
// to the entry's position, so the third entry of a list gets Zahlindex and Zeilenindex 2.
static TOptiTeil NewPart(size_t index, int32_t lange, int32_t breite, int32_t stuck, uint8_t drehbar)
{
    TOptiTeil t{};
    t.Zahlindex = static_cast<int32_t>(index);
    t.Zeilenindex = static_cast<int32_t>(index);
    t.Reserved12 = -1;
    t.Lange = lange;
    t.Breite = breite;
    t.Stuckzahl = stuck;
    t.Drehbar = drehbar;
    return t;
}

// The returned reference holds only until the next Add of the same kind, which may reallocate the
// vector.
TOptiTeil& TestJob::AddPart(int32_t lange, int32_t breite, int32_t stuck, uint8_t drehbar)
{
    Teile.push_back(NewPart(Teile.size(), lange, breite, stuck, drehbar));
    Bind();
    return Teile.back();
}

// Fillers differ from parts only by TeilNr -1 and Reserved80 2; ParseJobText sets the same two
// values for its filler records, so both places must change together.
TOptiTeil& TestJob::AddFiller(int32_t lange, int32_t breite, int32_t stuck, uint8_t drehbar)
{
    TOptiTeil t = NewPart(Fullteile.size(), lange, breite, stuck, drehbar);
    t.TeilNr = -1;
    t.Reserved80 = 2;
    Fullteile.push_back(t);
    Bind();
    return Fullteile.back();
}

TOptiPlatte& TestJob::AddBoard(int32_t lange, int32_t breite, int32_t bestand, int32_t typ)
{
    TOptiPlatte p{};
    p.Zeilenindex = static_cast<int32_t>(Platten.size());
    p.Typ = typ;
    p.Lange = lange;
    p.Breite = breite;
    p.Bestand = bestand;
    Platten.push_back(p);
    Bind();
    return Platten.back();
}

namespace {

using Setter = std::function<bool(const std::string&)>;

// Accepts only a string that from_chars consumes entirely: "12x", " 12", "+5", the empty string
// and numbers outside int32 all fail.
bool ParseInt(const std::string& s, int32_t& out)
{
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

bool ParseDouble(const std::string& s, double& out)
{
    // Locale-independent: from_chars reads '.' only.
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// Every integer key is read as int32 and converted with static_cast to the field's own type, so
// one template serves fields of any integer width; a field narrower than 32 bits keeps only what
// its type can hold.
template <typename T>
Setter IntField(T& f)
{
    // The lambda holds a reference to the field, so it may only be called while that entry still
    // sits at the same address.
    return [&f](const std::string& v) {
        int32_t x;
        if (!ParseInt(v, x))
            return false;
        f = static_cast<T>(x);
        return true;
    };
}

Setter DoubleField(double& f)
{
    return [&f](const std::string& v) { return ParseDouble(v, f); };
}

// Keys are matched case-sensitively by map lookup; a key not listed here is reported as an unknown
// field.
std::map<std::string, Setter> JobFields(TOptiDat& d)
{
    return {{"Typ0Vorne", IntField(d.Typ0Vorne)},
            {"MaxMass1", IntField(d.MaxMass1)},
            {"MaxMass2", IntField(d.MaxMass2)},
            {"Besaumung", IntField(d.Besaumung)},
            {"Besaumbreite", IntField(d.Besaumbreite)},
            {"Blockung", IntField(d.Blockung)},
            {"BlockungMin", IntField(d.BlockungMin)},
            {"Schnittbreite", IntField(d.Schnittbreite)},
            {"Typ0Erzwingen", IntField(d.Typ0Erzwingen)},
            {"NachfullOption", IntField(d.NachfullOption)},
            {"RestZuStreifen", IntField(d.RestZuStreifen)},
            {"OhneAnzahlPrufung", IntField(d.OhneAnzahlPrufung)},
            {"MinRestLange", IntField(d.MinRestLange)},
            {"MinRestBreite", IntField(d.MinRestBreite)},
            {"MinRestFlache", DoubleField(d.MinRestFlache)},
            {"Strategien", IntField(d.Strategien)},
            {"Modus", IntField(d.Modus)},
            {"Richtung", IntField(d.Richtung)},
            {"Serienteiler", IntField(d.Serienteiler)},
            {"GruppenDoppelt", IntField(d.GruppenDoppelt)},
            {"ReserveLange", IntField(d.ReserveLange)},
            {"AbfallLange", IntField(d.AbfallLange)},
            {"RestQuer", IntField(d.RestQuer)},
            {"Typ2Lauf", IntField(d.Typ2Lauf)},
            {"SerieAktiv", IntField(d.SerieAktiv)}};
}

std::map<std::string, Setter> PartFields(TOptiTeil& t)
{
    return {{"Zahlindex", IntField(t.Zahlindex)},   {"Zeilenindex", IntField(t.Zeilenindex)},
            {"TeilNr", IntField(t.TeilNr)},         {"Lange", IntField(t.Lange)},
            {"Breite", IntField(t.Breite)},         {"Stuckzahl", IntField(t.Stuckzahl)},
            {"Verbraucht", IntField(t.Verbraucht)}, {"Drehbar", IntField(t.Drehbar)},
            {"Kennung", IntField(t.Kennung)},       {"Gruppe", IntField(t.Gruppe)},
            {"Mehrmenge", IntField(t.Mehrmenge)},   {"Mindermenge", IntField(t.Mindermenge)}};
}

std::map<std::string, Setter> BoardFields(TOptiPlatte& p)
{
    return {{"Zeilenindex", IntField(p.Zeilenindex)}, {"Typ", IntField(p.Typ)},
            {"Lange", IntField(p.Lange)},             {"Breite", IntField(p.Breite)},
            {"Bestand", IntField(p.Bestand)},         {"Verbraucht", IntField(p.Verbraucht)},
            {"Prioritat", DoubleField(p.Prioritat)},  {"RandB1", IntField(p.RandB1)},
            {"RandB2", IntField(p.RandB2)},           {"RandL1", IntField(p.RandL1)},
            {"RandL2", IntField(p.RandL2)},           {"PlattenNr", IntField(p.PlattenNr)}};
}

} // namespace

std::optional<TestJob> ParseJobText(const std::string& text, std::string* Error)
{
    // Starts from the constructor's defaults, so a text without a job record still carries the
    // program settings.
    TestJob job;
    std::istringstream in(text);
    std::string line;
    int nr = 0;
    // The lambda returns nullopt_t, which converts to an empty optional at each return; the
    // message names the 1-based line being read.
    auto fail = [&](const std::string& msg) {
        if (Error)
            *Error = "line " + std::to_string(nr) + ": " + msg;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++nr;
        // Drops the carriage return of CR LF files, which getline leaves on the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (auto h = line.find('#'); h != std::string::npos)
            line.erase(h);
        std::istringstream words(line);
        std::string kind;
        // Empty and comment-only lines are skipped, but nr has already counted them, so errors
        // give the file's real line numbers.
        if (!(words >> kind))
            continue;
        // Each record kind pushes its default entry first and then binds setters to that new
        // element. No further push happens while this line's keys are applied, so the references
        // stay valid.
        std::map<std::string, Setter> fields;
        if (kind == "job") {
            fields = JobFields(job.Dat);
        } else if (kind == "part") {
            // Text parts default to Drehbar 0, whereas AddPart defaults to 1, so a rotatable part
            // needs Drehbar=1 in the text.
            job.Teile.push_back(NewPart(job.Teile.size(), 0, 0, 1, 0));
            fields = PartFields(job.Teile.back());
        } else if (kind == "filler") {
            TOptiTeil t = NewPart(job.Fullteile.size(), 0, 0, 1, 0);
            t.TeilNr = -1;
            t.Reserved80 = 2;
            job.Fullteile.push_back(t);
            fields = PartFields(job.Fullteile.back());
        } else if (kind == "board") {
            // Boards from text default to Typ 1 and Bestand 9999 like AddBoard's defaults; Lange
            // and Breite stay 0 unless given.
            TOptiPlatte p{};
            p.Zeilenindex = static_cast<int32_t>(job.Platten.size());
            p.Typ = 1;
            p.Bestand = 9999;
            job.Platten.push_back(p);
            fields = BoardFields(job.Platten.back());
        } else {
            return fail("unknown record '" + kind + "'");
        }
        std::string kv;
        // Keys may come in any order and may repeat; each setter simply assigns, so "Lange=5
        // Lange=7" leaves 7.
        while (words >> kv) {
            // Splits at the first '='; "Key=" gives an empty value, which the parsers reject as a
            // bad value.
            const auto eq = kv.find('=');
            if (eq == std::string::npos)
                return fail("expected Key=Value, got '" + kv + "'");
            auto f = fields.find(kv.substr(0, eq));
            if (f == fields.end())
                return fail("unknown field '" + kv.substr(0, eq) + "'");
            if (!f->second(kv.substr(eq + 1)))
                return fail("bad value in '" + kv + "'");
        }
    }
    // One Bind at the end suffices because the record's pointers are not used while parsing. The
    // return copies the job through the user-written copy constructor, which binds again to the
    // copy's own vectors.
    job.Bind();
    return job;
}

std::optional<TestJob> ReadJobFile(const std::string& path, std::string* Error)
{
    // Binary mode keeps the bytes unchanged; ParseJobText strips the carriage returns itself.
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (Error)
            *Error = "cannot open " + path;
        return std::nullopt;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return ParseJobText(ss.str(), Error);
}

namespace {

// Doubles with as many digits as it takes to read them back exactly.
std::string Exact(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

} // namespace

// Writes every key of JobFields, BoardFields and PartFields, including both indices, so reading
// the text back does not rely on defaults. Fields without a key, such as Reserved12 and
// Reserved80, come back from the reader's defaults.
std::string FormatJobText(const TestJob& job)
{
    std::ostringstream o;
    const TOptiDat& d = job.Dat;
    // The int() casts make byte-sized fields print as numbers rather than characters; doubles go
    // through Exact.
    o << "job Typ0Vorne=" << int(d.Typ0Vorne) << " MaxMass1=" << d.MaxMass1 << " MaxMass2=" << d.MaxMass2
      << " Besaumung=" << d.Besaumung << " Besaumbreite=" << d.Besaumbreite << " Blockung=" << d.Blockung
      << " BlockungMin=" << d.BlockungMin << " Schnittbreite=" << d.Schnittbreite
      << " Typ0Erzwingen=" << int(d.Typ0Erzwingen) << " NachfullOption=" << int(d.NachfullOption)
      << " RestZuStreifen=" << int(d.RestZuStreifen) << " OhneAnzahlPrufung=" << int(d.OhneAnzahlPrufung)
      << " MinRestLange=" << d.MinRestLange << " MinRestBreite=" << d.MinRestBreite
      << " MinRestFlache=" << Exact(d.MinRestFlache) << " Strategien=" << d.Strategien << " Modus=" << d.Modus
      << " Richtung=" << d.Richtung << " Serienteiler=" << d.Serienteiler
      << " GruppenDoppelt=" << int(d.GruppenDoppelt) << " ReserveLange=" << d.ReserveLange
      << " AbfallLange=" << d.AbfallLange << " RestQuer=" << int(d.RestQuer) << " Typ2Lauf=" << int(d.Typ2Lauf)
      << " SerieAktiv=" << int(d.SerieAktiv) << "\n";
    for (const TOptiPlatte& p : job.Platten)
        o << "board Zeilenindex=" << p.Zeilenindex << " Typ=" << p.Typ << " Lange=" << p.Lange << " Breite=" << p.Breite
          << " Bestand=" << p.Bestand << " Verbraucht=" << p.Verbraucht << " Prioritat=" << Exact(p.Prioritat)
          << " RandB1=" << p.RandB1 << " RandB2=" << p.RandB2 << " RandL1=" << p.RandL1 << " RandL2=" << p.RandL2
          << " PlattenNr=" << p.PlattenNr << "\n";
    auto entries = [&o](const char* kind, const std::vector<TOptiTeil>& list) {
        for (const TOptiTeil& t : list)
            o << kind << " Zahlindex=" << t.Zahlindex << " Zeilenindex=" << t.Zeilenindex << " TeilNr=" << t.TeilNr
              << " Lange=" << t.Lange << " Breite=" << t.Breite << " Stuckzahl=" << t.Stuckzahl
              << " Verbraucht=" << t.Verbraucht << " Drehbar=" << int(t.Drehbar) << " Kennung=" << t.Kennung
              << " Gruppe=" << t.Gruppe << " Mehrmenge=" << t.Mehrmenge << " Mindermenge=" << t.Mindermenge << "\n";
    };
    entries("part", job.Teile);
    entries("filler", job.Fullteile);
    return o.str();
}

// The first element of Version is taken as the text length and the elements after it as the text,
// capped at 24, so a length of 30 yields 24 characters.
std::string VersionText(const TOptiErgebins& erg)
{
    const size_t n = std::min<size_t>(erg.Version[0], 24);
    return std::string(reinterpret_cast<const char*>(erg.Version + 1), n);
}

std::string FormatResult(const TOptiErgebins& erg, bool withElements)
{
    std::ostringstream o;
    o << "status " << erg.Status << " code " << erg.Code << " duration_us " << erg.Dauer << " version \""
      << VersionText(erg) << "\" plans " << erg.Plane.Count << "\n";
    for (int32_t p = 0; p < erg.Plane.Count; ++p) {
        const TGrafikListeArray& plan = erg.Plane.Data[p];
        // A plan without elements writes no line, but p still counts it, so plan numbers in the
        // output can skip.
        if (plan.Count < 1)
            continue;
        const TGrafikElement& h = plan.Data[0];
        // Element 0 is read as the header: Wert as the board, Index as the repetition count, then
        // Gedreht, size and Stufe. Wert is printed through long long, so only its whole part
        // appears.
        o << "plan " << p << " board " << static_cast<long long>(h.Wert) << " count " << h.Index << " turned "
          << int(h.Gedreht) << " size " << h.Lange << "x" << h.Breite << " stage " << h.Stufe << " elements "
          << plan.Count << "\n";
        if (!withElements)
            continue;
        for (int32_t e = 1; e < plan.Count; ++e) {
            const TGrafikElement& x = plan.Data[e];
            o << "  art " << x.Art << " index " << x.Index << " x " << x.X << " y " << x.Y << " size " << x.Lange
              << "x" << x.Breite << "\n";
        }
    }
    return o.str();
}

} // namespace kalvitest
