/*
 * Turns a block of placed parts into a nested guillotine cut list. BlockCutList converts the block
 * to a flat list in tenths whose element 0 is the bounding rectangle, and TurnedCutList turns such
 * a list a quarter turn. TraverseCutTree starts a row pass over the outer rectangle. Each pass
 * groups the members into strips with Group, appends two cuts per strip to the NC state's cut list
 * from the far strip back to the origin, and then recurses with the other axis into each strip it
 * did not finish. A strip element's Gedreht flag marks it as finished or divided, and cut length,
 * cut count and pass count build up through references during the recursion.
 */
#include "nc/CutTree.h"

#include <algorithm>
#include <utility>

#include "nc/NcSyntax.h"

namespace velto {

// The header and every part take Breite from the block's Lange and Lange from its Breite, so x
// runs along the block's length; a turned part swaps the two back. Kerf is added to each size
// before the conversion to tenths, and positions are converted without it.
CutTreeList BlockCutList(const TBlock& Block, Currency Kerf, bool NcPartNumbers)
{
    CutTreeList list;
    TGrafikElement e0{};
    e0.Art = ART_STREIFEN;
    e0.Index = -1;
    e0.Breite = JobTenths(Block.Lange + Kerf);
    e0.Lange = JobTenths(Block.Breite + Kerf);
    list.push_back(e0);
    for (const TBlockTeil& t : Block.Teile) {
        TGrafikElement m{};
        m.Art = ART_TEIL;
        m.Index = NcPartNumbers ? t.NCTeilNr : t.TeilNr;
        m.Breite = JobTenths(t.Lange + Kerf);
        m.Lange = JobTenths(t.Breite + Kerf);
        if (t.Gedreht)
            std::swap(m.Breite, m.Lange);
        m.X = JobTenths(t.PosX);
        m.Y = JobTenths(t.PosY);
        list.push_back(m);
    }
    return list;
}

// Only the rectangle is read from the original header; members are mapped from the unturned list.
// Example with header Breite 100, Lange 50 and a member at X 10, Y 5, Breite 20, Lange 10:
// FarYToOrigin gives X 50-15=35, Y 10; otherwise X 5, Y 100-30=70.
CutTreeList TurnedCutList(const CutTreeList& List, bool FarYToOrigin)
{
    CutTreeList turned = List;
    if (turned.empty())
        return turned;
    std::swap(turned[0].Breite, turned[0].Lange);
    for (std::size_t i = 1; i < List.size(); ++i) {
        const TGrafikElement& m = List[i];
        TGrafikElement& n = turned[i];
        n.Breite = m.Lange;
        n.Lange = m.Breite;
        if (FarYToOrigin) {
            n.X = List[0].Lange - (m.Y + m.Lange);
            n.Y = m.X;
        } else {
            n.X = m.Y;
            n.Y = List[0].Breite - (m.X + m.Breite);
        }
    }
    return turned;
}

namespace {

// The two axes of a pass. A row pass cuts at constant y: its strips are
// bands along y (position y, extent length) that span the rectangle across
// x. A column pass is the same with the axes exchanged.
struct Axis {
    bool rows;
    int32_t pos(const TGrafikElement& e) const { return rows ? e.Y : e.X; }
    int32_t ext(const TGrafikElement& e) const { return rows ? e.Lange : e.Breite; }
    int32_t cross(const TGrafikElement& e) const { return rows ? e.X : e.Y; }
    int32_t crossExt(const TGrafikElement& e) const { return rows ? e.Breite : e.Lange; }
    // Sets a rectangle given along and across this axis.
    void rect(TOSchnittliste& c, int32_t cross1, int32_t along1, int32_t cross2, int32_t along2) const
    {
        if (rows) {
            c.X1 = cross1;
            c.Y1 = along1;
            c.X2 = cross2;
            c.Y2 = along2;
        } else {
            c.X1 = along1;
            c.Y1 = cross1;
            c.X2 = along2;
            c.Y2 = cross2;
        }
    }
};

bool IsStrip(const TGrafikElement& e)
{
    return e.Art == ART_STREIFEN;
}

bool IsArea(const TGrafikElement& e)
{
    return e.Art == ART_REST_X || e.Art == ART_REST_Y || e.Art == ART_NUTZREST;
}

// List[0] holds exactly one part, at its origin and of its size.
bool FilledByOnePart(const CutTreeList& List)
{
    const TGrafikElement& r = List[0];
    const TGrafikElement* part = nullptr;
    // Strip elements are skipped; a second non-strip member or any non-part member makes the
    // answer false, and so does a list with no part.
    for (std::size_t i = 1; i < List.size(); ++i) {
        if (IsStrip(List[i]))
            continue;
        if (part || List[i].Art != ART_TEIL)
            return false;
        part = &List[i];
    }
    return part && part->X == r.X && part->Y == r.Y && part->Breite == r.Breite && part->Lange == r.Lange;
}

// Sorts the members, then rebuilds the list as header, strip, its members, strip, and so on. A
// strip spans the rectangle across and runs along from its first member's position to the furthest
// member end that overlaps it. Example (rows): members at Y 0 length 30, Y 10 length 40 and Y 60
// length 20 give strips [0,50) and [60,80) and return 2. A list without members returns 0
// unchanged.
int Group(CutTreeList& List, const Axis& a)
{
    if (List.size() < 2)
        return 0;
    const std::size_t n = List.size() - 1;
    // Exchange sort by position, ties by the cross position: every later
    // member that comes strictly first is swapped in.
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = i + 1; j <= n; ++j) {
            const TGrafikElement& mi = List[i];
            const TGrafikElement& mj = List[j];
            if (a.pos(mj) < a.pos(mi) || (a.pos(mj) == a.pos(mi) && a.cross(mj) < a.cross(mi)))
                std::swap(List[i], List[j]);
        }

