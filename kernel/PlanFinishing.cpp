// Plan finishing: rest columns of neighbouring strips refilled as one
// staircase (FinishPlanStrips), and leftover areas refilled
// (RefillLeftovers).
#include "kernel/PlanFinishing.h"

#include "kernel/StepSupport.h"

#include <algorithm>

namespace kalvi {

namespace {

bool StripLike(int32_t art)
{
    return art == ART_STREIFEN || art == ART_RESTSTREIFEN || art == ART_ENDREST || art == ART_SPALTE ||
           art == ART_VERBUND;
}

// One rest column of a section (TRestLst).
struct TRestLst {
    int32_t Streifen = 0;   // strip element (the leftover itself for the final leftover)
    int32_t Ende = 0;       // last element of the strip
    int32_t Element = 0;    // the rest column's element
    int32_t X = 0, Y = 0, Lange = 0, Breite = 0;
    int32_t Stapel = 0;     // Y inside the stacked columns
    bool Endrest = false;
};

// One rectangle of an arrangement over the sorted columns First..Last.
struct TRechteck {
    int32_t First = 0, Last = 0;
    int32_t Freigabe = 0;   // Last before the tail released columns: Last+1..Freigabe are released
    int32_t Lange = 0, Breite = 0;
    int32_t Versatz = 0;   // width already covered at the far edge (arrangement 0)
    TGrafikListe Plan;
    int32_t Tail = 0;      // length left empty at the rectangle's top
    int32_t TailElement = -1;
};

// TRestErg: one arrangement's outcome.
struct TRestErg {
    double Summe = 0.0;
    double Verbrauch = 0.0;
    int32_t Tiefe = 0;
    TCounts Offen, Platziert;
    std::vector<TRechteck> Rechtecke;
};

// A finished section, kept for the rebuild.
struct TSektion {
    int32_t Start = 0, Ende = 0;         // element range in the raw plan
    std::vector<TRestLst> Spalten;       // sorted
    TRestErg Erg;
    int32_t Schnitt = -1;                // trim cut inside a column strip (its length goes on top)
};

class TFinisher {
public:
    TFinisher(TOptiThread& t, TGrafikListe& plan, TCounts& offen, TCounts& platziert, const TPatternSettings& s,
              int32_t& tiefe)
        : T(t), Plan(plan), Offen(offen), Platziert(platziert), S(s), Tiefe(tiefe)
    {
    }

    double Run();

private:
    void Finish(std::vector<TRestLst> cols, int32_t start, int32_t ende);
    bool Fill(TRestErg& erg, const std::vector<TRestLst>& cols, int32_t first, int32_t last, int32_t breite,
              int32_t versatz);
    void Rebuild();
    void WriteSection(const TSektion& sek, TGrafikListe& out, int32_t& laufY);

