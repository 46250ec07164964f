/*
 * Writes the .ncf file, with one processing program for each part entry that has grooves, windows,
 * or a trim or angle on a side that gets an edge. WriteNcfFile picks the entries, writes their
 * part lines and the index line, then runs one NcfProgram per entry. The program's constructor
 * builds the part geometry (BuildNcfGeometry) and the clipped groove and window lists with their
 * pending flags (BuildNcfCutLists). run() then plans passes on the top face and afterwards on the
 * underside, orienting the geometry with OrientNcfPart before each pass. Each pass writes an A
 * line, the groove and window lines still due in its direction, and the K back line of the pass
 * before it. The pending flags, trims and angles are cleared as work is written, and o_, m_ and
 * step_ carry the turn state from one step to the next.
 */
#include "nc/NcfFile.h"

#include <algorithm>
#include <cerrno>

#include "common/LineReader.h"
#include "nc/NcSyntax.h"

namespace velto {

namespace {

// Default-constructed Currency, used as the zero value in every comparison below.
const Currency Zero;

Currency Abs(Currency c)
{
    return c < Zero ? -c : c;
}

// The counter tells whether the entry gives that side an edge at all: BuildNcfGeometry strips
// trim, thickness and kind from sides whose counter is 0.
int32_t SideCounter(const TOptiTeil& e, int side)
{
    // Reserved36 holds the counter, then front, back, left and right.
    switch (side) {
    case NcfFront: return e.Reserved36[1];
    case NcfBack: return e.Reserved36[2];
    case NcfLeft: return e.Reserved36[3];
    default: return e.Reserved36[4];
    }
}

// Maps an Ncf side constant onto the row's edge array; any value other than front, back or left is
// treated as right.
const TKante& SideEdge(const TSTKL& r, int side)
{
    switch (side) {
    case NcfFront: return r.Kanten[KanteVorne];
    case NcfBack: return r.Kanten[KanteHinten];
    case NcfLeft: return r.Kanten[KanteLinks];
    default: return r.Kanten[KanteRechts];
    }
}

Currency SideAngle(const TSTKL& r, int side)
{
    switch (side) {
    case NcfFront: return r.GWvorne;
    case NcfBack: return r.GWhinten;
    case NcfLeft: return r.GWlinks;
    default: return r.GWrechts;
    }
}

// Precondition: for entries with Reserved80 equal to 0 the row index must lie inside
// Order.Elemente, since it is used unchecked here. WriteNcfFile checks this before calling.
// Entries with any other Reserved80 return before the index is read.
bool Selected(const TOptiTeil& e, const TOrdDat& Order)
{
    if (e.Reserved80 != 0)
        return false;
    const TSTKL* r = Order.Elemente[static_cast<std::size_t>(e.Zeilenindex)].get();
    if (!r || !r->verwenden)
        return false;
    if (r->NutDaten || r->FensterDaten)
        return true;
    // A side counts only if the entry gives it an edge (counter > 0) and that edge has a positive
    // trim or the side has a nonzero angle.
    for (int side : {NcfFront, NcfBack, NcfLeft, NcfRight})
        if (SideCounter(e, side) > 0 && (SideEdge(*r, side).saum > Zero || SideAngle(*r, side) != Zero))
            return true;
    return false;
}

// Feeds the last flag of the part line: a corner mitre counts only when both of its lengths are
// positive, or when any corner angle is nonzero.
bool HasCornerData(const TSTKL& r)
{
    const Currency l[4] = {r.Gehrung1L, r.Gehrung2L, r.Gehrung3L, r.Gehrung4L};
    const Currency q[4] = {r.Gehrung1Q, r.Gehrung2Q, r.Gehrung3Q, r.Gehrung4Q};
    for (int k = 0; k < 4; ++k)
        if (l[k] > Zero && q[k] > Zero)
            return true;
    return r.GWEcke1 != Zero || r.GWEcke2 != Zero || r.GWEcke3 != Zero || r.GWEcke4 != Zero;
}

// Clips one axis of an entry to [a, b]; false when nothing is left.
bool ClipAxis(Currency& s, Currency& e, Currency a, Currency b)
{
    // Example: s=5, e=10, a=8, b=12. Since 8 < 15, the start moves to 8 and e becomes 7. Then 8+7
    // = 15 > 12, so e becomes 4 and the result is true. An entry lying wholly before a, or wholly
    // from b on, returns false.
    if (a > s) {
        if (a >= s + e)
            return false;
        e = s + e - a;
        s = a;
    }
    if (s + e > b) {
        e = b - s;
        if (e <= Zero)
            return false;
    }
    return true;
}

struct Limits {
    Currency x0, x1, y0, y1;
};

// The area inside edge thicknesses: x runs from the left thickness to CutL minus the right one, y
// from the back thickness to CutW minus the front one. So back and left are at coordinate 0.
Limits WorkingRect(const NcfGeometry& g)
{
    return {g.Thick[NcfLeft], g.CutL - g.Thick[NcfRight], g.Thick[NcfBack], g.CutW - g.Thick[NcfFront]};
}

// Lengthwise grooves and windows lie with their width along y; crosswise
// grooves with their width along x.
bool Clip(NcfCut& c, const Limits& l, bool crosswise)
{
    // Crosswise entries clip X with Width and Y with Length; the other kinds pair Y with Width and
    // X with Length, matching how cutRectangle is called for them.
    if (crosswise)
        return ClipAxis(c.X, c.Width, l.x0, l.x1) && ClipAxis(c.Y, c.Length, l.y0, l.y1);
    return ClipAxis(c.Y, c.Width, l.y0, l.y1) && ClipAxis(c.X, c.Length, l.x0, l.x1);
}

// ---------------------------------------------------------------------------
// One program

class NcfProgram {
public:
    // Holds one part's program state. The geometry g_ is changed as passes are written, so cur_
    // must be rebuilt by orient() after every change of o_ or g_. Starts with sideAngles_ true if
    // any side of the unoriented geometry carries an angle.
    NcfProgram(NcFile& F, const TSTKL& Row, const TOptiTeil& Entry, const TOrdDat& Order, const TMatDat& Material,
               int ProgramNo, const NcSettings& Settings)
        : f_(F), order_(Order), material_(Material), programNo_(ProgramNo), settings_(Settings)
    {
        g_ = BuildNcfGeometry(Row, Entry, Order);
        BuildNcfCutLists(Row, lists_, p_, g_);
        for (int s = 0; s < 4; ++s)
            if (g_.Angle[static_cast<std::size_t>(s)] != Zero)
                sideAngles_ = true;
        kerf_ = Order.Param.Sageblattstarke;
    }