    const TGrafikElement& r = List[0];
    CutTreeList out;
    out.reserve(List.size() * 2);
    out.push_back(r);
    std::size_t stripAt = 0;
    // Starting at -1 makes the first member open a strip whenever its position is not negative.
    int64_t end = -1;
    int strips = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        const TGrafikElement& m = List[i];
        const int64_t mEnd = static_cast<int64_t>(a.pos(m)) + a.ext(m);
        // A member starting before the current end overlaps the strip and only extends it; a
        // member starting at or after the end opens a new strip.
        if (a.pos(m) < end) {
            if (mEnd > end)
                end = mEnd;
        } else {
            TGrafikElement s{};
            s.Art = ART_STREIFEN;
            s.Index = -1;
            if (a.rows) {
                s.X = r.X;
                s.Breite = r.Breite;
                s.Y = m.Y;
            } else {
                s.Y = r.Y;
                s.Lange = r.Lange;
                s.X = m.X;
            }
            out.push_back(s);
            stripAt = out.size() - 1;
            end = mEnd;
            ++strips;
        }
        out.push_back(m);
        TGrafikElement& s = out[stripAt];
        // Rewritten after every member, so the strip always ends at the furthest member end seen
        // so far.
        const int32_t extent = static_cast<int32_t>(end - a.pos(s));
        if (a.rows)
            s.Lange = extent;
        else
            s.Breite = extent;
    }
    List = std::move(out);
    return strips;
}

// kerf is subtracted from each cut value; outer is the top rectangle that decides whether a
// sub-rectangle touches the edge; lastFirst reverses the order in which the top-level strips are
// divided.
struct Traversal {
    TONCGlobal& nc;
    int32_t kerf;
    TGrafikElement outer;
    int32_t& cutLength;
    int32_t& cutCount;
    int32_t& passCount;
    bool lastFirst;

