/*
 * Turns the cutting plan of one board into the NC cut list. BuildCutList copies the plan's
 * elements (after the head at index 0) into sections that end at each main cut, and ProcessSection
 * emits each section as level 0 along Y. ExpandLevel then divides every strip not yet finished,
 * alternating between the X and Y axes, and each level passes through the same steps: regroup into
 * strips, close gaps and merge waste areas; when Schnittmodus is 0, also group, fuse and order the
 * strips; then spread or absorb the leftover and emit. EmitLevel writes the entries through
 * AppendCut into NcState.Schnittliste. NcState carries the trims, MinWert and the remnant numbers
 * handed out (NeueReste, NachsteRestNr) from call to call, and the Done flags keep a finished
 * strip from being expanded again.
 */
#include "nc/CutSequence.h"

#include <algorithm>
#include <utility>

#include "nc/NcSyntax.h"

namespace velto {

namespace {

// ---------------------------------------------------------------------------
// Element helpers

int32_t Pos(const NcElem& e, NcAxis a) { return a == NcAxis::X ? e.X : e.Y; }
// The axis helpers: along X an element starts at X and has extent Breite, and its cross position
// and extent are Y and Lange; along Y the two pairs swap. Every level routine works through these
// helpers, so the same code serves both axes.
int32_t Ext(const NcElem& e, NcAxis a) { return a == NcAxis::X ? e.Breite : e.Lange; }
int32_t CPos(const NcElem& e, NcAxis a) { return a == NcAxis::X ? e.Y : e.X; }
int32_t CExt(const NcElem& e, NcAxis a) { return a == NcAxis::X ? e.Lange : e.Breite; }
void SetPos(NcElem& e, NcAxis a, int32_t v) { (a == NcAxis::X ? e.X : e.Y) = v; }
void SetExt(NcElem& e, NcAxis a, int32_t v) { (a == NcAxis::X ? e.Breite : e.Lange) = v; }
void SetCPos(NcElem& e, NcAxis a, int32_t v) { (a == NcAxis::X ? e.Y : e.X) = v; }
void SetCExt(NcElem& e, NcAxis a, int32_t v) { (a == NcAxis::X ? e.Lange : e.Breite) = v; }

// Strip headers are 1 (ordinary) and 13 (stepped); parts are 2 and 14; waste pieces are 3, 4 and
// 9. Other kinds, such as 5, 7 and 12, belong to no strip.
bool IsHeader(int32_t art) { return art == 1 || art == 13; }
bool IsPart(int32_t art) { return art == 2 || art == 14; }
bool IsWaste(int32_t art) { return art == 3 || art == 4 || art == 9; }
bool IsPiece(int32_t art) { return IsPart(art) || IsWaste(art); }

// The exchange sort the generator uses everywhere: for each position, every
// later entry that comes strictly first is swapped with it. Not stable.
template <typename T, typename Less>
void ExchangeSort(std::vector<T>& v, Less less)
{
    // Quadratic in the list length. Callers that need a fixed order among equal keys reorder those
    // entries themselves afterwards.
    for (std::size_t i = 0; i < v.size(); ++i)
        for (std::size_t j = i + 1; j < v.size(); ++j)
            if (less(v[j], v[i]))
                std::swap(v[i], v[j]);
}

// A run of a level list: a strip header with the pieces that follow it, or
// one element that belongs to no strip.
struct Unit {
    std::size_t Begin = 0;
    std::size_t End = 0; // one past the last element
    bool Strip = false;
};

// Example: kinds [1, 2, 3, 12, 5] give a strip unit over indexes 0 to 3, then one unit for 12 and
// one for 5. A piece with no header before it becomes a single non-strip unit.
std::vector<Unit> SplitUnits(const NcElemList& list)
{
    std::vector<Unit> units;
    std::size_t i = 0;
    while (i < list.size()) {
        Unit u;
        u.Begin = i;
        if (IsHeader(list[i].Art)) {
            u.Strip = true;
            ++i;
            while (i < list.size() && IsPiece(list[i].Art))
                ++i;
        } else {
            ++i;
        }
        u.End = i;
        units.push_back(u);
    }
    return units;
}

// ---------------------------------------------------------------------------
// Emission

struct Emitter {
    // The emitter writes entries for one level. Along the level it takes the from/to passed in,
    // and across it always uses CrossFrom..CrossTo, so every entry spans the whole rectangle of
    // the level.
    NcCutEnv& Env;
    NcAxis Axis;
    int32_t CrossFrom = 0; // rectangle across the level
    int32_t CrossTo = 0;
    int32_t LevelEnd = 0;  // far end of the level along its axis
    // Passed to AppendCut with each entry; ExpandLevel sets it to 1 for X levels and
    // ProcessSection to 0.
    uint8_t Direction = 0;

