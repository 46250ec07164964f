// A collective order (.S00) and one order file it may list (parts in that
// order; the order file is C1.S01 in the order folder), opened as the main
// window opens a collective order. One that opens is saved and opened
// again: the second reading must give the same order, and a second save the
// same collective order file.
#include "FuzzOrderText.h"
#include "FuzzSupport.h"

#include "common/Paths.h"
#include "order/files/CollectiveOrder.h"
#include "tests/support/FileBytes.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    Stucklistenpfad = fuzz::folder();
    const auto p = fuzz::parts(data, size, 2);
    const std::string s00 = fuzz::writeInput("C.S00", p[0]);
    fuzz::writeInput("C1.S01", p.size() > 1 ? p[1] : std::string_view());
    TOrderDoc doc;
    if (!LoadCollectiveOrder(doc, s00, nullptr) || !SaveCollectiveOrderFile(doc, nullptr))
        return 0;
    const std::string saved = test::readBytes(s00);
    const std::string written = fuzz::orderText(doc.Ord);
    doc.ReleaseFile();
    TOrderDoc again;
    if (!LoadCollectiveOrder(again, s00, nullptr)) {
        std::fprintf(stderr, "the saved collective order does not open\n");
        std::abort();
    }
    if (const std::string read = fuzz::orderText(again.Ord); read != written)
        fuzz::readBackDiffers("collective order", written, read);
    if (!SaveCollectiveOrderFile(again, nullptr)) {
        std::fprintf(stderr, "the collective order read back does not save\n");
        std::abort();
    }
    if (const std::string resaved = test::readBytes(s00); resaved != saved)
        fuzz::readBackDiffers("collective order file", saved, resaved);
    return 0;
}
