// The repetition count of a plan: the largest number of boards, at most the
// requested one, for which every piece stays within its limit. Stage 0 holds
// the required count, stage 1 the quantity, stage 2 the quantity plus the
// allowed extra pieces; a relaxed stage gives at most one board.
#include "kernel/RepeatCount.h"

#include "kernel/OptiThread.h"

namespace kalvi {

namespace {

int32_t PartLimit(const TOptiTeil& t, int32_t stufe)
{
    switch (stufe) {
    case 0:
        return t.Stuckzahl - t.Mindermenge;
    case 1:
        return t.Stuckzahl;
    default:
        return t.Stuckzahl + t.Mehrmenge;
    }
}

// Books c pieces into the first entry with Zahlindex == index that has room.
bool Book(std::vector<int32_t>& verbraucht, const std::vector<TOptiTeil>& list, int32_t index, int32_t c,
          int32_t stufe, bool filler)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].Zahlindex != index)
            continue;
        const int32_t limit = filler ? list[i].Stuckzahl : PartLimit(list[i], stufe);
        if (static_cast<int64_t>(verbraucht[i]) + c <= limit) {
            verbraucht[i] += c;
            return true;
        }
    }
    return false;
}

} // namespace

int32_t RepeatCount(TOptiThread& T, int32_t Anzahl, TGrafikListe& Plan)
{
    if (Plan.empty())
        return 0;
    // A request of nothing books nothing; taken literally it would jump to a
    // relaxed stage and book a board nobody asked for.
    if (Anzahl <= 0) {
        Plan[0].Stufe = 0;
        return 0;
    }
    std::vector<int32_t> teile(T.ArbTeile.size()), fuell(T.ArbFullteile.size());
    int32_t c = Anzahl;
    int32_t stufe = 0;
    for (;;) {
        for (size_t i = 0; i < teile.size(); ++i)
            teile[i] = T.ArbTeile[i].Verbraucht;
        for (size_t i = 0; i < fuell.size(); ++i)
            fuell[i] = T.ArbFullteile[i].Verbraucht;
        bool ok = true;
        for (size_t e = 1; e < Plan.size() && ok; ++e) {
            if (Plan[e].Art == ART_TEIL)
                ok = Book(teile, T.ArbTeile, Plan[e].Index, c, stufe, false);
            else if (Plan[e].Art == ART_FULLTEIL)
                ok = Book(fuell, T.ArbFullteile, Plan[e].Index, c, stufe, true);
        }
        if (ok) {
            Plan[0].Stufe = stufe;
            if (c > 0) {
                for (size_t i = 0; i < teile.size(); ++i)
                    T.ArbTeile[i].Verbraucht = teile[i];
                for (size_t i = 0; i < fuell.size(); ++i)
                    T.ArbFullteile[i].Verbraucht = fuell[i];
            }
            return c;
        }
        --c;
        if (c == 0 && stufe < 2) {
            ++stufe;
            c = 1;
        } else if (c <= 0) {
            // Stage 2 with nothing left to try: no board at all. (A trial
            // with 0 could still fail on an entry already booked past its
            // limit or on an index without entry; it must not count below 0.)
            Plan[0].Stufe = 2;
            return 0;
        }
    }
}

} // namespace kalvi