    TOSchnittliste& Add(int32_t kind, int32_t value, int32_t from, int32_t to, int32_t level)
    {
        AppendCut(Env.State, Direction, level, 0);
        // The new entry is addressed by LetzterIndex after AppendCut. The returned reference
        // points into Schnittliste, so each caller finishes with it before the next Add.
        TOSchnittliste& e = Env.State.Schnittliste[static_cast<std::size_t>(Env.State.LetzterIndex)];
        e.Art = kind;
        e.Wert = value;
        if (Axis == NcAxis::X) {
            e.X1 = from;
            e.Y1 = CrossFrom;
            e.X2 = to;
            e.Y2 = CrossTo;
        } else {
            e.X1 = CrossFrom;
            e.Y1 = from;
            e.X2 = CrossTo;
            e.Y2 = to;
        }
        // A waste cut stands for one cut; strips get their count when the
        // program merges equal neighbours.
        if (kind == 7)
            e.Anzahl = 1;
        return e;
    }
};

// In Schnittmodus 2 the element's Index tells whether it is a remnant (RemnantNumber maps an Index
// below -2 to its number). In every other mode the piece must pass the size and area test.
bool IsRemnantPiece(const NcCutEnv& env, const NcElem& e, int levelAxis)
{
    if (env.State.Schnittmodus == 2)
        return e.Index < -1;
    return IsUsableRemnant(e, env.Job, env.Turned, levelAxis);
}

// Emits the entries of one level list from its last element to its first.
// Level 0 subtracts the section's reference offset and gives unfinished
// strips level + 1; deeper levels keep the level passed in.
void EmitLevel(NcCutEnv& env, NcElemList& list, Emitter& em, int32_t level, bool levelZero, int32_t refOffset,
               int32_t crossSize, int levelAxis)
{
    // Each emitted length and position subtracts the kerf once, so the value is the measure left
    // after the saw has passed.
    const int32_t kerf = env.Job.Schnittbreite;
    const NcAxis a = em.Axis;
    // firstCut records that a cut at the far end of the level has already been written. n counts
    // the cut-worthy pieces of the strip being walked. partRef and partKind hold the last part
    // seen, because walking back to front meets a strip's pieces before its header.
    bool firstCut = false;
    bool cutInSection = false;
    int n = 0;
    int32_t partRef = -1;
    int32_t partKind = 0;

    // A remnant entry is finished at once and names no part. At level 0 its width is the whole
    // section across; deeper, it is the element's own size. Either way the kerf is taken off.
    auto remnantEntry = [&](const NcElem& e, bool atOrigin) {
        TOSchnittliste& r = em.Add(atOrigin ? 5 : 4, Ext(e, a) - kerf, Pos(e, a), Pos(e, a) + Ext(e, a), level);
        r.Fertig = 1;
        r.TeilRef = -1;
        if (levelZero) {
            r.RestBreite = crossSize - kerf;
            r.RestLange = Ext(e, a) - kerf;
        } else {
            r.RestBreite = e.Breite - kerf;
            r.RestLange = e.Lange - kerf;
        }
        // Example: a level-0 remnant of Ext 5040 in a section 20040 across with kerf 40 gets
        // RestLange 5000 and RestBreite 20000. Those two values select or create its number.
        r.RestNr = RemnantNumber(env.State, r.RestBreite, r.RestLange, env.Material, env.Turned, e.Index);
    };

    // Back to front, so the far end of the level is cut first and the element at index 0 gets the
    // origin kinds (5 and 8 rather than 4 and 7).
    for (std::size_t k = list.size(); k-- > 0;) {
        NcElem& e = list[k];
        const bool atOrigin = k == 0;
        const int32_t end = Pos(e, a) + Ext(e, a);
        switch (e.Art) {
        case 1: {
            if (!firstCut) {
                // The first strip met with no cut behind it: a kind-2 entry first separates
                // everything from the strip's end to LevelEnd, measured from refOffset.
                em.Add(2, end - kerf - refOffset, end, em.LevelEnd, level);
                cutInSection = true;
            }
            // At level 0, once a cut exists in the section, the strip entry goes one level deeper.
            // A finished strip is set back to level itself in Ebene just below.
            const int32_t stripLevel = levelZero && cutInSection ? level + 1 : level;
            TOSchnittliste& s = em.Add(atOrigin ? 5 : 4, Ext(e, a) - kerf, Pos(e, a), end, stripLevel);
            cutInSection = true;
            firstCut = true;
            // Fewer than two counted pieces means the strip cut alone yields its piece, so the
            // strip is finished and marked Done, and ExpandLevel and ProcessSection skip it.
            // Example: one part as wide as crossSize gives n = 1 and is finished; a narrower part
            // counts 2 and the strip is expanded.
            if (n < 2) {
                s.Fertig = 1;
                s.TeilRef = partRef;
                s.TeilArt = partKind;
                s.Ebene = level;
                e.Done = 1;
            }
            n = 0;
            // Each strip carries only its own piece: a strip holding only
            // waste has no part reference.
            partRef = -1;
            partKind = 0;
            break;
        }
        case 2:
        case 14:
            n += 1;
            // A part narrower than the level across leaves something beside it that still needs a
            // cut, so it counts twice.
            if (CExt(e, a) < crossSize)
                n += 1;
            partRef = e.Index;
            partKind = e.Art;
            break;
        case 3:
        case 4:
        case 9:
            // Waste of zero size needs no cut and is not counted.
            if (e.Lange > 0 && e.Breite > 0)
                n += 1;
            break;
        case 5:
            if (levelZero) {
                // A main cut exists only at level 0; its cut runs from its position to the level's
                // end and counts as the far-end cut for everything before it.
                em.Add(3, Pos(e, a) - kerf - refOffset, Pos(e, a), em.LevelEnd, level);
                firstCut = true;
                cutInSection = true;
            }
            break;
        case 7:
        case 12: {
            // At level 0 the end piece of a length strip is cut like an
            // offcut; deeper levels know only offcuts.
            if (e.Art == 7 && !levelZero)
                break;
            // With a cut already behind it, the piece gets its own strip entry (remnant, or kind
            // 7/8 waste). Otherwise a remnant is first separated with a kind-2 cut at its end. A
            // non-remnant is simply cut off at its start with a kind-1 entry.
            const bool remnant = IsRemnantPiece(env, e, levelAxis);
            if (firstCut) {
                if (remnant)
                    remnantEntry(e, atOrigin);
                else
                    em.Add(atOrigin ? 8 : 7, Ext(e, a) - kerf, Pos(e, a), end, level);
            } else if (remnant) {
                em.Add(2, end - kerf - refOffset, end, em.LevelEnd, level);
                remnantEntry(e, atOrigin);
            } else {
                em.Add(1, Pos(e, a) - kerf - refOffset, Pos(e, a), em.LevelEnd, level);
            }
            firstCut = true;
            cutInSection = true;
            e.Done = 1;
            n = 0;
            break;
        }
        default:
            break;
        }
    }
}

// Gathers the pieces that follow the strip header at index h.
NcElemList Gather(const NcElemList& list, std::size_t h, bool withinStrip)
{
    NcElemList out;
    const NcElem& s = list[h];
    for (std::size_t i = h + 1; i < list.size() && IsPiece(list[i].Art); ++i) {
        // Only with withinStrip (level 0): gathering stops at the first piece that reaches past
        // the header's far end in Y. Deeper levels take every following piece.
        if (withinStrip && list[i].Y + list[i].Lange > s.Y + s.Lange)
            break;
        out.push_back(list[i]);
    }
    return out;
}

// ParentUndivided: the level above found one strip as large as the strip
// it divided, so no cut of its direction separates the pieces.
void ExpandLevel(NcCutEnv& env, int depth, const NcElem& parent, int32_t length, int32_t width, int32_t level,
                 NcElemList& list, bool ParentUndivided = false);

// Levels start at 2 below a section and go up by one per recursion, so at most 63 nested levels
// are expanded.
constexpr int32_t MaxLevel = 64;

// The offcut-first flag: leftovers and trims go to the level's start instead of its end, and
// OrderStrips and TrimFinalOffcut read the same flag.
bool OffcutFirst(const NcCutEnv& env) { return env.Job.Reserved48 != 0; }

// Spreads a leftover over the stepped strips of a level when the job has a
// spreading width; every stepped strip becomes an ordinary strip. Returns
// the number of stepped strips there were.
int SpreadLeftover(NcElemList& list, NcAxis a, int32_t& leftover, const TOptiDat& job)
{
    int stepped = 0;
    for (const NcElem& e : list)
        if (e.Art == 13)
            ++stepped;
    const int32_t w = job.Blockung;
    if (w <= 0 || leftover <= 0) {
        for (NcElem& e : list)
            if (e.Art == 13)
                e.Art = 1;
        return stepped;
    }
    // added is the total growth of earlier stepped strips and moves every later element. pending
    // is the growth of the current strip; it joins added only at the next header or non-piece, so
    // the pieces inside the grown strip keep their places.
    int left = stepped;
    int32_t added = 0;   // moves the elements from the next strip on
    int32_t pending = 0; // growth of the current strip
    for (NcElem& e : list) {
        if (IsHeader(e.Art) || !IsPiece(e.Art)) {
            added += pending;
            pending = 0;
        }
        SetPos(e, a, Pos(e, a) + added);
        if (e.Art != 13)
            continue;
        // Each stepped strip offers an equal share of what is still left among the stepped strips
        // not yet seen. Example: leftover 900, two stepped strips, Blockung 200, BlockungMin 100:
        // the first gets d = 450 and grows 400 (leftover 500); the second gets d = 500 and grows
        // 400 (leftover 100).
        const int32_t d = left > 0 ? leftover / left : 0;
        --left;
        // A share below twice BlockungMin is not spread; the strip only turns ordinary. Growth is
        // capped at twice Blockung.
        if (d >= 2 * job.BlockungMin) {
            const int32_t grow = 2 * w < d ? 2 * w : d;
            SetExt(e, a, Ext(e, a) + grow);
            leftover -= grow;
            pending = grow;
        }
        e.Art = 1;
    }
    return stepped;
}

// The absorption of a leftover (or an offcut) of the given amount into the
// waste pieces at the far end of one strip, so that they become remnants.
// True when a strip took it.
bool AbsorbAmount(NcCutEnv& env, NcElemList& list, NcAxis a, int32_t amount, int32_t levelSize, int levelAxis)
{
    const TOptiDat& job = env.Job;
    // Only in Modus above 1 with RestZuStreifen set. An amount that already makes a usable remnant
    // on its own (its length and its area across the whole level, kerf taken off) is left as it is
    // and not absorbed.
    if (!(job.Modus > 1 && job.RestZuStreifen != 0) || amount <= 0)
        return false;
    const int64_t k = job.Schnittbreite;
    const int64_t m1 = env.Turned ? job.MinRestBreite : job.MinRestLange;
    const int64_t m2 = env.Turned ? job.MinRestLange : job.MinRestBreite;
    // Lengths multiplied and scaled by 1e-8 before comparing with MinRestFlache, in long double so
    // large boards do not overflow 32 bits.
    auto area = [](int64_t x, int64_t y) { return static_cast<long double>(x) * static_cast<long double>(y) * 1e-8L; };
    if (amount - k >= m1 && area(amount - k, levelSize - k) >= static_cast<long double>(job.MinRestFlache))
        return false;

    // Picks the strip whose far-end waste would gain the most remnant width across. Only waste
    // pieces that end exactly at the strip's far end and would pass the remnant test once widened
    // by the amount are summed. With equal sums the earlier strip wins, because the comparison is
    // strict.
    const std::vector<Unit> units = SplitUnits(list);
    int64_t best = 0;
    std::size_t chosen = units.size();
    for (std::size_t u = 0; u < units.size(); ++u) {
        if (!units[u].Strip)
            continue;
        const NcElem& h = list[units[u].Begin];
        const int32_t end = Pos(h, a) + Ext(h, a);
        int64_t sum = 0;
        for (std::size_t i = units[u].Begin + 1; i < units[u].End; ++i) {
            const NcElem& e = list[i];
            if (!IsWaste(e.Art) || Pos(e, a) + Ext(e, a) != end)
                continue;
            const int64_t wide = static_cast<int64_t>(Ext(e, a)) + amount - k;
            const int64_t len = static_cast<int64_t>(CExt(e, a)) - k;
            if (wide >= m1 && len >= m2 && area(wide, len) >= static_cast<long double>(job.MinRestFlache))
                sum += CExt(e, a);
        }
        if (sum > best) {
            best = sum;
            chosen = u;
        }
    }
    if (chosen == units.size())
        return false;

    NcElemList out;
    bool after = false;
    // Rebuilds the list in order. Every unit after the chosen strip moves along by the amount; the
    // chosen strip grows by it at its far end.
    for (std::size_t u = 0; u < units.size(); ++u) {
        for (std::size_t i = units[u].Begin; i < units[u].End; ++i) {
            NcElem e = list[i];
            if (after)
                SetPos(e, a, Pos(e, a) + amount);
            out.push_back(e);
        }
        if (u != chosen)
            continue;
        // The chosen unit's header is the first of the elements just copied. The reference is used
        // before any push_back below can move the vector.
        NcElem& h = out[out.size() - (units[u].End - units[u].Begin)];
        const int32_t end = Pos(h, a) + Ext(h, a);
        SetExt(h, a, Ext(h, a) + amount);
        // last is fixed before the loop, so the waste pieces appended behind parts are not
        // revisited. Being appended before any later unit, they stay inside the chosen strip.
        const std::size_t first = out.size() - (units[u].End - units[u].Begin) + 1;
        const std::size_t last = out.size();
        for (std::size_t i = first; i < last; ++i) {
            NcElem& e = out[i];
            if (Pos(e, a) + Ext(e, a) != end)
                continue;
            // A part at the far end gets a new waste piece of the amount behind it, already Done.
            // A waste piece there grows instead, and becomes kind 9 when it now passes the remnant
            // test.
            if (IsPart(e.Art)) {
                NcElem w;
                w.Art = 3;
                w.Index = -1;
                SetPos(w, a, end);
                SetExt(w, a, amount);
                SetCPos(w, a, CPos(e, a));
                SetCExt(w, a, CExt(e, a));
                w.Done = 1;
                out.push_back(w);
            } else if (IsWaste(e.Art)) {
                SetExt(e, a, Ext(e, a) + amount);
                if (IsUsableRemnant(e, job, env.Turned, levelAxis))
                    e.Art = 9;
            }
        }
        after = true;
    }
    list = std::move(out);
    return true;
}

// The offcut of a level offered to the absorption: the last element when
// `last`, else the first, if it is an offcut. It disappears when a strip
// takes it.
void AbsorbOffcut(NcCutEnv& env, NcElemList& list, NcAxis a, bool last, int32_t levelSize, int levelAxis)
{
    if (list.empty())
        return;
    // Works on a copy without the offcut. The list is replaced only when a strip takes the amount,
    // so on failure the offcut and all positions stay unchanged.
    const std::size_t idx = last ? list.size() - 1 : 0;
    if (list[idx].Art != 12)
        return;
    const NcElem off = list[idx];
    NcElemList rest = list;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(idx));
    if (!last) {
        // The strips move to the level's start before they grow.
        for (NcElem& e : rest)
            SetPos(e, a, Pos(e, a) - Ext(off, a));
    }
    if (AbsorbAmount(env, rest, a, Ext(off, a), levelSize, levelAxis))
        list = std::move(rest);
}

// Fuses runs of neighbouring strips with equal cut signatures into one
// stepped strip when that saves cuts.
void FuseIdenticalStrips(NcElemList& list, NcAxis a, const TOptiDat& job)
{
    const std::vector<Unit> units = SplitUnits(list);
    // Only strips whose first piece is waste with a positive cross extent take part. A run is a
    // sequence of such neighbouring strips whose cut positions (waste flags aside) all match the
    // first's.
    auto startsWithWaste = [&](const Unit& u) {
        return u.Strip && u.End > u.Begin + 1 && IsWaste(list[u.Begin + 1].Art) && CExt(list[u.Begin + 1], a) > 0;
    };
    auto wasteCuts = [](const std::vector<NcSigCut>& sig) {
        int n = 0;
        for (const NcSigCut& c : sig)
            n += c.Waste ? 1 : 0;
        return n;
    };
    auto copy = [&](NcElemList& to, const Unit& u) {
        to.insert(to.end(), list.begin() + static_cast<std::ptrdiff_t>(u.Begin),
                  list.begin() + static_cast<std::ptrdiff_t>(u.End));
    };

    NcElemList out;
    std::size_t k = 0;
    while (k < units.size()) {
        if (!startsWithWaste(units[k])) {
            copy(out, units[k]);
            ++k;
            continue;
        }
        std::vector<NcSigCut> sig, other;
        CutSignature(list, units[k].Begin, a, sig);
        // e counts the waste cuts of the strips as they stand, for comparison with the fused
        // strip's cost.
        int e = wasteCuts(sig);
        std::size_t m = k + 1;
        while (m < units.size() && startsWithWaste(units[m])) {
            CutSignature(list, units[m].Begin, a, other);
            if (!SameSignature(sig, other))
                break;
            e += wasteCuts(other);
            ++m;
        }
        // b is taken from the first strip of the run. Every strip of the run has the same
        // signature, and a run needs at least one part to be worth fusing.
        const int runLength = static_cast<int>(m - k);
        int b = 0;
        for (std::size_t i = units[k].Begin + 1; i < units[k].End; ++i)
            b += IsPart(list[i].Art) ? 1 : 0;

        NcElemList fused;
        if (runLength >= 2 && b >= 1) {
            fused.push_back(list[units[k].Begin]);
            fused[0].Art = 13;
            SetExt(fused[0], a, 0);
            for (std::size_t u = k; u < m; ++u) {
                const NcElem& h = list[units[u].Begin];
                SetExt(fused[0], a, Ext(fused[0], a) + Ext(h, a));
                for (std::size_t i = units[u].Begin + 1; i < units[u].End; ++i) {
                    const NcElem& p = list[i];
                    // Waste lying directly behind an earlier waste piece along the axis, with
                    // equal cross position and extent, is widened into one piece, so the repeated
                    // waste cuts of the run become one.
                    bool widened = false;
                    if (IsWaste(p.Art)) {
                        for (std::size_t j = 1; j < fused.size(); ++j) {
                            NcElem& q = fused[j];
                            if (IsWaste(q.Art) && CPos(q, a) == CPos(p, a) && CExt(q, a) == CExt(p, a) &&
                                Pos(q, a) + Ext(q, a) == Pos(p, a)) {
                                SetExt(q, a, Ext(q, a) + Ext(p, a));
                                widened = true;
                                break;
                            }
                        }
                    }
                    if (!widened)
                        fused.push_back(p);
                }
            }
            std::vector<NcSigCut> fusedSig;
            CutSignature(fused, 0, a, fusedSig);
            const int d = wasteCuts(fusedSig);
            // Example: a run of 3 strips with b = 2, one waste cut each (e = 3), and one waste cut
            // left after fusing (d = 1). With Blockung 0 the cost is 1 + 1 + 3 * 2 = 8 against 3 +
            // 3 * 3 - 2 = 10, so the run is fused. With Blockung set the cost is 1 + 1 + 2 * 5 =
            // 12, so the strips stay separate.
            const int cost = job.Blockung < 1 ? d + 1 + runLength * b : d + 1 + b * (runLength + 2);
            if (!(cost < e + runLength * (b + 1) - b))
                fused.clear();
        }
        if (fused.empty()) {
            for (std::size_t u = k; u < m; ++u)
                copy(out, units[u]);
        } else {
            out.insert(out.end(), fused.begin(), fused.end());
        }
        k = m;
    }
    list = std::move(out);
}

void ExpandLevel(NcCutEnv& env, int depth, const NcElem& parent, int32_t length, int32_t width, int32_t level,
                 NcElemList& list, bool ParentUndivided)
{
    // Depth 1 and 3 divide along X, depth 2 along Y; the recursion steps 1 to 2 to 3 to 2, so the
    // axes alternate.
    const NcAxis a = depth == 2 ? NcAxis::Y : NcAxis::X;
    // S spans the level across and T runs along it. LevelEnd, the leftover and the offcuts all
    // derive from T.
    const int32_t S = a == NcAxis::X ? length : width; // across the level
    const int32_t T = a == NcAxis::X ? width : length; // along the level
    const int32_t origin = Pos(parent, a);
    const int32_t cross = CPos(parent, a);
    // The preparing steps run only in Schnittmodus 0; in other modes the plan's own strip order is
    // kept.
    const bool prepare = env.State.Schnittmodus == 0;
    const int levelAxis = a == NcAxis::X ? 1 : 0;

    // The order matters: RegroupStrips rebuilds the headers, CloseGaps packs them, and
    // MergeWasteAreas relies on headers that already span their pieces.
    RegroupStrips(env, list, a, S);
    CloseGaps(list, a);
    MergeWasteAreas(list, a);
    if (prepare) {
        GroupIdenticalStrips(list, a);
        FuseIdenticalStrips(list, a, env.Job);
        if (depth != 1)
            OrderStrips(list, a, env);
    }

    int32_t taken = 0;
    int headers = 0;
    for (const NcElem& e : list)
        if (IsHeader(e.Art)) {
            taken += Ext(e, a);
            ++headers;
        }
    // One strip as large as the strip being divided: no cut of this
    // direction separates the pieces. When the level above found the same,
    // the pieces interlock (a pinwheel, or overlapping pieces in a damaged
    // plan) and no guillotine cut ever separates them: every further level
    // would only repeat the strip's own cuts.
    const bool undivided = headers == 1 && taken == T;
    if (undivided && ParentUndivided)
        return;
    // The board's edge trims lie at the ends of the first cuts inside a
    // level-0 strip; deeper levels are inside the board and have none.
    const int32_t trim1 = depth == 1 ? env.State.Rand1 : 0;
    const int32_t trim2 = depth == 1 ? env.State.Rand2 : 0;
    // Example: T 10000, strips taking 9000, trims 50 and 50 leave a leftover of 900. It is spread
    // first, then absorbed, and whatever remains becomes an offcut below.
    int32_t leftover = T - taken - trim1 - trim2;
    SpreadLeftover(list, a, leftover, env.Job);
    if (prepare && depth == 1) {
        // Only the first level inside a section offers its leftover to the strips. The strips are
        // ordered again afterwards, because the absorption changed their sizes.
        if (leftover > 0 && AbsorbAmount(env, list, a, leftover, S, levelAxis))
            leftover = 0;
        OrderStrips(list, a, env);
    }

    // Offcuts span the whole level across and carry Index -1, so no part is referred to.
    auto offcut = [&](int32_t at, int32_t size) {
        NcElem o;
        o.Art = 12;
        o.Index = -1;
        SetPos(o, a, at);
        SetExt(o, a, size);
        SetCPos(o, a, cross);
        SetCExt(o, a, S);
        return o;
    };
    auto moveAll = [&](int32_t by) {
        for (NcElem& e : list)
            SetPos(e, a, Pos(e, a) + by);
    };
    // The first trim is placed at the first element's position and everything moves behind it; the
    // second trim goes behind the furthest element.
    if (trim1 > 0) {
        const int32_t at = list.empty() ? origin : Pos(list.front(), a);
        moveAll(trim1);
        list.insert(list.begin(), offcut(at, trim1));
    }
    auto endOf = [&]() {
        int32_t end = origin;
        for (const NcElem& e : list)
            end = std::max(end, Pos(e, a) + Ext(e, a));
        return end;
    };
    if (trim2 > 0)
        list.push_back(offcut(endOf(), trim2));
    // With offcut-first the leftover joins an offcut already at the front, or becomes one there;
    // otherwise it joins the last offcut or is appended. Example: with trim2 50 at the end and a
    // leftover of 900, the end offcut grows to 950.
    if (leftover > 0) {
        if (OffcutFirst(env)) {
            if (!list.empty() && list.front().Art == 12) {
                const int32_t at = Pos(list.front(), a);
                moveAll(leftover);
                SetPos(list.front(), a, at);
                SetExt(list.front(), a, Ext(list.front(), a) + leftover);
            } else {
                const int32_t at = list.empty() ? origin : Pos(list.front(), a);
                moveAll(leftover);
                list.insert(list.begin(), offcut(at, leftover));
            }
        } else if (!list.empty() && list.back().Art == 12) {
            SetExt(list.back(), a, Ext(list.back(), a) + leftover);
        } else {
            list.push_back(offcut(endOf(), leftover));
        }
        leftover = 0;
    }
    // The offcut just formed, at the start (offcut-first) or at the end, may still be absorbed
    // into a strip.
    if (prepare && depth == 1)
        AbsorbOffcut(env, list, a, !OffcutFirst(env), S, levelAxis);

    // LevelEnd is the origin plus T, so the level's far-end cuts reach the edge of the parent
    // strip.
    Emitter em{env, a, cross, cross + S, origin + T, static_cast<uint8_t>(a == NcAxis::X ? 1 : 0)};
    EmitLevel(env, list, em, level, false, 0, S, levelAxis);

    // A layout that no guillotine cut separates (overlapping pieces in a
    // damaged plan) would recurse for ever; real plans need few levels.
    if (level >= MaxLevel)
        return;
    // Recursion covers each ordinary strip not finished by EmitLevel. Stepped strips were all made
    // ordinary by SpreadLeftover. undivided is passed down so that two undivided levels in a row
    // stop.
    const int next = depth == 1 ? 2 : depth == 2 ? 3 : 2;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].Art != 1 || list[i].Done)
            continue;
        NcElemList sub = Gather(list, i, false);
        list[i].Done = 1;
        if (!sub.empty())
            ExpandLevel(env, next, list[i], list[i].Lange, list[i].Breite, level + 1, sub, undivided);
    }
}