    void run();

private:
    using Geo = NcfGeometry;

    // ---- Terms on the oriented copy ----
    int sign() const { return underside_ ? -1 : 1; }
    // Trim and angle of side s on an oriented copy; these helpers read only their argument, never
    // g_.
    static Currency fr(const Geo& c, int s) { return c.Trim[static_cast<std::size_t>(s)]; }
    static Currency an(const Geo& c, int s) { return c.Angle[static_cast<std::size_t>(s)]; }
    // On the underside the part lies turned over, so an angle's sign is flipped before it is
    // tested.
    Currency signed_(Currency a) const { return underside_ ? -a : a; }
    bool frontNeedsWork(const Geo& c) const
    {
        // The front needs cutting when it has a trim but no angle, or when its face-signed angle
        // is positive. backNeedsWork mirrors this with a negative angle.
        return (fr(c, NcfFront) > Zero && an(c, NcfFront) == Zero) || signed_(an(c, NcfFront)) > Zero;
    }
    bool backNeedsWork(const Geo& c) const
    {
        return (fr(c, NcfBack) > Zero && an(c, NcfBack) == Zero) || signed_(an(c, NcfBack)) < Zero;
    }
    bool idle(const Geo& c) const { return !frontNeedsWork(c) && !backNeedsWork(c); }
    static bool bare(const Geo& c)
    {
        // Unlike idle(), this ignores the face: the front and back carry no trim and no angle at
        // all.
        return fr(c, NcfFront) <= Zero && fr(c, NcfBack) <= Zero && an(c, NcfFront) == Zero && an(c, NcfBack) == Zero;
    }
    static bool endsIdle(const Geo& c)
    {
        return fr(c, NcfLeft) == Zero && fr(c, NcfRight) == Zero && an(c, NcfLeft) == Zero && an(c, NcfRight) == Zero;
    }
    bool cutWorkPossible(const Geo& c) const
    {
        // Even orientations work the lengthwise lists, odd ones the crosswise lists. The underside
        // never has windows.
        const bool even = o_ % 2 == 0;
        bool nt, t, w;
        if (!underside_) {
            nt = even ? p_.LangsNT : p_.QuerNT;
            t = even ? p_.LangsT : p_.QuerT;
            w = even ? p_.FensterL : p_.FensterQ;
        } else {
            nt = even ? p_.ULangsNT : p_.UQuerNT;
            t = even ? p_.ULangsT : p_.UQuerT;
            w = false;
        }
        // Work of this direction can be done when both ends are untouched, or regardless of the
        // ends when only through grooves are pending. This mirrors the gating in cutWork.
        return (endsIdle(c) && (nt || t || w)) || (t && !nt && !w);
    }
    bool groovesOfParity() const
    {
        const bool even = o_ % 2 == 0;
        if (!underside_)
            return even ? (p_.LangsNT || p_.LangsT) : (p_.QuerNT || p_.QuerT);
        return even ? (p_.ULangsNT || p_.ULangsT) : (p_.UQuerNT || p_.UQuerT);
    }
    bool windowOfParity() const { return o_ % 2 == 0 ? p_.FensterL : p_.FensterQ; }
    bool anyWindow() const { return p_.FensterL || p_.FensterQ; }

    // Turns the part by half a turn so that an edge of kind 1 comes to the
    // front (glued outside the tongs) or to the back (glued in the tongs).
    void halfTurn(const Geo& c, bool longForm)
    {
        const int32_t fk = c.Kind[NcfFront], bk = c.Kind[NcfBack];
        // In the long form, a kind-1 edge counts only on a side without an angle. A side counts
        // only when the opposite side is not also of kind 1.
        const bool backOne = bk == 1 && fk != 1 && (!longForm || an(c, NcfBack) == Zero);
        const bool frontOne = bk != 1 && fk == 1 && (!longForm || an(c, NcfFront) == Zero);
        const bool zangen = order_.Param.AnleimerinZangen;
        // Tongs gluing wants the kind-1 edge at the back, otherwise at the front, so the turn
        // happens when it sits on the wrong side.
        if ((frontOne && zangen) || (backOne && !zangen))
            o_ = (o_ + 2) % 4;
    }

    void orient() { cur_ = OrientNcfPart(o_, g_, underside_); }
    void takeReference()
    {
        // ref_ fixes the sizes and orientation that the G values of writePass and cutRectangle are
        // measured in; writePass takes it only once per program, when haveRef_ is still false.
        ref_ = cur_;
        haveRef_ = true;
    }

    // The sides of the part geometry at the front and back in orientation o.
    static int frontSideOf(int o)
    {
        // These agree with the first two columns of both maps in OrientNcfPart, so they hold on
        // either face.
        static const int s[4] = {NcfFront, NcfRight, NcfBack, NcfLeft};
        return s[o];
    }
    static int backSideOf(int o)
    {
        static const int s[4] = {NcfBack, NcfLeft, NcfFront, NcfRight};
        return s[o];
    }

    void passUpdate()
    {
        // The side pair crossed in this orientation loses its trims, except where a side has an
        // angle still waiting for its own cut.
        const int a = o_ % 2 == 0 ? NcfFront : NcfLeft;
        const int b = o_ % 2 == 0 ? NcfBack : NcfRight;
        for (int s : {a, b})
            if (g_.Angle[static_cast<std::size_t>(s)] == Zero)
                g_.Trim[static_cast<std::size_t>(s)] = Zero;
        const std::size_t front = static_cast<std::size_t>(frontSideOf(o_));
        // An angle cut at the front by this pass (written with W in writePass) is spent, with its
        // trim. Back angles are cleared in writeBackLine instead.
        if (signed_(g_.Angle[front]) > Zero) {
            g_.Angle[front] = Zero;
            g_.Trim[front] = Zero;
        }
    }

