// An order of one material: .S01 with its .N01, .F01 and .Z01 companions
// (input parts in that order), opened as the main window opens an order.
// An order that opens is saved under another name (the operator saying Yes
// to every question) and opened again: the second reading must give the
// same order as the first (every file it would write is the same).
#include "FuzzOrderText.h"
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include <dirent.h>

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
    fuzz::SaysYes yes;
    if (!SaveOrderFile(doc, fuzz::folder() + "G.S01", &yes))
        return 0;
    const std::string written = fuzz::orderText(doc.Ord);
    // The saved order is opened as by another window once this one is closed.
    doc.ReleaseFile();
    TOrderDoc again;
    if (!OpenOrderFiles(again, fuzz::folder() + "G.S01", nullptr)) {
        std::fprintf(stderr, "the saved order does not open\n");
        std::abort();
    }
    if (const std::string read = fuzz::orderText(again.Ord); read != written)
        fuzz::readBackDiffers("order", written, read);
    return 0;
}
