#include "tests/support/kernel/PlanCheck.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <tuple>

namespace kalvitest {

namespace {

// Finds a straight cut across the region that crosses no rectangle, splits,
// and recurses; a set with no such cut and more than one rectangle is not a
// guillotine pattern.
bool Separable(std::vector<Rect>& r, size_t lo, size_t hi)
{
    if (hi - lo <= 1)
        return true;
    for (int axis = 0; axis < 2; ++axis) {
        auto start = [axis](const Rect& a) { return axis == 0 ? a.x : a.y; };
        auto end = [axis](const Rect& a) { return axis == 0 ? a.x + a.w : a.y + a.h; };
        std::sort(r.begin() + lo, r.begin() + hi, [&](const Rect& a, const Rect& b) { return start(a) < start(b); });
        long long reach = end(r[lo]);
        for (size_t i = lo + 1; i < hi; ++i) {
            if (start(r[i]) >= reach) {
                // Cut at 'reach': [lo, i) and [i, hi) lie on either side.
                std::vector<Rect> left(r.begin() + lo, r.begin() + i), right(r.begin() + i, r.begin() + hi);
                return Separable(left, 0, left.size()) && Separable(right, 0, right.size());
            }
            reach = std::max(reach, end(r[i]));
        }
    }
    return false;
}

// All sums in 64 bits: the checker must stay exact on any values a result
// may hold.
using I64 = long long;

bool Overlap(const TGrafikElement& a, const TGrafikElement& b)
{
    return I64{a.X} < I64{b.X} + b.Breite && I64{b.X} < I64{a.X} + a.Breite && I64{a.Y} < I64{b.Y} + b.Lange &&
           I64{b.Y} < I64{a.Y} + a.Lange;
}

bool Inside(const TGrafikElement& a, const TGrafikElement& in)
{
    return a.X >= in.X && I64{a.X} + a.Breite <= I64{in.X} + in.Breite && a.Y >= in.Y &&
           I64{a.Y} + a.Lange <= I64{in.Y} + in.Lange;
}

bool Positive(const TGrafikElement& a) { return a.Lange > 0 && a.Breite > 0; }

// What makes two entries equal for the kernel's merge: sizes as the kernel
// lays them (a turnable entry with its longer side across, a square no
// longer turnable), the turn flag, the group and, for parts, Kennung. In
// length mode nothing turns and only the sizes and the group count.
using MergeKey = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>;
MergeKey KeyOf(const TOptiTeil& t, bool lengthMode, bool withKennung)
{
    if (lengthMode)
        return {0, t.Lange, t.Breite, t.Gruppe, 0};
    const int32_t dreh = (t.Drehbar && t.Lange == t.Breite) ? 0 : t.Drehbar;
    const int32_t a = dreh ? std::max(t.Lange, t.Breite) : t.Breite;
    const int32_t b = dreh ? std::min(t.Lange, t.Breite) : t.Lange;
    return {dreh, a, b, t.Gruppe, withKennung ? t.Kennung : 0};
}

// Entries that take part in the merge (open count not 0) and are equal
// share one Zahlindex, an entry of their own that stands for itself; every
// other entry keeps its own index.
void CheckMerged(const TOptiTeil* arr, int32_t n, const std::vector<bool>& live, bool lengthMode, bool withKennung,
                 const std::string& what, std::vector<std::string>& err)
{
    std::map<MergeKey, std::vector<int32_t>> groups;
    auto alone = [&](int32_t i) {
        if (arr[i].Zahlindex != i)
            err.push_back(what + " " + std::to_string(i) + " is not merged but carries Zahlindex " +
                          std::to_string(arr[i].Zahlindex));
    };
    for (int32_t i = 0; i < n; ++i) {
        if (live[i])
            groups[KeyOf(arr[i], lengthMode, withKennung)].push_back(i);
        else
            alone(i);
    }
    for (const auto& [key, members] : groups) {
        if (members.size() == 1) {
            alone(members[0]);
            continue;
        }
        const int32_t r = arr[members[0]].Zahlindex;
        if (std::find(members.begin(), members.end(), r) == members.end() || arr[r].Zahlindex != r) {
            err.push_back(what + " " + std::to_string(members[0]) + " carries Zahlindex " + std::to_string(r) +
                          ", no equal entry that stands for itself");
            continue;
        }
        for (int32_t i : members)
            if (arr[i].Zahlindex != r) {
                err.push_back(what + "s " + std::to_string(members[0]) + " and " + std::to_string(i) +
                              " are merged but carry Zahlindex " + std::to_string(r) + " and " +
                              std::to_string(arr[i].Zahlindex));
                break;
            }
    }
}

} // namespace

bool IsGuillotine(std::vector<Rect> rects)
{
    return Separable(rects, 0, rects.size());
}

std::vector<std::string> CheckResult(const TOptiDat& job, const TOptiErgebins& erg, const CheckOptions& opt)
{
    std::vector<std::string> err;
    auto fail = [&](int plan, int el, const std::string& msg) {
        std::ostringstream o;
        o << "plan " << plan;
        if (el >= 0)
            o << " element " << el;
        o << ": " << msg;
        err.push_back(o.str());
    };
    const I64 k = job.Schnittbreite;
    const TOptiTeil* teile = job.Teile.Data;
    const TOptiTeil* full = job.Fullteile.Data;
    std::map<int32_t, long long> made, madeFull;
    std::map<int32_t, long long> boardsUsed;

    for (int32_t p = 0; p < erg.Plane.Count; ++p) {
        const TGrafikListeArray& pl = erg.Plane.Data[p];
        if (pl.Count < 1 || !pl.Data) {
            fail(p, -1, "empty plan");
            continue;
        }
        const TGrafikElement& h = pl.Data[0];
        const int32_t n = h.Index;
        if (h.Art != ART_STREIFEN)
            fail(p, 0, "header is not kind 1");
        if (n < 1)
            fail(p, 0, "repetition count below 1");
        const int32_t b = static_cast<int32_t>(h.Wert);
        if (h.Wert != static_cast<double>(b) || b < 0 || b >= job.Platten.Count) {
            fail(p, 0, "board index out of range");
            continue;
        }
        boardsUsed[b] += n;
        const TOptiPlatte& bd = job.Platten.Data[b];
        auto raise = [&](I64 r) { return job.Besaumung > 0 ? std::max<I64>(r, job.Besaumbreite / 2) : r; };
        const bool turned = h.Gedreht != 0;
        const I64 yExt = turned ? bd.Lange : bd.Breite;
        const I64 xExt = turned ? bd.Breite : bd.Lange;
        const I64 lead = raise(turned ? bd.RandL1 : bd.RandB2);
        const I64 tail = raise(turned ? bd.RandL2 : bd.RandB1);
        const I64 xTrim = turned ? I64{bd.RandB1} + bd.RandB2 : I64{bd.RandL1} + bd.RandL2;
        if (h.Lange != yExt + k || h.Breite != xExt + k)
            fail(p, 0, "header is not the board plus one kerf");
        if (k < 0 || lead < 0 || tail < 0 || xTrim < 0)
            fail(p, 0, "negative kerf or trim");
        const I64 xMax = xExt + k - xTrim;
        const I64 yMin = lead, yMax = yExt + k - tail;
        // The machine limit of a band: the length mode cuts its sections to
        // MaxMass1, the board pass its bands to the smaller of both limits.
        const I64 bandLimit =
            (job.Modus == 0 ? I64{job.MaxMass1} : std::min<I64>(job.MaxMass1, job.MaxMass2)) + k;
        // A board longer than a band, without the trim at its end, is
        // planned in bands: rest strips separate them, and a plan that keeps
        // a single band has none.
        int split = yExt - tail > bandLimit - k;
        for (int32_t e = 1; e < pl.Count; ++e)
            split += pl.Data[e].Art == ART_RESTSTREIFEN;

        // Strips, rest strips, leading and trailing trim cuts and offcut
        // candidates are bands across the whole board, stacked along Y inside
        // it; the pieces and areas behind a strip lie inside that strip, and
        // a trim cut inside a strip sequence occupies the end of its strip.
        TGrafikElement board = h;
        board.X = 0;
        board.Y = 0;
        std::vector<int> solids, bands, cuts;
        std::vector<Rect> pieces, areas;
        int strip = -1;
        auto inStrip = [&](int32_t e) {
            if (strip < 0)
                fail(p, e, "outside any strip");
            else if (!Inside(pl.Data[e], pl.Data[strip]))
                fail(p, e, "outside its strip " + std::to_string(strip));
        };
        for (int32_t e = 1; e < pl.Count; ++e) {
            const TGrafikElement& x = pl.Data[e];
            if (x.Lange < 0 || x.Breite < 0)
                fail(p, e, "negative size");
            switch (x.Art) {
            case ART_STREIFEN: case ART_RESTSTREIFEN: case ART_SCHNITT_VORN: case ART_SCHNITT_HINTEN:
            case ART_RESTKANDIDAT:
                if (x.X != 0 || x.Breite != h.Breite)
                    fail(p, e, "band not across the whole board");
                if (!Inside(x, board))
                    fail(p, e, "band outside the board");
                bands.push_back(e);
                if (x.Art == ART_SCHNITT_VORN || x.Art == ART_SCHNITT_HINTEN)
                    cuts.push_back(e);
                strip = (x.Art == ART_STREIFEN) ? e : -1;
                break;
            case ART_SCHNITT:
                if (!Inside(x, board))
                    fail(p, e, "trim cut outside the board");
                inStrip(e);
                cuts.push_back(e);
                strip = -1;
                break;
            case ART_REST_X: case ART_REST_Y: case ART_NUTZREST:
                if (Positive(x)) {
                    solids.push_back(e);
                    inStrip(e);
                    areas.push_back({x.X, x.Y, x.Breite, x.Lange});
                }
                break;
            case ART_TEIL: case ART_FULLTEIL: {
                const bool isPart = x.Art == ART_TEIL;
                const TOptiTeil* arr = isPart ? teile : full;
                const int32_t cnt = isPart ? job.Teile.Count : job.Fullteile.Count;
                if (x.Index < 0 || x.Index >= cnt) {
                    fail(p, e, "part index out of range");
                    break;
                }
                const TOptiTeil& t = arr[x.Index];
                if (x.Lange <= 0 || x.Breite <= 0)
                    fail(p, e, "part without positive size");
                const bool same = x.Lange == t.Lange && x.Breite == t.Breite;
                const bool swapped = x.Lange == t.Breite && x.Breite == t.Lange;
                if (!same && !swapped) {
                    fail(p, e, "size differs from its part");
                } else if (!t.Drehbar && t.Lange != t.Breite) {
                    // The part's length runs along the board's length.
                    const int32_t alongBoardLength = turned ? x.Lange : x.Breite;
                    if (alongBoardLength != t.Lange)
                        fail(p, e, "part that may not turn is turned");
                }
                if (x.X < 0 || I64{x.X} + x.Breite > xMax || x.Y < yMin || I64{x.Y} + x.Lange > yMax)
                    fail(p, e, "outside the board minus its trims");
                inStrip(e);
                (isPart ? made : madeFull)[x.Index] += n;
                solids.push_back(e);
                pieces.push_back({x.X, x.Y, x.Breite, x.Lange});
                break;
            }
            default:
                fail(p, e, "kind " + std::to_string(x.Art) + " in a result");
            }
        }
        // Sizes include the kerf, so rectangles that touch are cut apart.
        auto apart = [&](const std::vector<int>& a, const std::vector<int>& b, bool same) {
            for (size_t i = 0; i < a.size(); ++i)
                for (size_t j = same ? i + 1 : 0; j < b.size(); ++j)
                    if (Positive(pl.Data[a[i]]) && Positive(pl.Data[b[j]]) && Overlap(pl.Data[a[i]], pl.Data[b[j]]))
                        fail(p, b[j], "overlaps element " + std::to_string(a[i]));
        };
        apart(solids, solids, true);
        apart(bands, bands, true);
        apart(solids, cuts, false);
        // A board longer than the machine cuts in one piece is planned in
        // bands, separated by rest strips; the saw cuts each band off the
        // board first, so none may reach further than the machine limit (and
        // the kerf of the cut that ends it). A separator belongs to the band
        // behind it; a band ends with its last strip or trim cut, the
        // trailing trim cut behind the last strip included. The only band of
        // a plan without rest strips starts at the plan's start.
        if (split > 0) {
            I64 start = 0, end = 0;
            int first = 1;
            auto closeBand = [&](int e) {
                if (end - start > bandLimit)
                    fail(p, first, "band " + std::to_string(start) + "-" + std::to_string(end) +
                                       " longer than the machine limit " + std::to_string(bandLimit));
                if (e < pl.Count) {
                    start = pl.Data[e].Y;
                    end = start;
                    first = e;
                }
            };
            for (int32_t e = 1; e < pl.Count; ++e) {
                const TGrafikElement& x = pl.Data[e];
                if (x.Art == ART_RESTSTREIFEN)
                    closeBand(e);
                if (x.Art == ART_STREIFEN || x.Art == ART_RESTSTREIFEN || x.Art == ART_SCHNITT ||
                    x.Art == ART_SCHNITT_VORN || x.Art == ART_SCHNITT_HINTEN)
                    end = std::max(end, I64{x.Y} + x.Lange);
            }
            closeBand(pl.Count);
        }
        if (!IsGuillotine(pieces)) {
            fail(p, -1, "not a guillotine pattern");
        } else {
            // An area is cut from the board as one piece too (an offcut, or
            // room a later step fills): it must not lie across a cut.
            areas.insert(areas.end(), pieces.begin(), pieces.end());
            if (!IsGuillotine(areas))
                fail(p, -1, "an area lies across a cut");
        }
    }

    for (auto [b, used] : boardsUsed)
        if (used > job.Platten.Data[b].Bestand)
            fail(-1, -1, "board " + std::to_string(b) + " used " + std::to_string(used) + " times, stock " +
                             std::to_string(job.Platten.Data[b].Bestand));

    // Pieces per part: plans refer to the Zahlindex standing for merged entries.
    const bool complete = opt.RequireComplete || (erg.Status == 1 && erg.Code == 0);
    std::map<int32_t, long long> minimum, maximum;
    for (int32_t i = 0; i < job.Teile.Count; ++i) {
        const TOptiTeil& t = teile[i];
        minimum[t.Zahlindex] += I64{t.Stuckzahl} - std::min(t.Mindermenge, t.Stuckzahl);
        maximum[t.Zahlindex] += I64{t.Stuckzahl} + t.Mehrmenge;
    }
    for (auto [idx, m] : made)
        if (m > maximum[idx])
            fail(-1, -1, "part " + std::to_string(idx) + " made " + std::to_string(m) + ", at most " +
                             std::to_string(maximum[idx]));
    if (complete)
        for (auto [idx, need] : minimum)
            if (made[idx] < need)
                fail(-1, -1, "part " + std::to_string(idx) + " made " + std::to_string(made[idx]) + ", required " +
                                 std::to_string(need));

    // Filler parts: after the run Stuckzahl holds the count used, Verbraucht 0.
    std::map<int32_t, long long> booked, stock;
    for (int32_t i = 0; i < job.Fullteile.Count; ++i) {
        booked[full[i].Zahlindex] += full[i].Stuckzahl;
        if (full[i].Verbraucht != 0)
            fail(-1, -1, "filler " + std::to_string(i) + " keeps Verbraucht " + std::to_string(full[i].Verbraucht));
        if (i < static_cast<int32_t>(opt.FillerStock.size())) {
            stock[full[i].Zahlindex] += opt.FillerStock[i];
            if (full[i].Stuckzahl > opt.FillerStock[i])
                fail(-1, -1, "filler " + std::to_string(i) + " used beyond its stock");
        }
    }
    for (auto [idx, m] : madeFull) {
        if (m != booked[idx])
            fail(-1, -1, "filler " + std::to_string(idx) + " in plans " + std::to_string(m) + ", booked " +
                             std::to_string(booked[idx]));
        if (!opt.FillerStock.empty() && m > stock[idx])
            fail(-1, -1, "filler " + std::to_string(idx) + " made beyond its stock");
    }

    // The written-back Zahlindex must say which entries the plans count
    // together: equal entries with open pieces are merged, in every run alike.
    if (erg.Plane.Count > 0) {
        const bool lengthMode = job.Modus == 0;
        std::vector<bool> live(static_cast<size_t>(std::max(job.Teile.Count, 0)));
        for (int32_t i = 0; i < job.Teile.Count; ++i) {
            const TOptiTeil& t = teile[i];
            const int32_t minder = (!lengthMode && t.Mindermenge > t.Stuckzahl) ? t.Stuckzahl : t.Mindermenge;
            live[i] = lengthMode ? t.Stuckzahl != 0 : t.Stuckzahl - minder != 0;
        }
        CheckMerged(teile, job.Teile.Count, live, lengthMode, true, "part", err);
        if (!lengthMode && static_cast<int32_t>(opt.FillerStock.size()) == job.Fullteile.Count) {
            std::vector<bool> liveFull(opt.FillerStock.size());
            for (size_t i = 0; i < liveFull.size(); ++i)
                liveFull[i] = opt.FillerStock[i] != 0;
            CheckMerged(full, job.Fullteile.Count, liveFull, false, false, "filler", err);
        }
    }
    return err;
}

} // namespace kalvitest