    // The odd/even rule after a pass: a pass for an angle that can only be
    // cut with the side at the back.
    bool angleAtBack(int d, bool reversed) const
    {
        const Currency la = reversed ? -g_.Angle[NcfLeft] : g_.Angle[NcfLeft];
        const Currency ra = reversed ? -g_.Angle[NcfRight] : g_.Angle[NcfRight];
        const Currency ba = reversed ? -g_.Angle[NcfBack] : g_.Angle[NcfBack];
        const Currency fa = reversed ? -g_.Angle[NcfFront] : g_.Angle[NcfFront];
        // For orientation d, tells whether an angle in the current side pair still has the sign
        // that needs the part turned by half. reversed applies the underside sign flip.
        if (d % 2 == 1)
            return (la > Zero && d == 1) || (la < Zero && d == 3) || (ra < Zero && d == 1) || (ra > Zero && d == 3);
        return (ba > Zero && d == 0) || (ba < Zero && d == 2) || (fa < Zero && d == 0) || (fa > Zero && d == 2);
    }
    // T4, U2, U4 without their closing steps.
    void turnForAngles(bool reversed)
    {
        const int d = o_;
        if (angleAtBack(d, reversed)) {
            // The half-turned pass uses step_+2 so writePass picks the matching G branch.
            step_ += 2;
            o_ = (d + 2) % 4;
            orient();
            writePass();
            passUpdate();
        }
    }

    // The steps of run(), in order.
    void topFirstPasses();
    void topSecondPasses();
    void topLastPass();
    void underFirstPasses();
    void underSecondPasses();
    void underLastPass();
    void closeProgram();

    void writePass();
    void writeBackLine(bool closing);
    void cutWork();
    void windowLines();
    void grooveLines(bool allGrooves, bool crosswise);
    void cutRectangle(int32_t G[4], Currency a, Currency b, Currency y, Currency x) const;

    NcFile& f_;
    const TOrdDat& order_;
    const TMatDat& material_;
    int programNo_;
    const NcSettings& settings_;
    Currency kerf_;

    Geo g_, cur_, ref_;
    bool haveRef_ = false;
    TOFSZusB lists_;
    NcfPending p_;
    bool sideAngles_ = false;

    int o_ = 0, m_ = 0, step_ = 1;
    bool passWritten_ = false;
    bool endsDone_ = false;
    bool underside_ = false;
    bool noFlip_ = false;
    int sValue_ = 1;

