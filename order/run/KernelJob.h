// The kernel job of one material of a run: the order's rows of that
// material, the material's usable stock boards and (when the material uses
// them) its filler parts, with the fixed settings the program always sends.
#pragma once

#include "common/Records.h"
#include "kernel/KalviInterface.h"

#include <string>
#include <vector>

namespace velto {

// The job record together with the arrays it points to. The job's array
// pointers stay valid while the object lives and is not copied.
class TOptiJob {
public:
    TOptiJob() { Clear(); }
    TOptiJob(const TOptiJob&) = delete;
    TOptiJob& operator=(const TOptiJob&) = delete;

    void Clear();
    // Points the job's three arrays at the vectors below.
    void Bind();

    TOptiDat Job;
    std::vector<TOptiTeil> Teile;
    std::vector<TOptiPlatte> Platten;
    std::vector<TOptiTeil> Fullteile;
    // The run element list handed to the NC writers: one row per composite
    // entry of the job. The job holds no composite entries, so it stays
    // empty, and a run writes no block NC file.
    std::vector<TSTKL> RunElements;
};

// Fills Job for the material MaterialName of the order, whose rows are those
// that SameMaterial gives to it (the rows the parts-list test checked and
// the NC files hold); blocks stay out of the job. Mat is the material
// as the parts-list test read it from its file. Aussenlange and STDSlinks are
// the values of the settings page's edits "aussenlange" and "STDSlinks" in
// millimetres, whatever unit they show. Lengths go to the job in tenths of a
// millimetre, truncated toward zero; so does a board's number, the number
// its designation stands for (BoardNumberTenths).
void BuildOptiJob(const TOrdDat& Ord, const TMatDat& Mat, const std::string& MaterialName, Currency Aussenlange,
                  Currency STDSlinks, TOptiJob& Job);

} // namespace velto