// With the offcut-first flag, a final offcut longer than the board's edge
// trim keeps only the trim; the rest becomes an offcut at the section's
// start and everything else moves behind it.
void TrimFinalOffcut(NcCutEnv& env, NcElemList& list, const TOptiPlatte& board)
{
    if (!OffcutFirst(env) || list.empty() || list.back().Art != 12)
        return;
    // The trim kept at the end is RandL2 for a turned board, else RandB1. Example: a final offcut
    // of Lange 800 with trim 100 keeps 100, and a 700 offcut goes to the front, with every element
    // moved by 700.
    const int32_t trim = env.Turned ? board.RandL2 : board.RandB1;
    NcElem& last = list.back();
    if (last.Lange <= trim)
        return;
    const int32_t rest = last.Lange - trim;
    last.Lange = trim;
    const int32_t at = list.front().Y;
    for (NcElem& e : list)
        e.Y += rest;
    NcElem front = last;
    front.Y = at;
    front.Lange = rest;
    list.insert(list.begin(), front);
}

// The level-0 offcut offered to the absorption: the section's last
// element when the order's Restlage is 0, else its first. A last offcut
// behind a main cut stays when it and the distance from the main cut to
// the last strip exceed a machine width limit.
void AbsorbLevel0Offcut(NcCutEnv& env, NcElemList& list, int32_t across)
{
    if (list.empty())
        return;
    const bool last = env.Order.Param.Restlage == 0;
    if (last && list.back().Art == 12) {
        const NcElem& off = list.back();
        // Looks back from the final offcut to the nearest main cut. A strip header met first ends
        // the search, and the offcut is then offered without the width check.
        for (std::size_t i = list.size() - 1; i-- > 0;) {
            if (list[i].Art == 1)
                break;
            if (list[i].Art != 5)
                continue;
            // The end of the nearest strip before the main cut; with no strip before it, the main
            // cut's own position, so the distance is 0.
            int32_t stripEnd = list[i].Y;
            for (std::size_t j = i; j-- > 0;)
                if (list[j].Art == 1) {
                    stripEnd = list[j].Y + list[j].Lange;
                    break;
                }
            const int64_t reach = static_cast<int64_t>(off.Lange) + (list[i].Y - stripEnd);
            // The offcut stays when this reach exceeds either MaxMass1 or MaxMass2.
            if (reach > env.Job.MaxMass1 || reach > env.Job.MaxMass2)
                return;
            break;
        }
    }
    AbsorbOffcut(env, list, NcAxis::Y, last, across, 0);
}

