// An order of one material: .S01 with its .N01, .F01 and .Z01 companions
// (input parts in that order), opened as the main window opens an order.
// An order that opens is saved under another name and opened again: the
// second reading must give the same order as the first (every file it
// would write is the same).
#include "FuzzSupport.h"

#include "order/files/OrderFiles.h"

#include <cstdio>
#include <cstdlib>

#include <dirent.h>

namespace {

// Everything an order writes: each material's order file and companions.
std::string orderText(velto::TOrdDat& Ord)
{
    using namespace velto;
    std::string all;
    for (std::size_t k = 0; k < Ord.Materialien.size(); ++k)
        all += FormatOrderFile(Ord, k) + "\n#N#\n" + FormatGrooveFile(Ord, k) + "\n#F#\n" + FormatWindowFile(Ord, k)
            + "\n#Z#\n" + FormatExtraFile(Ord, k) + "\n#FILE#\n";
    return all;
}

// The first line where the two differ, from each.
void reportDifference(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const std::size_t from = a.rfind('\n', i == 0 ? 0 : i - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    auto lineOf = [start](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
    std::fprintf(stderr, "order read back differs at byte %zu\nfirst:  %s\nsecond: %s\n", i, lineOf(a).c_str(),
                 lineOf(b).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    const auto p = fuzz::parts(data, size, 4);
    static const char* names[] = {"F.S01", "F.N01", "F.F01", "F.Z01"};
    for (std::size_t i = 0; i < 4; ++i)
        std::remove((fuzz::folder() + names[i]).c_str());
    for (std::size_t i = 0; i < p.size(); ++i)
        fuzz::writeInput(names[i], p[i]);
    TOrderDoc doc;
    if (!OpenOrderFiles(doc, fuzz::folder() + "F.S01", nullptr))
        return 0;

    // Saved under a name of its own, with no file of an earlier save left.
    if (DIR* d = ::opendir(fuzz::folder().c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind("G.", 0) == 0)
                std::remove((fuzz::folder() + e->d_name).c_str());
        ::closedir(d);
    }
    if (!SaveOrderFile(doc, fuzz::folder() + "G.S01", nullptr))
        return 0;
    const std::string written = orderText(doc.Ord);
    // The saved order is opened as by another window once this one is closed.
    doc.ReleaseFile();
    TOrderDoc again;
    if (!OpenOrderFiles(again, fuzz::folder() + "G.S01", nullptr)) {
        std::fprintf(stderr, "the saved order does not open\n");

        std::abort();
    }
    const std::string read = orderText(again.Ord);
    if (read != written) {
        reportDifference(written, read);
        std::abort();
    }
    return 0;
}