    // Kept for the back line of the last pass.
    int32_t keptG_[4] = {0, 0, 0, 0};
    std::string keptBack_ = "0000";
    Currency keptWidth_;
    int keptO_ = 0;
    bool keptUnderside_ = false;
};

// Converts a rectangle into G coordinates in the reference orientation. Here a is the extent along
// y, b along x, and the kerf is added to each. The values are measured from the initial trims
// minus thicknesses of the unoriented geometry. Example for orientation 0: x=100, left initial
// trim 2, thickness 0, b=50, k=4 gives g1=NcTenths(102) and g3=g1+NcTenths(54). Odd orientations
// swap the roles of the axes and count from the far edges.
void NcfProgram::cutRectangle(int32_t G[4], Currency a, Currency b, Currency y, Currency x) const
{
    const auto& it = g_.InitTrim;
    const auto& d = g_.Thick;
    const Currency k = kerf_;
    int64_t g1 = 0, g2 = 0, g3 = 0, g4 = 0;
    switch (ref_.Orientation) {
    case 0:
        g1 = NcTenths(x + it[NcfLeft] - d[NcfLeft]);
        g2 = NcTenths(y + it[NcfBack] - d[NcfBack]);
        g3 = g1 + NcTenths(b + k);
        g4 = g2 + NcTenths(a + k);
        break;
    case 1:
        g3 = NcTenths(g_.CutW - y + it[NcfFront] - d[NcfFront] + k);
        g1 = g3 - NcTenths(a + k);
        g2 = NcTenths(x + it[NcfLeft] - d[NcfLeft]);
        g4 = g2 + NcTenths(b + k);
        break;
    case 2:
        g3 = NcTenths(g_.CutL - x + it[NcfRight] - d[NcfRight] + k);
        g4 = NcTenths(g_.CutW - y + it[NcfFront] - d[NcfFront] + k);
        g1 = g3 - NcTenths(b + k);
        g2 = g4 - NcTenths(a + k);
        break;
    default:
        g1 = NcTenths(y + it[NcfBack] - d[NcfBack]);
        g4 = NcTenths(g_.CutL - x + it[NcfRight] - d[NcfRight] + k);
        g2 = g4 - NcTenths(b + k);
        g3 = g1 + NcTenths(a + k);
        break;
    }
    const int64_t v[4] = {g1, g2, g3, g4};
    // Negative results are clamped to 0 before narrowing to int32_t.
    for (int i = 0; i < 4; ++i)
        G[i] = static_cast<int32_t>(std::max<int64_t>(v[i], 0));
}

void NcfProgram::windowLines()
{
    // Positions are taken from the current orientation's back and left, with thickness removed and
    // the current trim added.
    const Currency Bt = cur_.Trim[NcfBack], Bd = cur_.Thick[NcfBack];
    const Currency Lt = cur_.Trim[NcfLeft], Ld = cur_.Thick[NcfLeft];
    const Currency Lc = g_.CutL, Wc = g_.CutW;
    int n = 0;
    for (const NcfCut& w : lists_.Fenster) {
        ++n;
        Currency yNear, yFar, xNear, xFar;
        switch (o_) {
        case 0:
            yNear = w.Y - Bd + Bt;
            yFar = yNear + w.Width;
            xNear = w.X - Ld + Lt;
            xFar = xNear + w.Length;
            break;
        case 2:
            yFar = Wc - w.Y - Bd + Bt;
            yNear = yFar - w.Width;
            xFar = Lc - w.X - Ld + Lt;
            xNear = xFar - w.Length;
            break;
        case 1:
            yNear = w.X - Bd + Bt;
            yFar = yNear + w.Length;
            xFar = Wc - w.Y - Ld + Lt;
            xNear = xFar - w.Width;
            break;
        default:
            yFar = Lc - w.X - Bd + Bt;
            yNear = yFar - w.Length;
            xNear = w.Y - Ld + Lt;
            xFar = xNear + w.Width;
            break;
        }
        // A near edge at or inside the trim is written as 0.
        if (yNear <= Bt)
            yNear = Zero;
        if (xNear <= Lt)
            xNear = Zero;
        // The rectangle is cut once both orientations have their lines.
        const bool otherPending = o_ % 2 == 0 ? p_.FensterQ : p_.FensterL;
        int32_t G[4] = {0, 0, 0, 0};
        std::string fText = "00";
        if (!otherPending) {
            cutRectangle(G, w.Width, w.Length, w.Y, w.X);
            fText = "11";
        }
        f_.line("W0 000 M" + NcTenthsText(yFar) + " " + NcTenthsText(yNear) + " h0 S1 " + std::to_string(n) + " " +
                NcTenthsText(xNear) + " " + NcTenthsText(xFar) + " G" + std::to_string(G[0]) + " " +
                std::to_string(G[1]) + " " + std::to_string(G[2]) + " " + std::to_string(G[3]) + " " +
                std::to_string(sValue_) + " f\"" + fText + "\" e");
    }
}

void NcfProgram::grooveLines(bool allGrooves, bool crosswise)
{
    // The list is sorted in place, so the order stays for later passes.
    std::vector<NcfCut>& list = crosswise ? lists_.Quer : lists_.Langs;
    // Exchange sort: the groove nearest the current front first.
    auto before = [&](const NcfCut& a, const NcfCut& b) {
        // Lengthwise: in orientation 0 the groove whose far edge has the largest Y comes first,
        // otherwise the smallest Y. Crosswise does the same on X with orientation 1.
        if (!crosswise)
            return o_ == 0 ? a.Y + a.Width > b.Y + b.Width : a.Y < b.Y;
        return o_ == 1 ? a.X + a.Width > b.X + b.Width : a.X < b.X;
    };
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (before(list[j], list[i]))
                std::swap(list[i], list[j]);

    const Currency Bt = cur_.Trim[NcfBack], Bd = cur_.Thick[NcfBack];
    const Currency Lt = cur_.Trim[NcfLeft], Ld = cur_.Thick[NcfLeft];
    const Currency Lc = g_.CutL, Wc = g_.CutW;
    const int face = underside_ ? 1 : 0;
    for (const NcfCut& c : list) {
        // Only grooves of the current face are written. Without allGrooves, only through grooves
        // are written.
        if (c.Underside != face)
            continue;
        if (!allGrooves && !c.Through)
            continue;
        Currency start, end, M;
        if (!crosswise) {
            const bool fromLeft = (o_ == 0) != underside_; // top 0 and underside 2
            if (fromLeft) {
                start = c.X - Ld + Lt;
                end = start + c.Length;
            } else {
                end = Lc - c.X - Ld + Lt;
                start = end - c.Length;
            }
            // M is the groove's near edge from the current back: measured directly in orientation
            // 0, from the far side otherwise.
            M = o_ == 0 ? c.Y - Bd + Bt : Wc - c.Y - c.Width - Bd + Bt;
        } else {
            const bool fromBack = (o_ == 3) != underside_; // top 3 and underside 1
            if (fromBack) {
                start = c.Y - Ld + Lt;
                end = start + c.Length;
            } else {
                end = Wc - c.Y - Ld + Lt;
                start = end - c.Length;
            }
            M = o_ == 1 ? c.X - Bd + Bt : Lc - c.X - c.Width - Bd + Bt;
        }
        std::string s = "N0 000 M" + NcTenthsText(M) + " B" + NcTenthsText(c.Width);
        // Through grooves get no i/o range; a start at or inside the left trim is written as 0.
        if (!c.Through)
            s += " i" + (start <= Lt ? std::string("0") : NcTenthsText(start)) + " o" + NcTenthsText(end);
        std::string fText = "00000000";
        if (underside_)
            fText[0] = '1';
        int32_t G[4] = {0, 0, 0, 0};
        // Codes 1 and 2 (plain grooves) write the depth as a t value when Stufenlos is set,
        // otherwise as the depth step code in flag characters 4 to 7.
        if (c.Code == 1 || c.Code == 2) {
            if (settings_.Stufenlos)
                s += " t" + NcTenthsText(c.Depth);
            else
                fText.replace(4, 4, DepthStepCode(c.Depth, settings_));
            if (!crosswise)
                cutRectangle(G, c.Width, c.Length, c.Y, c.X);
            else
                cutRectangle(G, c.Length, c.Width, c.Y, c.X);
        } else {
            // The other codes (NutArt 5 to 8) set flag character 1 and always write their depth.
            fText[1] = '1';
            s += " t" + NcTenthsText(c.Depth);
            Currency e = c.Depth;
            // A depth of 0 or less is taken as relative to the material thickness, floored at 0.
            // Example: thickness 19 and depth -5 give e=14, so a groove of width 8 is cut as a
            // 36-wide rectangle starting 14 before its Y.
            if (e <= Zero) {
                e = material_.Param.Materialstarke + c.Depth;
                if (e < Zero)
                    e = Zero;
            }
            const Currency wide = c.Width + e + e;
            if (!crosswise)
                cutRectangle(G, wide, c.Length, c.Y - e, c.X);
            else
                cutRectangle(G, c.Length, wide, c.Y, c.X - e);
        }
        s += " G" + std::to_string(G[0]) + " " + std::to_string(G[1]) + " " + std::to_string(G[2]) + " " +
             std::to_string(G[3]) + " " + std::to_string(sValue_) + " f\"" + fText + "\" e";
        f_.line(s);
    }
}

void NcfProgram::cutWork()
{
    const bool even = o_ % 2 == 0;
    // Windows and non-through grooves wait until both end trims of the current orientation are
    // zero.
    const bool endsFree = cur_.Trim[NcfLeft] + cur_.Trim[NcfRight] == Zero;
    if (!underside_) {
        bool& w = even ? p_.FensterL : p_.FensterQ;
        bool& nt = even ? p_.LangsNT : p_.QuerNT;
        bool& t = even ? p_.LangsT : p_.QuerT;
        // When a window or non-through groove of this direction is pending, nothing is written
        // until the ends are free. Then every groove of the direction, through ones included, is
        // written in one go, and all its flags are cleared so nothing is written twice.
        if (w || nt) {
            if (endsFree) {
                if (w) {
                    windowLines();
                    w = false;
                }
                if (nt || t) {
                    grooveLines(true, !even);
                    nt = false;
                    t = false;
                }
            }
        } else if (t) {
            // With only through grooves pending, they are written at once whatever the ends.
            grooveLines(false, !even);
            t = false;
        }
        return;
    }
    // The underside follows the same rule without windows.
    bool& nt = even ? p_.ULangsNT : p_.UQuerNT;
    bool& t = even ? p_.ULangsT : p_.UQuerT;
    if (nt) {
        if (endsFree) {
            grooveLines(true, !even);
            nt = false;
            t = false;
        }
    } else if (t) {
        grooveLines(false, !even);
        t = false;
    }
}

void NcfProgram::writeBackLine(bool closing)
{
    // Writes the back line of the previous pass from the kept values. S0 or S1 follows whether
    // that back needed work.
    std::string s = "K0 000 M" + NcTenthsText(keptWidth_) + (keptBack_[0] == '0' ? " S0" : " S1");
    // Only the closing line names the program number.
    if (closing)
        s += " I" + std::to_string(programNo_);
    s += " G" + std::to_string(keptG_[0]) + " " + std::to_string(keptG_[1]) + " " + std::to_string(keptG_[2]) + " " +
         std::to_string(keptG_[3]) + " " + std::to_string(sValue_) + " f\"" + keptBack_ + "\"";
    if (keptBack_[0] == '1') {
        const std::size_t side = static_cast<std::size_t>(backSideOf(keptO_));
        // The closing line uses the current face; otherwise the face of the pass being closed.
        const bool under = closing ? underside_ : keptUnderside_;
        const Currency a = g_.Angle[side];
        // A back angle is written when its sign suits the face: negative on top, positive on the
        // underside. It is then cleared so no later line repeats it.
        if ((!under && a < Zero) || (under && a > Zero)) {
            s += " W" + NcTenthsText(Abs(a));
            g_.Angle[side] = Zero;
        }
    }
    f_.line(s + " e");
}

void NcfProgram::writePass()
{
    if (!haveRef_)
        takeReference();
    // Each pass after the first first closes the one before it. The S value toggles after an odd
    // number of quarter turns since m_, unless noFlip_ is set; noFlip_ is set after the top
    // sequence and is consumed by the next pass.
    if (passWritten_) {
        writeBackLine(false);
        if (noFlip_)
            noFlip_ = false;
        else if ((o_ - m_) % 2 != 0)
            sValue_ = sValue_ == 1 ? 0 : 1;
    }
    // Flag characters: 0 = the front needs work, 2 = ends not yet done, 3 = odd orientation. The
    // rest stay '0'.
    std::string fText(15, '0');
    if (frontNeedsWork(cur_))
        fText[0] = '1';
    if (!endsDone_)
        fText[2] = '1';
    if (o_ % 2 == 1)
        fText[3] = '1';

    const Currency Lr = ref_.WorkL, Wr = ref_.WorkW, k = kerf_;
    const Currency Ft = ref_.Trim[NcfFront], Bt = ref_.Trim[NcfBack];
    const Currency Lt = ref_.Trim[NcfLeft], Rt = ref_.Trim[NcfRight];
    int64_t G[4];
    // step_ selects the G values in ref_ terms. Example for step 1: Bt=2, Wr=500, Ft=3, k=4,
    // Lt=Rt=0, Lr=800 gives 0, NcTenths(506), NcTenths(804), NcTenths(509). Steps above 7 repeat
    // the kept values.
    if (step_ == 1) {
        G[0] = 0;
        G[1] = NcTenths(Bt + Wr + k);
        G[2] = NcTenths(Lt + Lr + Rt + k);
        G[3] = NcTenths(Bt + Wr + Ft + k);
    } else if (step_ <= 7 && step_ % 2 == 0) {
        G[0] = NcTenths(Lt + Lr + k);
        G[1] = NcTenths(Bt);
        G[2] = NcTenths(Lt + Lr + Rt + k);
        G[3] = NcTenths(Bt + Wr + k);
    } else if (step_ <= 7) {
        G[0] = NcTenths(Lt);
        G[1] = NcTenths(Bt + Wr + k);
        G[2] = NcTenths(Lt + Lr + k);
        G[3] = NcTenths(Bt + Wr + k);
    } else {
        for (int i = 0; i < 4; ++i)
            G[i] = keptG_[i];
    }

    // M is the working width plus the back trim. Only the first pass carries the piece count and
    // the full trimmed length and width; later passes write S1.
    std::string s = "A0 000 P" + std::to_string(programNo_) + " M" + NcTenthsText(cur_.WorkW + cur_.Trim[NcfBack]);
    if (!passWritten_)
        s += " S" + std::to_string(cur_.Count) + " L" +
             NcTenthsText(cur_.WorkL + cur_.Trim[NcfLeft] + cur_.Trim[NcfRight]) + " B" +
             NcTenthsText(cur_.WorkW + cur_.Trim[NcfBack] + cur_.Trim[NcfFront]);
    else
        s += " S1";
    s += " G" + std::to_string(G[0]) + " " + std::to_string(G[1]) + " " + std::to_string(G[2]) + " " +
         std::to_string(G[3]) + " " + std::to_string(sValue_) + " f\"" + fText + "\"";
    static const char* top[4] = {" s0", " s1", " s3", " s2"};
    static const char* under[4] = {" s4", " s6", " s7", " s5"};
    // The turn since m_ is normalized to 0..3 so a negative difference still picks a valid s code.
    const int turn = ((o_ - m_) % 4 + 4) % 4;
    s += underside_ ? under[turn] : top[turn];
    // A front angle that this pass cuts is written here; passUpdate clears it afterwards.
    if (signed_(cur_.Angle[NcfFront]) > Zero)
        s += " W" + NcTenthsText(Abs(cur_.Angle[NcfFront]));
    f_.line(s + " e");

    cutWork();

    // Saved for this pass's back line, which the next writePass or closeProgram writes.
    if (step_ == 1) {
        keptG_[0] = 0;
        keptG_[1] = static_cast<int32_t>(NcTenths(Bt));
        keptG_[2] = static_cast<int32_t>(NcTenths(Lt + Lr + Rt + k));
        keptG_[3] = static_cast<int32_t>(NcTenths(Bt + Wr + k));
    } else {
        keptG_[0] = static_cast<int32_t>(NcTenths(Lt));
        keptG_[1] = static_cast<int32_t>(NcTenths(Bt));
        keptG_[2] = static_cast<int32_t>(NcTenths(Lt + Lr + k));
        keptG_[3] = static_cast<int32_t>(NcTenths(Bt + Wr + k));
    }
    keptBack_ = backNeedsWork(cur_) ? "1000" : "0000";
    keptWidth_ = cur_.WorkW;
    keptO_ = o_;
    keptUnderside_ = underside_;
    passWritten_ = true;
}

void NcfProgram::run()
{
    bool anyTrim = false;
    for (const Currency& t : g_.Trim)
        if (t != Zero)
            anyTrim = true;
    // Without pending cuts, angles or trims, no pass and no closing line is written, and
    // WriteNcfFile clears the slot.
    if (!p_.any() && !sideAngles_ && !anyTrim)
        return; // nothing to do: the program stays empty

    // Starts in orientation 1 when the optimized length is below the width. m_ holds the
    // orientation that turns are counted from.
    o_ = g_.OptL < g_.OptW ? 1 : 0;
    m_ = o_;
    step_ = 1;

    const bool topPending = p_.LangsNT || p_.LangsT || p_.QuerNT || p_.QuerT || p_.FensterL || p_.FensterQ;
    const bool underPending = p_.ULangsNT || p_.ULangsT || p_.UQuerNT || p_.UQuerT;

    // A part with work on its underside only starts there.
    if (topPending || !underPending) {
        topFirstPasses();
        topSecondPasses();
        topLastPass();
        noFlip_ = true;
    }
    if (underPending) {
        underFirstPasses();
        underSecondPasses();
        underLastPass();
    }
    closeProgram();
}

// T1, T2: the first side of the top face, and the pass from the other end
// that an angle at the back needs. Nothing when there is nothing to do on
// this side.
void NcfProgram::topFirstPasses()
{
    orient();
    // Nothing on this face's first side: the steps below, including their reference and m_
    // updates, are skipped.
    if (bare(cur_) && !cutWorkPossible(cur_))
        return;
    halfTurn(cur_, true);
    orient();
    takeReference();
    m_ = o_;
    // With untouched ends, flag character 2 is not set.
    if (endsIdle(cur_))
        endsDone_ = true;
    if (!(idle(cur_) && !cutWorkPossible(cur_))) {
        writePass();
        passUpdate();
    }
    m_ = o_;
    // An angle in the current pair with the sign that needs the other end forces a pass after a
    // half turn, as step_+2.
    if ((o_ % 2 == 1 && (g_.Angle[NcfLeft] > Zero || g_.Angle[NcfRight] < Zero)) ||
        (o_ % 2 == 0 && (g_.Angle[NcfBack] > Zero || g_.Angle[NcfFront] < Zero))) {
        step_ += 2;
        o_ = (o_ + 2) % 4;
        // With no pass yet, turns are counted from orientation 0.
        if (!passWritten_)
            m_ = 0;
        orient();
        writePass();
        passUpdate();
    }
    m_ = o_;
    step_ += 1;
}

// T3, T4: the part turned by a quarter for the other pair of sides.
void NcfProgram::topSecondPasses()
{
    m_ = o_;
    // After a pass the part turns by a quarter. Without one, the orientation of the other parity
    // is chosen directly and m_ follows, so no turn is counted.
    if (passWritten_) {
        o_ = (o_ + 1) % 4;
    } else {
        o_ = o_ == 0 ? 1 : 0;
        m_ = o_;
    }
    orient();
    // Nothing to do in this direction: the orientation is restored and the step still advances.
    if (!anyWindow() && bare(cur_) && !groovesOfParity()) {
        o_ = m_;
        step_ += 1;
        return;
    }
    halfTurn(cur_, false);
    orient();
    if (!passWritten_)
        takeReference();
    // From here on, passes no longer set the ends flag.
    endsDone_ = true;
    if (!(!anyWindow() && idle(cur_) && !groovesOfParity())) {
        writePass();
        passUpdate();
        m_ = o_;
    }
    turnForAngles(false);
    step_ += 1;
    m_ = o_;
}

// T5: a last quarter turn for grooves and windows of that direction.
void NcfProgram::topLastPass()
{
    m_ = o_;
    o_ = (o_ + 1) % 4;
    orient();
    // A further pass only while grooves or windows of this direction are still pending; otherwise
    // the orientation goes back.
    if (groovesOfParity() || windowOfParity()) {
        endsDone_ = true;
        writePass();
        passUpdate();
        step_ += 2;
        m_ = o_;
    } else {
        o_ = m_;
        step_ += 1;
    }
}

// U0 to U2: the part turned over; the first side of the underside.
void NcfProgram::underFirstPasses()
{
    // underside_ stays set for the rest of the program, which flips every signed_ test.
    underside_ = true;
    orient();
    // The raw signs tested here equal a positive front and a negative back after the underside
    // sign flip.
    if (!(cur_.Trim[NcfFront] > Zero || cur_.Trim[NcfBack] > Zero || cur_.Angle[NcfFront] < Zero ||
          cur_.Angle[NcfBack] > Zero || cutWorkPossible(cur_))) {
        // With no underside pass, noFlip_ is dropped, so the next pass toggles S by the usual
        // rule.
        if (passWritten_)
            noFlip_ = false;
        return;
    }
    halfTurn(cur_, false);
    orient();
    // The reference and turn base are set here only if the top face wrote nothing.
    if (!passWritten_) {
        takeReference();
        m_ = o_;
    }
    if (endsIdle(cur_))
        endsDone_ = true;
    if (!(idle(cur_) && !cutWorkPossible(cur_))) {
        writePass();
        passUpdate();
        m_ = o_;
    }
    turnForAngles(true);
    m_ = o_;
}

// U3, U4: the underside turned by a quarter.
void NcfProgram::underSecondPasses()
{
    step_ += 1;
    if (passWritten_) {
        o_ = (o_ + 1) % 4;
    } else {
        o_ = o_ == 0 ? 1 : 0;
        m_ = o_;
    }
    orient();
    // Only the pending state is tested; the orientation is not restored here.
    if (bare(cur_) && !groovesOfParity())
        return;
    halfTurn(cur_, false);
    orient();
    if (!passWritten_)
        takeReference();
    endsDone_ = true;
    if (!(idle(cur_) && !groovesOfParity())) {
        writePass();
        passUpdate();
        m_ = o_;
    }
    turnForAngles(true);
    m_ = o_;
    step_ += 1;
}

// U5: a last quarter turn for the underside's grooves of that direction.
void NcfProgram::underLastPass()
{
    o_ = (o_ + 1) % 4;
    orient();
    if (groovesOfParity()) {
        endsDone_ = true;
        writePass();
        step_ += 1;
        m_ = o_;
    }
}

void NcfProgram::closeProgram()
{
    // Planning that wrote no pass leaves the program empty like a part
    // without work (its index slot is cleared by the caller).
    if (!passWritten_)
        return;
    // The last pass's back line closes with the program number, then the program's terminator.
    writeBackLine(true);
    f_.line("e");
}

} // namespace

// ---------------------------------------------------------------------------

NcfGeometry BuildNcfGeometry(const TSTKL& Row, const TOptiTeil& Entry, const TOrdDat& Order)
{
    NcfGeometry g;
    // The count is the series factor times the row quantity, widened to 64 bits before the
    // product.
    g.Count = static_cast<int64_t>(Order.Param.Serienfaktor) * Row.stuck;
    g.CutL = Row.Zuslange;
    g.CutW = Row.Zusbreite;
    g.WorkL = g.CutL;
    g.WorkW = g.CutW;
    g.OptL = Row.Optlange;
    g.OptW = Row.Optbreite;
    for (int s : {NcfFront, NcfBack, NcfLeft, NcfRight}) {
        const std::size_t i = static_cast<std::size_t>(s);
        const TKante& k = SideEdge(Row, s);
        g.Trim[i] = k.saum;
        g.Angle[i] = SideAngle(Row, s);
        g.Thick[i] = Zero;
        // A side whose edge build text is empty gets kind -1, meaning no edge.
        g.Kind[i] = TrimText(k.kb).empty() ? -1 : k.art;
    }
    for (int s : {NcfLeft, NcfRight, NcfFront, NcfBack}) {
        const std::size_t i = static_cast<std::size_t>(s);
        // Only kind-2 edges take their thickness out of the working size and record it as the
        // side's thickness.
        if (g.Kind[i] != 2)
            continue;
        const Currency d = SideEdge(Row, s).dicke;
        if (s == NcfLeft || s == NcfRight)
            g.WorkL -= d;
        else
            g.WorkW -= d;
        g.Thick[i] = d;
    }
    for (int s : {NcfLeft, NcfRight, NcfBack, NcfFront}) {
        const std::size_t i = static_cast<std::size_t>(s);
        // A side the entry gives no edge: the optimized size grows by edge thickness minus trim,
        // and the side loses its thickness, trim and kind.
        if (SideCounter(Entry, s) != 0)
            continue;
        const TKante& k = SideEdge(Row, s);
        if (s == NcfLeft || s == NcfRight)
            g.OptL += k.dicke - k.saum;
        else
            g.OptW += k.dicke - k.saum;
        g.Thick[i] = Zero;
        g.Trim[i] = Zero;
        g.Kind[i] = -1;
    }
    // InitTrim keeps the trims before passUpdate clears Trim; cutRectangle measures from it.
    g.InitTrim = g.Trim;
    return g;
}

void BuildNcfCutLists(const TSTKL& Row, TOFSZusB& Lists, NcfPending& Pending, const NcfGeometry& Geometry)
{
    Pending = NcfPending{};
    Lists = TOFSZusB{};
    if (!Row.NutDaten && !Row.FensterDaten)
        return;
    const Limits lim = WorkingRect(Geometry);
    // The full spans between edge thicknesses that a groove must reach to count as through.
    const Currency throughL = Geometry.CutL - Geometry.Thick[NcfLeft] - Geometry.Thick[NcfRight];
    const Currency throughW = Geometry.CutW - Geometry.Thick[NcfBack] - Geometry.Thick[NcfFront];

    auto keep = [&](NcfCut c, bool crosswise) {
        if (!Clip(c, lim, crosswise))
            return false;
        if (!crosswise) {
            // Through means it starts at the near limit after clipping and spans the whole length.
            // Each kept entry sets its face's through or non-through flag.
            c.Through = c.X == lim.x0 && c.Length >= throughL;
            bool& flag = c.Underside ? (c.Through ? Pending.ULangsT : Pending.ULangsNT)
                                     : (c.Through ? Pending.LangsT : Pending.LangsNT);
            flag = true;
            Lists.Langs.push_back(c);
        } else {
            c.Through = c.Y == lim.y0 && c.Length >= throughW;
            bool& flag = c.Underside ? (c.Through ? Pending.UQuerT : Pending.UQuerNT)
                                     : (c.Through ? Pending.QuerT : Pending.QuerNT);
            flag = true;
            Lists.Quer.push_back(c);
        }
        return true;
    };

    for (const TNut& n : Row.Nuten) {
        // NutArt 1 to 8 only. Even kinds are crosswise; 5 to 8 get codes 3 or 4; 3, 4, 7 and 8 lie
        // on the underside. Example: kind 7 is lengthwise, code 3, underside.
        if (n.NutArt < 1 || n.NutArt > 8)
            continue;
        const bool crosswise = n.NutArt % 2 == 0;
        NcfCut c;
        c.Code = n.NutArt == 5 || n.NutArt == 7 ? 3 : n.NutArt == 6 || n.NutArt == 8 ? 4 : crosswise ? 2 : 1;
        c.Underside = n.NutArt == 3 || n.NutArt == 7 || n.NutArt == 4 || n.NutArt == 8 ? 1 : 0;
        c.X = n.NutWert1;
        c.Y = n.NutWert2;
        c.Length = n.NutWert3;
        c.Width = n.NutWert4;
        c.Depth = n.NutWert6;
        c.Count = n.NutZahl;
        c.Spacing = n.NutWert5;
        keep(c, crosswise);
        // Further grooves of the group, each at its own distance from the
        // first and clipped on its own.
        const Currency stepBy = c.Width + c.Spacing;
        for (int32_t k = 1; k < n.NutZahl; ++k) {
            NcfCut copy = c;
            const Currency shift = stepBy * k;
            if (crosswise)
                copy.X = c.X + shift;
            else
                copy.Y = c.Y + shift;
            if (!keep(copy, crosswise)) {
                // Every further copy lies further out: none can be kept.
                const Currency pos = crosswise ? copy.X : copy.Y;
                const Currency hi = crosswise ? lim.x1 : lim.y1;
                const Currency lo = crosswise ? lim.x0 : lim.y0;
                // Stops once a dropped copy lies past the far limit (or before the near one for a
                // negative step), or at once when the step is zero.
                if ((stepBy > Zero && pos >= hi) || (stepBy < Zero && pos + c.Width <= lo) || stepBy == Zero)
                    break;
            }
        }
    }
    for (const TFenster& f : Row.Fenster) {
        // Windows need a positive length and width. They are clipped the lengthwise way and set
        // both window flags, since their lines are written in both orientations.
        if (!(f.FensterWert3 > Zero && f.FensterWert4 > Zero))
            continue;
        NcfCut c;
        c.Code = 5;
        c.X = f.FensterWert1;
        c.Y = f.FensterWert2;
        c.Length = f.FensterWert3;
        c.Width = f.FensterWert4;
        if (!Clip(c, lim, false))
            continue;
        Lists.Fenster.push_back(c);
        Pending.FensterL = true;
        Pending.FensterQ = true;
    }
}

NcfGeometry OrientNcfPart(int Orientation, const NcfGeometry& Geometry, bool Underside)
{
    // new side <- old side, indexed front, back, left, right.
    static const int topMap[4][4] = {
        {NcfFront, NcfBack, NcfLeft, NcfRight},
        {NcfRight, NcfLeft, NcfFront, NcfBack},
        {NcfBack, NcfFront, NcfRight, NcfLeft},
        {NcfLeft, NcfRight, NcfBack, NcfFront},
    };
    static const int underMap[4][4] = {
        {NcfFront, NcfBack, NcfRight, NcfLeft},
        {NcfRight, NcfLeft, NcfBack, NcfFront},
        {NcfBack, NcfFront, NcfLeft, NcfRight},
        {NcfLeft, NcfRight, NcfFront, NcfBack},
    };
    // Brings any orientation into 0..3; -1 becomes 3.
    const int o = ((Orientation % 4) + 4) % 4;
    // The underside map swaps left and right relative to the top map, since the part lies turned
    // over.
    const int(&map)[4] = Underside ? underMap[o] : topMap[o];
    NcfGeometry c = Geometry;
    for (int s = 0; s < 4; ++s) {
        const std::size_t from = static_cast<std::size_t>(map[s]);
        const std::size_t to = static_cast<std::size_t>(s);
        c.Trim[to] = Geometry.Trim[from];
        c.InitTrim[to] = Geometry.InitTrim[from];
        c.Thick[to] = Geometry.Thick[from];
        c.Angle[to] = Geometry.Angle[from];
        c.Kind[to] = Geometry.Kind[from];
    }
    // A quarter turn swaps the lengths and widths.
    if (o % 2 == 1) {
        std::swap(c.CutL, c.CutW);
        std::swap(c.WorkL, c.WorkW);
        std::swap(c.OptL, c.OptW);
    }
    c.Orientation = o;
    return c;
}

std::string DepthStepCode(Currency Depth, const NcSettings& Settings)
{
    // At most 8 levels. The step is the highest level i whose Stufe[i] does not exceed Depth, and
    // 1 when none does.
    const int levels = std::min(Settings.Schnitthohen, 8);
    int step = 1;
    for (int i = 1; i <= levels; ++i)
        if (Settings.Stufe[static_cast<std::size_t>(i)] <= Depth)
            step = i;
    std::string s = "0000";
    // Written as four binary digits, least significant first. Example: step 5 gives "1010".
    for (int bit = 0; bit < 4; ++bit)
        if (step & (1 << bit))
            s[static_cast<std::size_t>(bit)] = '1';
    return s;
}

bool WriteNcfFile(TOrdDat& Order, const TMatDat& Material, const TOptiDat& Job, const std::string& BaseName,
                  const std::string& OrderFileName, const std::string& OrderName, const std::string& MaterialName,
                  const NcContext& Ctx)
{
    const std::string path = NcFilePath(Ctx.NcFolder, BaseName + ".ncf");
    std::vector<int32_t> selected;
    const int32_t entries = Job.Teile.Data ? Job.Teile.Count : 0;
    for (int32_t k = 0; k < entries; ++k) {
        const TOptiTeil& e = Job.Teile.Data[k];
        // A part entry whose row index lies outside the parts list would be
        // read past its end: the file fails instead.
        if (e.Reserved80 == 0 &&
            (e.Zeilenindex < 0 || static_cast<std::size_t>(e.Zeilenindex) >= Order.Elemente.size())) {
            ShowNcFileError(Ctx, EINVAL, path);
            return false;
        }
        if (Selected(e, Order))
            selected.push_back(k);
    }
    // Nothing selected: no file is created and the call succeeds.
    if (selected.empty())
        return true;

    NcFile F(Ctx.CodePage);
    WriteNcFileStart(F, Ctx, "", 3, Job);
    WriteNcHeaderLine(F, Ctx, path, OrderName, MaterialName, OrderFileName, Job, Order, Material, false, true);
    int partNo = 0;
    for (int32_t k : selected) {
        TSTKL& row = *Order.Elemente[static_cast<std::size_t>(Job.Teile.Data[k].Zeilenindex)];
        // Both quantities are the row quantity; the last flag tells whether the row has corner
        // data.
        WriteNcPartLine(F, ++partNo, row.stuck, row.stuck, row, false, HasCornerData(row));
    }
    // The index line gets one slot per selected part; PatchPlanOffset fills the slots as each
    // program starts.
    std::size_t indexPos = WriteNcIndexLine(F, static_cast<int>(selected.size()));
    int program = 0;
    for (int32_t k : selected) {
        const TOptiTeil& entry = Job.Teile.Data[k];
        const TSTKL& row = *Order.Elemente[static_cast<std::size_t>(entry.Zeilenindex)];
        // Keeps the index position from before the patch, for ClearEmptyPlanOffset.
        const std::size_t slot = indexPos;
        if (!PatchPlanOffset(F, indexPos)) {
            ShowNcFileError(Ctx, EINVAL, path);
            return false;
        }
        // The byte count at the program's start lets ClearEmptyPlanOffset see whether the program
        // wrote anything.
        const std::size_t start = F.byteCount();
        NcfProgram prog(F, row, entry, Order, Material, ++program, Ctx.Settings);
        prog.run();
        // A part with nothing to do has no program: its slot must not point
        // at the next part's passes.
        ClearEmptyPlanOffset(F, slot, start);
    }
    // Closes the file's programs before the file is committed.
    F.line("E");
    return CommitNcFile(Ctx, F, path);
}

} // namespace velto