void ProcessSection(NcCutEnv& env, NcElemList& list, int32_t along, int32_t across, const TOptiPlatte& board)
{
    if (list.empty())
        return;
    // TrimFinalOffcut comes first, so the offcut-first split is in place before strips are ordered
    // and offcuts absorbed.
    TrimFinalOffcut(env, list, board);
    if (env.State.Schnittmodus == 0) {
        OrderStrips(list, NcAxis::Y, env);
        if (env.Job.Besaumung == 0)
            AbsorbLevel0Offcut(env, list, across);
    }

    Emitter em{env, NcAxis::Y, 0, across, along, 0};
    // The first element's Y is the reference, so level-0 values are measured from the section's
    // start and not from the board's edge.
    EmitLevel(env, list, em, 0, true, list.front().Y, across, 0);

    auto expand = [&](std::size_t i) {
        NcElem& s = list[i];
        if (s.Done || s.Art != 1)
            return;
        NcElemList sub = Gather(list, i, true);
        s.Done = 1;
        if (!sub.empty()) {
            NcElem parent = s;
            parent.X = 0;
            // Each strip is divided across the whole section width, starting at level 2 at X 0.
            // Level 0 holds the section and level 1 the strips emitted above it.
            ExpandLevel(env, 1, parent, s.Lange, across, 2, sub);
        }
    };
    // The Done check in expand makes the traversal order matter only for the order of the emitted
    // entries.
    if (env.Settings.ErsterStreifenzuerst) {
        for (std::size_t i = list.size(); i-- > 0;)
            expand(i);
    } else {
        for (std::size_t i = 0; i < list.size(); ++i)
            expand(i);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Level preparation

int RegroupStrips(NcCutEnv& Env, NcElemList& List, NcAxis a, int32_t CrossSize)
{
    // Old headers are dropped; the strips are rebuilt from the pieces alone.
    NcElemList items;
    for (const NcElem& e : List)
        if (!IsHeader(e.Art))
            items.push_back(e);

    NcElemList out;
    int strips = 0;
    for (;;) {
        // Sorted along the axis, then across, so a strip opens with its leftmost piece and a piece
        // starting at or after the strip's end opens the next one.
        ExchangeSort(items, [&](const NcElem& l, const NcElem& r) {
            return Pos(l, a) < Pos(r, a) || (Pos(l, a) == Pos(r, a) && CPos(l, a) < CPos(r, a));
        });
        out.clear();
        strips = 0;
        bool restart = false;
        std::size_t header = 0;
        bool open = false;
        int32_t start = 0, end = 0;
        bool startSet = false, hasPart = false;

        // Closing a strip with no part removes its header and its pieces. Any kind-9 waste among
        // them lowers Env.State.MinWert to its extent. Only strips with a part are counted.
        auto close = [&]() {
            if (!open)
                return;
            if (!hasPart) {
                // A strip without a part is no strip: its waste joins the
                // level's leftover.
                for (std::size_t i = header + 1; i < out.size(); ++i)
                    if (out[i].Art == 9)
                        Env.State.MinWert = std::min(Env.State.MinWert, Ext(out[i], a));
                out.resize(header);
            } else {
                ++strips;
            }
            open = false;
        };

        for (std::size_t i = 0; i < items.size(); ++i) {
            NcElem m = items[i];
            const int32_t mStart = Pos(m, a);
            const int32_t mEnd = mStart + Ext(m, a);
            // The header takes the opening piece's position and extent along the axis and spans
            // the whole level across.
            if (!open || mStart >= end) {
                close();
                NcElem h;
                h.Art = 1;
                h.Index = -1;
                SetPos(h, a, mStart);
                SetExt(h, a, Ext(m, a));
                SetCPos(h, a, CPos(m, a));
                SetCExt(h, a, CrossSize);
                header = out.size();
                out.push_back(h);
                open = true;
                start = mStart;
                end = mEnd;
                startSet = IsPart(m.Art);
                hasPart = false;
            } else if (mEnd > end) {
                // A piece reaching past the strip's end, starting with the strip: the strip simply
                // grows. A part starting later: it grows and becomes stepped.
                if (mStart == start) {
                    end = mEnd;
                } else if (IsPart(m.Art)) {
                    end = mEnd;
                    out[header].Art = 13;
                } else if (m.Art == 3 || m.Art == 4) {
                    NcElem rest = m;
                    SetExt(items[i], a, end - mStart);
                    SetPos(rest, a, end);
                    SetExt(rest, a, mEnd - end);
                    items.insert(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
                    restart = true;
                    break;
                } else {
                    end = mEnd;
                }
            } else if (mEnd == end && IsPart(m.Art)) {
                if (mStart == start) {
                    out[header].Art = 1;
                    startSet = true;
                } else if (!startSet) {
                    out[header].Art = 13;
                }
            }
            out.push_back(m);
            hasPart = hasPart || IsPart(m.Art);
            // The header's extent follows the strip's end after each piece.
            SetExt(out[header], a, end - start);
        }
        if (restart)
            continue;
        close();
        break;
    }
    List = std::move(out);
    return strips;
}

void CloseGaps(NcElemList& List, NcAxis a)
{
    if (List.empty())
        return;
    // Each header is moved to where the previous strip ended, starting at the first element's
    // position, and its pieces move by the same offset. Example: headers at 0 (extent 300) and 500
    // (extent 200): the second moves by -200 to 300.
    int32_t run = Pos(List.front(), a);
    int32_t offset = 0;
    for (NcElem& e : List) {
        if (IsHeader(e.Art)) {
            offset = run - Pos(e, a);
            run = Pos(e, a) + offset + Ext(e, a);
        }
        SetPos(e, a, Pos(e, a) + offset);
    }
}

void MergeWasteAreas(NcElemList& List, NcAxis a)
{
    NcElemList out;
    for (const Unit& u : SplitUnits(List)) {
        if (!u.Strip) {
            out.insert(out.end(), List.begin() + static_cast<std::ptrdiff_t>(u.Begin),
                       List.begin() + static_cast<std::ptrdiff_t>(u.End));
            continue;
        }
        const NcElem& h = List[u.Begin];
        // Waste areas are waste pieces that span the strip's whole extent along the axis; they are
        // fused across into one piece.
        std::vector<std::size_t> areas;
        for (std::size_t i = u.Begin + 1; i < u.End; ++i)
            if (IsWaste(List[i].Art) && Pos(List[i], a) == Pos(h, a) && Ext(List[i], a) == Ext(h, a))
                areas.push_back(i);
        if (areas.empty()) {
            out.insert(out.end(), List.begin() + static_cast<std::ptrdiff_t>(u.Begin),
                       List.begin() + static_cast<std::ptrdiff_t>(u.End));
            continue;
        }
        int32_t total = 0;
        bool nine = false;
        for (std::size_t i : areas) {
            total += CExt(List[i], a);
            nine = nine || List[i].Art == 9;
        }
        out.push_back(h);
        for (std::size_t i = u.Begin + 1; i < u.End; ++i) {
            const bool isArea = std::find(areas.begin(), areas.end(), i) != areas.end();
            if (isArea && i != areas.front())
                continue;
            NcElem e = List[i];
            if (i == areas.front()) {
                // The fused area lies at the far end of its strip; the
                // pieces behind the areas move back by their lengths.
                e.Art = nine ? 9 : 4;
                SetCExt(e, a, total);
                // Example: a strip from 0 to 1000 across, with an area at 200 of size 100 and a
                // part at 300 of size 700: the part moves back to 200 and the area becomes 900 to
                // 1000.
                SetCPos(e, a, CPos(h, a) + CExt(h, a) - total);
            } else {
                // Each other piece moves back by the sizes of all areas at or before its cross
                // position.
                int32_t back = 0;
                for (std::size_t ai : areas)
                    if (CPos(e, a) >= CPos(List[ai], a))
                        back += CExt(List[ai], a);
                SetCPos(e, a, CPos(e, a) - back);
            }
            out.push_back(e);
        }
    }
    List = std::move(out);
}

int CutSignature(const NcElemList& List, std::size_t Header, NcAxis a, std::vector<NcSigCut>& Sig)
{
    Sig.clear();
    const NcElem& h = List[Header];
    // The strip's pieces are those that follow its header up to the next non-piece.
    std::size_t endIdx = Header + 1;
    while (endIdx < List.size() && IsPiece(List[endIdx].Art))
        ++endIdx;
    auto crosses = [&](const NcElem& o, int32_t c) { return CPos(o, a) < c && c < CPos(o, a) + CExt(o, a); };

    int parts = 0;
    std::vector<NcSigCut> cuts;
    for (std::size_t i = Header + 1; i < endIdx; ++i) {
        const NcElem& m = List[i];
        // Only pieces that start at the strip's start add cuts: a cross cut at their start and one
        // at their end.
        if (Pos(m, a) != Pos(h, a))
            continue;
        bool taken = false;
        const int32_t s = CPos(m, a);
        bool blocked = false, waste = IsWaste(m.Art);
        for (std::size_t j = Header + 1; j < endIdx; ++j) {
            if (j == i)
                continue;
            const NcElem& o = List[j];
            // The start cut is blocked when a part straddles it. It is marked waste when the piece
            // is waste, or when a waste piece straddles it or starts at that position.
            if (crosses(o, s)) {
                if (IsWaste(o.Art))
                    waste = true;
                else
                    blocked = true;
            } else if (IsWaste(o.Art) && CPos(o, a) == s) {
                waste = true;
            }
        }
        if (!blocked) {
            cuts.push_back({s, static_cast<uint8_t>(waste ? 1 : 0)});
            taken = true;
        }
        // The end cut is blocked only by a straddling part and never carries the waste mark.
        const int32_t e = s + CExt(m, a);
        blocked = false;
        for (std::size_t j = Header + 1; j < endIdx; ++j)
            if (j != i && IsPart(List[j].Art) && crosses(List[j], e))
                blocked = true;
        if (!blocked) {
            cuts.push_back({e, 0});
            taken = true;
        }
        // The return value counts parts that give at least one cut.
        if (taken && IsPart(m.Art))
            ++parts;
    }
    // Equal positions are merged with their waste marks combined, so the order the unstable sort
    // leaves among them does not matter.
    ExchangeSort(cuts, [](const NcSigCut& l, const NcSigCut& r) { return l.Pos < r.Pos; });
    for (const NcSigCut& c : cuts) {
        if (!Sig.empty() && Sig.back().Pos == c.Pos)
            Sig.back().Waste = static_cast<uint8_t>(Sig.back().Waste | c.Waste);
        else
            Sig.push_back(c);
    }
    return parts;
}

bool SameSignature(const std::vector<NcSigCut>& A, const std::vector<NcSigCut>& B)
{
    // Only positions compare; two strips that differ in which cuts cross waste still count as
    // equal.
    if (A.size() != B.size())
        return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (A[i].Pos != B[i].Pos)
            return false;
    return true;
}

void GroupIdenticalStrips(NcElemList& List, NcAxis a)
{
    const std::vector<Unit> units = SplitUnits(List);
    // Strips keep the order of their first occurrence, and each strip with the same signature
    // follows directly behind the first strip that has it. Non-strip elements keep their order.
    // CloseGaps then packs the moved strips.
    std::vector<char> used(units.size(), 0);
    NcElemList out;
    auto copy = [&](const Unit& u) {
        out.insert(out.end(), List.begin() + static_cast<std::ptrdiff_t>(u.Begin),
                   List.begin() + static_cast<std::ptrdiff_t>(u.End));
    };
    for (std::size_t k = 0; k < units.size(); ++k) {
        if (used[k])
            continue;
        copy(units[k]);
        if (!units[k].Strip)
            continue;
        std::vector<NcSigCut> sig, other;
        CutSignature(List, units[k].Begin, a, sig);
        for (std::size_t m = k + 1; m < units.size(); ++m) {
            if (used[m] || !units[m].Strip)
                continue;
            CutSignature(List, units[m].Begin, a, other);
            if (SameSignature(sig, other)) {
                copy(units[m]);
                used[m] = 1;
            }
        }
    }
    CloseGaps(out, a);
    List = std::move(out);
}

void OrderStrips(NcElemList& List, NcAxis a, const NcCutEnv& Env)
{
    std::vector<Unit> units = SplitUnits(List);
    struct Row {
        int32_t Size;
        std::size_t Unit;
        int Pieces;
    };
    std::vector<Row> table;
    for (std::size_t k = 0; k < units.size(); ++k)
        if (units[k].Strip)
            table.push_back({Ext(List[units[k].Begin], a), k, static_cast<int>(units[k].End - units[k].Begin - 1)});
    if (table.size() < 2)
        return;

    // Largest strips first. The pass below reorders rows of equal size among themselves (two equal
    // rows A, B become B, A), except when first is set without offcut-first. When neither flag is
    // set, row 0 is left out.
    ExchangeSort(table, [](const Row& l, const Row& r) { return l.Size > r.Size; });
    const bool first = Env.Settings.ErsterStreifenzuerst;
    const bool offcutFirst = Env.Job.Reserved48 != 0;
    if (!(first && !offcutFirst)) {
        const std::size_t from = !first && !offcutFirst ? 1 : 0;
        for (std::size_t i = from; i < table.size(); ++i)
            for (std::size_t j = i + 1; j < table.size(); ++j)
                if (table[j].Size == table[i].Size)
                    std::swap(table[i], table[j]);
    }

    std::vector<std::size_t> order; // indexes into table
    std::vector<char> taken(table.size(), 0);
    // With first: every strip with more than one piece, largest first, then the rest from the
    // smallest up.
    if (first) {
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].Pieces > 1) {
                order.push_back(i);
                taken[i] = 1;
            }
    } else {
        // Otherwise: the largest strip with more than one piece, then the other such strips from
        // the smallest up, then the single-piece strips from the smallest up.
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].Pieces > 1) {
                order.push_back(i);
                taken[i] = 1;
                break;
            }
        for (std::size_t i = table.size(); i-- > 0;)
            if (!taken[i] && table[i].Pieces > 1) {
                order.push_back(i);
                taken[i] = 1;
            }
    }
    for (std::size_t i = table.size(); i-- > 0;)
        if (!taken[i]) {
            order.push_back(i);
            taken[i] = 1;
        }

    // Strips take the strip slots in the new order; elements of no strip
    // keep their slots. Positions run on from the first element's.
    NcElemList out;
    std::size_t next = 0;
    int32_t run = Pos(List.front(), a);
    for (const Unit& slot : units) {
        // Strip slots take strips in the new order; a non-strip element stays in its slot and
        // keeps its position.
        const Unit& u = slot.Strip ? units[table[order[next++]].Unit] : slot;
        NcElemList part(List.begin() + static_cast<std::ptrdiff_t>(u.Begin),
                        List.begin() + static_cast<std::ptrdiff_t>(u.End));
        if (u.Strip) {
            const int32_t by = run - Pos(part.front(), a);
            for (NcElem& e : part)
                SetPos(e, a, Pos(e, a) + by);
            run += Ext(part.front(), a);
        } else {
            // After a non-strip element the next strip starts at that element's end.
            run = Pos(part.front(), a) + Ext(part.front(), a);
        }
        out.insert(out.end(), part.begin(), part.end());
    }
    List = std::move(out);
}

