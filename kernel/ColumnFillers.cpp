// The column fillers: the row fillers' code over the column axis policy.
#include "kernel/ColumnFillers.h"

namespace kalvi {

double FillColumnBest(TOptiThread& T, const TFillCall& c)
{
    // The large-part flag is taken but not used: columns stack copies of the
    // start part whatever its size.
    return ColumnFillers::FillRowBest(T, c.Start, *c.Counts, c.GrossTeil, c.Gruppe, c.AltStart, *c.Tiefe, *c.Liste,
                                      *c.Kand);
}

double FillColumnBestOfSix(TOptiThread& T, const TFillCall& c)
{
    return ColumnFillers::FillRowBestOfSix(T, *c.Counts, c.Gruppe, c.AltStart, *c.Tiefe, *c.Liste);
}

} // namespace kalvi