    TOptiThread& T;
    TGrafikListe& Plan;
    TCounts& Offen;
    TCounts& Platziert;
    const TPatternSettings& S;
    int32_t& Tiefe;
    double Result = 0.0;
    std::vector<TSektion> Sektionen;
    int32_t Abschnitt = 0;   // final leftover length cut off
};

// Fills one rectangle of the stacked columns First..Last; true when it got a
// positive value.
bool TFinisher::Fill(TRestErg& erg, const std::vector<TRestLst>& cols, int32_t first, int32_t last, int32_t breite,
                     int32_t versatz)
{
    int32_t lange = 0;
    for (int32_t i = first; i <= last; ++i)
        lange += cols[i].Lange;
    if (lange < 1 || breite < 1)
        return false;
    // Only when some open candidate of the last generator call's Kand1 fits.
    bool passt = false;
    for (const TArbEintrag& e : T.Kand1) {
        if (e.Nr < 0 || e.Nr >= static_cast<int32_t>(erg.Offen.size()) || erg.Offen[e.Nr] <= 0)
            continue;
        if ((e.Mass1 <= lange && e.Mass2 <= breite) || (e.Drehbar == 1 && e.Mass2 <= lange && e.Mass1 <= breite)) {
            passt = true;
            break;
        }
    }
    if (!passt)
        return false;
    TPatternSettings s = S;
    s.Restbedarf = 999999.0;
    s.GrossTeil = true;
    s.ErsteVariante = 1;
    s.LetzteVariante = 1;
    s.ErsteGruppe = T.MaxGruppe;
    s.LangeSchwelle = lange;
    TRechteck r;
    r.First = first;
    r.Last = last;
    r.Lange = lange;
    r.Breite = breite;
    r.Versatz = versatz;
    r.Plan = FreshPlan(lange, breite);
    TCounts offen = erg.Offen;
    TCounts platziert(Platziert.size(), 0);
    double verbrauch = 0.0;
    int32_t tiefe = 0;
    const double v = T.Steps->BuildBoardPattern(T, lange, breite, offen, r.Plan, platziert, s, verbrauch, tiefe);
    if (!(v > 0.0))
        return false;
    AddTo(erg.Summe, v);
    AddTo(erg.Verbrauch, verbrauch);
    AddCounts(erg.Platziert, platziert);
    erg.Offen = std::move(offen);
    erg.Tiefe = std::min(erg.Tiefe, tiefe - 1);
    for (size_t i = r.Plan.size(); i-- > 1;)
        if (r.Plan[i].Art == ART_ENDREST) {
            r.TailElement = static_cast<int32_t>(i);
            r.Tail = std::max(0, r.Plan[i].Lange);
            break;
        }
    erg.Rechtecke.push_back(std::move(r));
    return true;
}

void TFinisher::Finish(std::vector<TRestLst> cols, int32_t start, int32_t ende)
{
    // Narrowest first; at equal width the longer first.
    ExchangeSort(cols, [](const TRestLst& j, const TRestLst& i) {
        return j.Breite < i.Breite || (j.Breite == i.Breite && j.Lange > i.Lange);
    });
    const int32_t n = static_cast<int32_t>(cols.size());
    int32_t pos = 0;
    for (TRestLst& c : cols) {
        c.Stapel = pos;
        pos += c.Lange;
    }
    // Groups of equal width: start index of each, narrowest first.
    std::vector<int32_t> gruppen;
    for (int32_t i = 0; i < n; ++i)
        if (i == 0 || cols[i].Breite != cols[i - 1].Breite)
            gruppen.push_back(i);
    const int32_t m = static_cast<int32_t>(gruppen.size());
    auto fresh = [&] {
        TRestErg e;
        e.Tiefe = Tiefe;
        e.Offen = Offen;
        e.Platziert.assign(Platziert.size(), 0);
        return e;
    };

    TRestErg erg[3];
    // Arrangement 0: layers from the narrowest.
    erg[0] = fresh();
    {
        int32_t covered = 0;
        for (int32_t t = 0; t < m; ++t) {
            const int32_t g = cols[gruppen[t]].Breite;
            if (Fill(erg[0], cols, gruppen[t], n - 1, g - covered, covered))
                covered = g;
        }
    }
    // Arrangement 1: blocks from the widest; a failed block joins the next.
    erg[1] = fresh();
    {
        int32_t top = n - 1;   // the remaining columns are 0..top
        int32_t t = m - 1;     // group of the current width
        while (top >= 0 && t >= 0) {
            const int32_t first = gruppen[t];
            if (first > top) {
                --t;
                continue;
            }
            if (Fill(erg[1], cols, first, top, cols[first].Breite, 0)) {
                top = first - 1;
                --t;
            } else {
                --t;
            }
        }
    }
    // Arrangement 2: one block per width, from the widest.
    erg[2] = fresh();
    for (int32_t t = m - 1; t >= 0; --t) {
        const int32_t last = (t + 1 < m) ? gruppen[t + 1] - 1 : n - 1;
        Fill(erg[2], cols, gruppen[t], last, cols[gruppen[t]].Breite, 0);
    }

    int w = 0;
    for (int a = 1; a < 3; ++a) {
        const long long sa = R7(erg[a].Summe), sw = R7(erg[w].Summe);
        if (sa > sw || (sa == sw && R7(erg[a].Verbrauch) <= R7(erg[w].Verbrauch)))
            w = a;
    }
    if (!(erg[w].Summe > 0.0))
        return;

    TSektion sek;
    sek.Start = start;
    sek.Ende = ende;
    sek.Erg = std::move(erg[w]);
    std::vector<TRechteck>& rects = sek.Erg.Rechtecke;

    // Tails: columns at a rectangle's top that lie wholly in its empty tail
    // are released from it (not in arrangement 2).
    for (TRechteck& r : rects)
        r.Freigabe = r.Last;
    if (w != 2)
        for (TRechteck& r : rects)
            while (r.Last > r.First && r.TailElement >= 0 && cols[r.Last].Lange <= r.Tail) {
                r.Tail -= cols[r.Last].Lange;
                r.Lange -= cols[r.Last].Lange;
                --r.Last;
            }
    // The final leftover: what stays empty in every rectangle over it is cut
    // off and goes back to the end of the plan. It must be the top column,
    // or cutting it would open a gap under the columns above.
    if (cols.back().Endrest) {
        const int32_t top = n - 1;
        int32_t e = cols[top].Lange;
        bool covered = false;
        for (const TRechteck& r : rects)
            if (r.Last == top) {
                covered = true;
                e = std::min(e, r.TailElement >= 0 ? r.Tail : 0);
            }
        if (covered && e > 0) {
            for (TRechteck& r : rects)
                if (r.Last == top) {
                    r.Tail -= e;
                    r.Lange -= e;
                }
            cols[top].Lange -= e;
            Abschnitt += e;
        }
    }
    for (TRechteck& r : rects)
        if (r.TailElement >= 0)
            r.Plan[r.TailElement].Lange = r.Tail;

    // The trim cut of a column strip goes on top of the stack.
    for (const TRestLst& c : cols)
        for (int32_t i = c.Streifen + 1; !c.Endrest && i <= c.Ende; ++i)
            if (Plan[i].Art == ART_SCHNITT)
                sek.Schnitt = i;
    sek.Spalten = std::move(cols);

    AddTo(Result, sek.Erg.Summe);
    Tiefe = sek.Erg.Tiefe;
    Offen = sek.Erg.Offen;
    AddCounts(Platziert, sek.Erg.Platziert);
    Sektionen.push_back(std::move(sek));
}

double TFinisher::Run()
{
    const int32_t size = static_cast<int32_t>(Plan.size());
    std::vector<TRestLst> section;
    int32_t sectionStart = -1;
    int32_t strip = -1, stripEnde = -1, netto = 0, kante = 0;
    bool stopped = false;

    // The strip's range and its net length (less a trim cut inside it).
    auto openStrip = [&](int32_t i) {
        strip = i;
        stripEnde = i;
        while (stripEnde + 1 < size && !StripLike(Plan[stripEnde + 1].Art))
            ++stripEnde;
        netto = Plan[i].Lange;
        for (int32_t k = i + 1; k <= stripEnde; ++k)
            if (Plan[k].Art == ART_SCHNITT) {
                netto -= Plan[k].Lange;
                break;
            }
        kante = Plan[i].X + Plan[i].Breite;
    };
    auto close = [&](int32_t ende) {
        if (section.size() >= 2)
            Finish(section, sectionStart, ende);
        section.clear();
        sectionStart = -1;
    };

    for (int32_t i = 0; i < size; ++i) {
        const TGrafikElement& e = Plan[i];
        if (e.Art == ART_SPALTE) {
            stopped = true;   // a generator's working plan: the open section stays as it is
            break;
        }
        if (e.Art == ART_STREIFEN) {
            openStrip(i);
            continue;
        }
        if (IsArea(e.Art)) {
            if (strip >= 0 && i <= stripEnde && e.Lange == netto && e.Y == Plan[strip].Y &&
                e.X + e.Breite == kante) {
                TRestLst c;
                c.Streifen = strip;
                c.Ende = stripEnde;
                c.Element = i;
                c.X = e.X;
                c.Y = e.Y;
                c.Lange = e.Lange;
                c.Breite = e.Breite;
                if (sectionStart < 0)
                    sectionStart = strip;
                section.push_back(c);
            }
            continue;
        }
        if (e.Art == ART_SCHNITT || e.Art == ART_SCHNITT_VORN || e.Art == ART_SCHNITT_HINTEN) {
            close(i);
            continue;
        }
        if (e.Art == ART_ENDREST) {
            if (S.FullFlag && !section.empty()) {
                TRestLst c;
                c.Streifen = i;
                c.Ende = i;
                c.Element = i;
                c.X = e.X;
                c.Y = e.Y;
                c.Lange = e.Lange;
                c.Breite = e.Breite;
                c.Endrest = true;
                section.push_back(c);
                close(i);
            } else {
                close(i - 1);
            }
            strip = -1;
            continue;
        }
    }
    if (!stopped)
        close(size - 1);
    if (!Sektionen.empty())
        Rebuild();
    return Result;
}

// Whether the saw can part rectangle r from the columns r.Last+1..to below
// it with a straight cut, so that it need not cut along r's band down
// through them: above one of those columns no rectangle runs on from an
// earlier column, apart from rectangles whose bands lie wholly nearer the
// far edge than r's (they are cut off along their own sides first).
bool PartedBelow(const std::vector<TRechteck>& rects, const TRechteck& r, int32_t to)
{
    for (int32_t q = r.Last + 1; q <= to; ++q) {
        bool crossed = false;
        for (const TRechteck& o : rects)
            crossed = crossed || (o.First < q && q <= o.Last && o.Versatz + o.Breite > r.Versatz);
        if (!crossed)
            return true;
    }
    return false;
}

void TFinisher::WriteSection(const TSektion& sek, TGrafikListe& out, int32_t& laufY)
{
    const std::vector<TRestLst>& cols = sek.Spalten;
    const std::vector<TRechteck>& rects = sek.Erg.Rechtecke;
    const int32_t n = static_cast<int32_t>(cols.size());
    const int32_t y0 = laufY;

    // Merged: a column that lies in a rectangle other than as its first.
    std::vector<bool> merged(n, false), inRect(n, false);
    for (const TRechteck& r : rects)
        for (int32_t i = r.First; i <= r.Last; ++i) {
            inRect[i] = true;
            if (i != r.First)
                merged[i] = true;
        }
    // Lengths: merged columns add to the next unmerged column below; the
    // column trim cut goes to the topmost unmerged column.
    std::vector<int32_t> lange(n, 0), stapel(n, 0);
    int32_t acc = (sek.Schnitt >= 0) ? Plan[sek.Schnitt].Lange : 0;
    for (int32_t i = n - 1; i >= 0; --i) {
        acc += cols[i].Lange;
        if (!merged[i]) {
            lange[i] = acc;
            acc = 0;
        }
    }
    int32_t pos = 0;
    for (int32_t i = 0; i < n; ++i) {
        stapel[i] = pos;
        pos += cols[i].Lange;
    }
    std::vector<bool> written(static_cast<size_t>(sek.Ende - sek.Start + 1), false);
    auto mark = [&](int32_t idx) {
        if (idx >= sek.Start && idx <= sek.Ende)
            written[idx - sek.Start] = true;
    };

    for (int32_t i = 0; i < n; ++i) {
        const TRestLst& c = cols[i];
        const int32_t y = y0 + stapel[i];
        mark(c.Streifen);
        mark(c.Element);
        if (c.Endrest) {
            // A final leftover that receives content becomes a strip, so
            // nothing placed in it can be lost behind a leftover.
            if (!inRect[i]) {
                if (c.Lange > 0) {
                    TGrafikElement e = Plan[c.Element];
                    e.Y = y;
                    e.Lange = c.Lange;
                    out.push_back(e);
                }
            } else if (!merged[i]) {
                TGrafikElement e = Plan[c.Element];
                e.Art = ART_STREIFEN;
                e.Index = -1;
                e.Y = y;
                e.Lange = lange[i];
                out.push_back(e);
            }
        } else {
            const int32_t shift = y - Plan[c.Streifen].Y;
            if (!merged[i]) {
                TGrafikElement e = Plan[c.Streifen];
                e.Y = y;
                e.Lange = lange[i];
                out.push_back(e);
            }
            for (int32_t k = c.Streifen + 1; k <= c.Ende; ++k) {
                mark(k);
                if (k == c.Element || Plan[k].Art == ART_SCHNITT)
                    continue;
                TGrafikElement e = Plan[k];
                e.Y += shift;
                out.push_back(e);
            }
        }
        // The column's area outside the bands of its rectangles. A rectangle
        // that released the column from its tail ends above it; unless a
        // straight cut can part the two, the saw cuts that rectangle's band
        // off along its sides down through the column, so the area is split
        // where the band ends: neither the area nor what later fills it may
        // lie across that cut.
        if (inRect[i] || !c.Endrest) {
            const int32_t kante = c.X + c.Breite;
            std::vector<std::pair<int32_t, int32_t>> bands;
            std::vector<int32_t> cuts;
            for (const TRechteck& r : rects) {
                if (i >= r.First && i <= r.Last)
                    bands.push_back({kante - r.Versatz - r.Breite, kante - r.Versatz});
                else if (i > r.Last && i <= r.Freigabe && !PartedBelow(rects, r, i))
                    cuts.insert(cuts.end(), {kante - r.Versatz - r.Breite, kante - r.Versatz});
            }
            std::sort(bands.begin(), bands.end());
            std::sort(cuts.begin(), cuts.end());
            int32_t x = c.X;
            auto emit = [&](int32_t x0, int32_t x1) {
                TGrafikElement e = Plan[c.Element];
                e.Art = inRect[i] ? ART_REST_X : e.Art;
                e.Index = -1;
                e.X = x0;
                e.Breite = x1 - x0;
                e.Y = y;
                e.Lange = c.Lange;
                out.push_back(e);
            };
            auto piece = [&](int32_t x0, int32_t x1) {
                if (x1 <= x0 || c.Lange < 1)
                    return;
                for (int32_t cut : cuts)
                    if (cut > x0 && cut < x1) {
                        emit(x0, cut);
                        x0 = cut;
                    }
                emit(x0, x1);
            };
            for (const auto& [b0, b1] : bands) {
                piece(x, std::max(x, b0));
                x = std::max(x, b1);
            }
            piece(x, kante);
        }
        // After a rectangle's first column: the rectangle's plan.
        for (const TRechteck& r : rects) {
            if (r.First != i)
                continue;
            const int32_t rx = c.X + c.Breite - r.Versatz - r.Breite;
            for (size_t k = 1; k < r.Plan.size(); ++k) {
                TGrafikElement e = r.Plan[k];
                if (e.Art == ART_STREIFEN || e.Art == ART_SPALTE)
                    continue;
                if (e.Art == ART_ENDREST)
                    e.Art = ART_REST_X;
                e.X += rx;
                e.Y += y;
                out.push_back(e);
            }
        }
    }
    laufY = y0 + pos;
    if (sek.Schnitt >= 0) {
        mark(sek.Schnitt);
        TGrafikElement e = Plan[sek.Schnitt];
        e.Y = laufY;
        out.push_back(e);
        laufY += e.Lange;
    }
    // The section's other elements keep to their strips.
    int32_t shift = 0;
    for (int32_t k = sek.Start; k <= sek.Ende; ++k) {
        if (written[k - sek.Start])
            continue;
        TGrafikElement e = Plan[k];
        if (StripLike(e.Art)) {
            shift = laufY - e.Y;
            e.Y = laufY;
            laufY += e.Lange;
        } else {
            e.Y += shift;
        }
        out.push_back(e);
    }
}

void TFinisher::Rebuild()
{
    TGrafikListe out;
    out.reserve(Plan.size() + 16);
    out.push_back(Plan[0]);
    int32_t laufY = Plan[0].Y;
    int32_t shift = 0;
    size_t s = 0;
    bool nachSektion = false;
    for (int32_t i = 1; i < static_cast<int32_t>(Plan.size()); ++i) {
        if (s < Sektionen.size() && i == Sektionen[s].Start) {
            // The first section starts where its first strip was; later
            // ones at the running Y.
            if (!nachSektion)
                laufY = Plan[i].Y;
            WriteSection(Sektionen[s], out, laufY);
            i = Sektionen[s].Ende;
            ++s;
            nachSektion = true;
            shift = 0;
            continue;
        }
        TGrafikElement e = Plan[i];
        if (StripLike(e.Art)) {
            if (!nachSektion)
                laufY = e.Y;
            shift = laufY - e.Y;
            e.Y = laufY;
            laufY += e.Lange;
        } else {
            e.Y += shift;
        }
        out.push_back(e);
    }
    if (Abschnitt > 0) {
        TGrafikElement e = Element(ART_ENDREST, Abschnitt, Plan[0].Breite, 0, laufY);
        e.Gedreht = 1;
        out.push_back(e);
    }
    Plan = std::move(out);
    DropEmptyAreas(Plan);
}

} // namespace

double FinishPlanStrips(TOptiThread& T, TGrafikListe& Plan, TCounts& Offen, TCounts& Platziert,
                        const TPatternSettings& S, int32_t& Tiefe)
{
    if (T.Job->Modus < 2 || Plan.empty())
        return 0.0;
    TJobFieldGuard trim(T.Job->Besaumung, 0);
    TFinisher f(T, Plan, Offen, Platziert, S, Tiefe);
    return f.Run();
}

double RefillLeftovers(TOptiThread& T, TGrafikListe& Plan, TCounts& Offen, TCounts& Platziert,
                       const TPatternSettings& S, int32_t& Tiefe, int32_t High)
{
    if (High < 0 || Plan.empty())
        return 0.0;
    // A pool with no open count fills nothing: every generator call would
    // search empty lists and return 0. Only the clean-up of the plan stays.
    if (!SomeOpen(Offen)) {
        DropEmptyAreas(Plan);
        return 0.0;
    }
    const int32_t modus = T.Job->Modus;
    TPatternSettings s = S;
    s.Restbedarf = 999999.0;
    s.GrossTeil = true;
    s.FullFlag = true;

    // Fills one area; on acceptance appends the fill to `out` at (x, y) and
    // books the counts.
    auto refill = [&](const TGrafikElement& area, const TOptionString& opt, TGrafikListe& fill, bool rowRule) {
        TCounts offen = Offen;
        TCounts platziert(Platziert.size(), 0);
        s.Optionen = opt;
        s.LangeSchwelle = area.Lange;
        fill = FreshPlan(area.Lange, area.Breite);
        double verbrauch = 0.0;
        int32_t tiefe = 0;
        const double v =
            T.Steps->BuildBoardPattern(T, area.Lange, area.Breite, offen, fill, platziert, s, verbrauch, tiefe);
        if (!(v > 0.0))
            return 0.0;
        if (rowRule && modus <= 1 && !OneRowFill(fill, area.Lange))
            return 0.0;
        Offen = std::move(offen);
        AddCounts(Platziert, platziert);
        if (modus > 1)
            Tiefe = std::min(Tiefe, tiefe - 1);
        return v;
    };

    TGrafikListe out;
    out.reserve(Plan.size() + 16);
    {
        TJobFieldGuard trim(T.Job->Besaumung, 0);
        const TOptionString alle("11111110");
        for (size_t i = 0; i < Plan.size(); ++i) {
            const TGrafikElement area = Plan[i];
            out.push_back(area);
            if (i == 0 || !IsArea(area.Art) || area.Lange < 1 || area.Breite < 1)
                continue;
            TGrafikListe fill;
            if (!(refill(area, alle, fill, true) > 0.0))
                continue;
            out.pop_back();
            for (size_t k = 0; k < fill.size(); ++k) {
                TGrafikElement e = fill[k];
                if (e.Art != ART_TEIL && !IsAreaOrLeftover(e.Art))
                    continue;
                if (e.Art == ART_ENDREST)
                    e.Art = ART_REST_Y;
                e.X += area.X;
                e.Y += area.Y;
                out.push_back(e);
            }
        }
    }
    double result = 0.0;
    if (S.FullFlag) {
        for (size_t i = 1; i < out.size(); ++i) {
            if (out[i].Art != ART_ENDREST || out[i].Lange <= 0)
                continue;
            const TGrafikElement rest = out[i];
            TGrafikListe fill;
            const double v = refill(rest, S.Optionen, fill, false);
            if (v > 0.0) {
                out[i].Lange = 0;
                for (size_t k = 1; k < fill.size(); ++k) {
                    TGrafikElement e = fill[k];
                    e.Y += rest.Y;
                    out.push_back(e);
                }
                result = v;
            }
            break;
        }
    }
    Plan = std::move(out);
    DropEmptyAreas(Plan);
    return result;
}

} // namespace kalvi