// ---------------------------------------------------------------------------
// Remnants

bool IsUsableRemnant(const NcElem& Piece, const TOptiDat& Job, bool Turned, int LevelAxis)
{
    const int64_t k = Job.Schnittbreite;
    const int64_t lp = static_cast<int64_t>(Piece.Lange) - k;
    const int64_t wp = static_cast<int64_t>(Piece.Breite) - k;
    // When the board's turn matches the level axis, the piece's length is checked against
    // MinRestBreite and its width against MinRestLange; otherwise the other way round. Both sizes
    // have the kerf taken off.
    const bool sameAxis = (Turned ? 1 : 0) == LevelAxis;
    const bool sizes = sameAxis ? (lp >= Job.MinRestBreite && wp >= Job.MinRestLange)
                                : (wp >= Job.MinRestBreite && lp >= Job.MinRestLange);
    if (!sizes)
        return false;
    // Computed in long double so that boards of any 32-bit size multiply without overflow.
    const long double area = static_cast<long double>(lp) * 1e-8L * static_cast<long double>(wp);
    return area >= static_cast<long double>(Job.MinRestFlache);
}

int32_t RemnantNumber(TONCGlobal& NcState, int32_t Width, int32_t Length, const TMatDat& Material, bool Turned,
                      int32_t ElementIndex)
{
    // Turned boards swap the two sizes so that a and b compare with the material's remnant width
    // and length.
    int32_t a = Width, b = Length;
    if (Turned)
        std::swap(a, b);
    // In Schnittmodus 2 the number is carried in the element's Index: Index -7 gives remnant 5.
    if (NcState.Schnittmodus == 2 && ElementIndex < -2)
        return -ElementIndex - 2;
    // The material's remnant sizes are multiplied by 10 before comparing. An existing remnant of
    // the same size keeps its number, and so does a remnant numbered earlier in this run.
    for (const TRest& r : Material.Reste)
        if (r.Lange.toInt() * 10 == b && r.Breite.toInt() * 10 == a)
            return r.Nr;
    for (const TNeuRestNr& r : NcState.NeueReste)
        if (r.Breite == a && r.Lange == b)
            return r.Nr;
    // Otherwise the first number from NachsteRestNr on that neither the material nor this run
    // uses. Example: NachsteRestNr 4 with 4 and 5 taken gives 6, and the next search starts at 7.
    int32_t nr = NcState.NachsteRestNr;
    bool again = true;
    while (again) {
        // Above 99998 the number is returned without being recorded or advancing NachsteRestNr, so
        // later calls get the same number.
        if (nr > 99998)
            return nr;
        again = false;
        for (const TRest& r : Material.Reste)
            if (r.Nr == nr)
                again = true;
        for (const TNeuRestNr& r : NcState.NeueReste)
            if (r.Nr == nr)
                again = true;
        if (again)
            ++nr;
    }
    NcState.NachsteRestNr = nr;
    NcState.NeueReste.push_back({nr, a, b});
    if (NcState.NachsteRestNr < 99999)
        ++NcState.NachsteRestNr;
    return nr;
}