    // One pass over List[0]. Top is the row pass over the outer rectangle.
    bool pass(CutTreeList& List, bool rows, int32_t level, bool top)
    {
        const Axis a{rows};
        if (!top)
            ++passCount;
        const int strips = Group(List, a);
        const TGrafikElement r = List[0];
        // One strip as large as the rectangle leaves no cut in this
        // direction, unless its one member fills it: then that member is
        // the rectangle, finished as it is.
        if (strips == 1 && List[1].Breite == r.Breite && List[1].Lange == r.Lange && !FilledByOnePart(List))
            return false;

        // The top pass always counts as an edge pass; a deeper pass does only if its rectangle
        // starts or ends across at the outer rectangle's edge.
        uint8_t edge = 1;
        if (!top) {
            const bool touches = a.cross(r) == a.cross(outer) ||
                                 static_cast<int64_t>(a.cross(r)) + a.crossExt(r) ==
                                     static_cast<int64_t>(a.cross(outer)) + a.crossExt(outer);
            edge = touches ? 1 : 0;
        }
        const uint8_t direction = rows ? 0 : 1;
        const int32_t rStart = a.pos(r);
        const int32_t rFar = rStart + a.ext(r);
        const int32_t crossFrom = a.cross(r);
        const int32_t crossTo = a.cross(r) + a.crossExt(r);
        const int32_t cutLen = a.crossExt(r);

        auto count = [&]() {
            ++cutCount;
            cutLength += cutLen;
        };

        // content scores a strip's members: one per part, one more if the part is narrower across
        // than the rectangle and so needs another cut, and one per waste area of positive size.
        // Below 2 the strip needs no further division.
        int content = 0;
        int32_t lastPart = -1;
        bool first = true;
        int32_t e = 0;
        // Walking backwards meets each strip's members before its header, so content is complete
        // when the header is reached, and strips come from the far end towards the origin.
        for (std::size_t i = List.size() - 1; i >= 1; --i) {
            TGrafikElement& m = List[i];
            if (!IsStrip(m)) {
                if (m.Art == ART_TEIL) {
                    ++content;
                    if (a.crossExt(m) < a.crossExt(r))
                        ++content;
                    lastPart = m.Index;
                } else if (IsArea(m) && m.Lange > 0 && m.Breite > 0) {
                    ++content;
                }
                continue;
            }
            // A strip: its members have been counted.
            const int32_t sStart = a.pos(m);
            const int32_t sEnd = sStart + a.ext(m);
            // The cut's value is the distance from the rectangle's start to the strip's end, less
            // one kerf.
            const int32_t value = sEnd - kerf - rStart;

            AppendCut(nc, direction, level, edge);
            TOSchnittliste& ca = nc.Schnittliste[static_cast<std::size_t>(nc.LetzterIndex)];
            ca.Wert = value;
            // The far strip's first cut separates the rest beyond it: kind 2 with no counted cut
            // when the strip reaches the far edge, else kind 1 and counted.
            if (first) {
                const bool reaches = sEnd == rFar;
                ca.Art = reaches ? 2 : 1;
                a.rect(ca, crossFrom, sEnd, crossTo, rFar);
                if (!reaches)
                    count();
            } else {
                // Later strips cut off the gap up to the strip handled before; the cut is counted
                // only when that gap has positive size.
                ca.Art = 6;
                a.rect(ca, crossFrom, sEnd, crossTo, e);
                if (sEnd < e)
                    count();
            }

            AppendCut(nc, direction, level, edge);
            TOSchnittliste& cb = nc.Schnittliste[static_cast<std::size_t>(nc.LetzterIndex)];
            // The second cut separates the strip itself; kind 5 at the rectangle's start needs no
            // real cut and is not counted.
            const bool atOrigin = sStart == rStart;
            cb.Art = atOrigin ? 5 : 4;
            cb.Wert = a.ext(m) - kerf;
            cb.X1 = m.X;
            cb.Y1 = m.Y;
            cb.X2 = m.X + m.Breite;
            cb.Y2 = m.Y + m.Lange;
            if (!atOrigin)
                count();
            e = sStart;
            first = false;

            // A finished strip names the last part met in it and is flagged so the division loop
            // below skips it.
            if (content < 2) {
                cb.Fertig = 1;
                // A strip that holds no part names none (-1), never the
                // part of a strip met before it.
                cb.TeilRef = lastPart;
                m.Gedreht = 1;
            }
            content = 0;
            lastPart = -1;
        }

        // Divide the strips that are not finished.
        std::vector<std::size_t> heads;
        for (std::size_t i = 1; i < List.size(); ++i)
            if (IsStrip(List[i]))
                heads.push_back(i);
        // Only the top pass reverses its strip order; deeper passes always divide from the origin
        // outwards.
        if (top && lastFirst)
            std::reverse(heads.begin(), heads.end());
        const int32_t childLevel = top ? 2 : level + 1;
        for (std::size_t h : heads) {
            if (List[h].Gedreht)
                continue;
            CutTreeList sub;
            sub.push_back(List[h]);
            for (std::size_t j = h + 1; j < List.size() && !IsStrip(List[j]); ++j)
                sub.push_back(List[j]);
            // One sub-rectangle that cannot be cut makes the whole traversal fail at once, leaving
            // any cuts already appended in place.
            if (!pass(sub, !rows, childLevel, false))
                return false;
            List[h].Gedreht = 1;
        }
        return true;
    }
};

} // namespace

int GroupRows(CutTreeList& List)
{
    return Group(List, Axis{true});
}

int GroupColumns(CutTreeList& List)
{
    return Group(List, Axis{false});
}

bool TraverseCutTree(TONCGlobal& NcState, const TOptiDat& Job, CutTreeList& List, int32_t& CutLength,
                     int32_t& CutCount, int32_t& PassCount, bool ErsterStreifenzuerst)
{
    CutLength = 0;
    CutCount = 0;
    PassCount = 0;
    // The cut list restarts as 50 default entries with no cut written, and all three counters
    // restart at zero, even for an empty list.
    NcState.Schnittliste.assign(50, TOSchnittliste{});
    NcState.LetzterIndex = -1;
    if (List.empty())
        return true;
    Traversal t{NcState, Job.Schnittbreite, List[0], CutLength, CutCount, PassCount, ErsterStreifenzuerst};
    return t.pass(List, true, 0, true);
}

} // namespace velto