// ---------------------------------------------------------------------------
// Entry point

void BuildCutList(TONCGlobal& NcState, const TOptiPlatte& BoardEntry, const TGrafikElement* Plan, int32_t Count,
                  const TMatDat& Material, const TOrdDat& Order, const TOptiDat& Job, const NcSettings& Settings)
{
    NcCutEnv env{NcState, Job, Material, Order, Settings, false};
    const int32_t kerf = Job.Schnittbreite;
    // The list holds at least 100 entries; LetzterIndex -1 makes the next AppendCut start at its
    // beginning.
    if (NcState.Schnittliste.size() < 100)
        NcState.Schnittliste.resize(100);
    NcState.LetzterIndex = -1;
    if (Count < 1)
        return;

    const TGrafikElement& head = Plan[0];
    env.Turned = head.Gedreht != 0;
    // across and along include one kerf, so that the kerf each entry subtracts comes out even at
    // the board's edge. The trims come from the side the turn puts at level 0.
    int32_t across, along;
    if (env.Turned) {
        across = BoardEntry.Breite + kerf;
        along = BoardEntry.Lange + kerf;
        NcState.Rand1 = BoardEntry.RandB1;
        NcState.Rand2 = BoardEntry.RandB2;
    } else {
        across = BoardEntry.Lange + kerf;
        along = BoardEntry.Breite + kerf;
        NcState.Rand1 = BoardEntry.RandL1;
        NcState.Rand2 = BoardEntry.RandL2;
    }

    NcElemList work;
    work.reserve(100);
    // Element 0 is the plan's head and only supplies the turn.
    for (int32_t i = 1; i < Count; ++i) {
        const TGrafikElement& g = Plan[i];
        NcElem e{g.Art, g.Index, g.Lange, g.Breite, g.X, g.Y, 0};
        if (g.Art != 5) {
            work.push_back(e);
            continue;
        }
        // A main cut closes a section; what lies beyond it starts the next
        // section as an offcut.
        NcElem sep{5, -1, along - g.Y, across, 0, g.Y, 0};
        work.push_back(sep);
        ProcessSection(env, work, along, across, BoardEntry);
        work.clear();
        // A main cut with a length of its own starts the next section as an offcut at the same
        // place.
        if (g.Lange > 0) {
            NcElem off = e;
            off.Art = 12;
            work.push_back(off);
        }
    }
    // The section after the last main cut; an empty list returns at once in ProcessSection.
    ProcessSection(env, work, along, across, BoardEntry);
}

} // namespace velto
