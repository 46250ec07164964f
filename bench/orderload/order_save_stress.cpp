// order_save_stress: the two halves of the order-save checks run by
// tests/scripts/order_save_checks.sh.
//
//   order_save_stress save  DIR [ROWS [V]] saves DIR/Stress.S01 with versions
//                                         V, V + 1 ... (default 1) until killed
//   order_save_stress once  DIR V [ROWS] saves version V once; exit 1 when the
//                                         save reported a failure
//   order_save_stress check DIR          opens the order; exit 0 when every
//                                         value of every file is of one
//                                         version (printed), 2 when mixed
//   order_save_stress material DIR NAME  saves the material file
//                                         DIR/NAME.vmf; exit 1 on failure
//   order_save_stress race DIR TARGET    until terminated, swaps every
//                                         temporary file of the order's saves
//                                         in DIR for a link to TARGET and
//                                         back; prints how often it swapped
//
// Three materials make three order files with their companions; every value
// a save writes carries its version (see OrderGen.h).
#include "tests/support/OrderGen.h"

#include "materials/MaterialFile.h"
#include "order/files/OrderFiles.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <dirent.h>
#include <unistd.h>

using namespace velto;

namespace {

constexpr int Materials = 3;

bool saveVersion(const std::string& order, int version, int rows)
{
    TOrderDoc doc;
    test::fillOrder(doc, rows, Materials, version);
    return SaveOrderFile(doc, order, nullptr);
}

int check(const std::string& order, int rows)
{
    TOrderDoc doc;
    if (!OpenOrderFiles(doc, order, nullptr)) {
        std::printf("unreadable\n");
        return 2;
    }
    const int version = test::orderVersion(doc, rows, Materials);
    if (version < 0) {
        std::printf("mixed: %zu rows, %zu materials\n", doc.Ord.Elemente.size(), doc.Ord.Materialien.size());
        return 2;
    }
    std::printf("%d\n", version);
    return 0;
}

volatile std::sig_atomic_t stopRacing = 0;

// Swaps the save's temporary files (the sources its journal renames from)
// between the plain file and a link to Target, as someone sharing the
// folder might, to catch a save that renames a link in.
int race(const std::string& dir, const std::string& target)
{
    std::signal(SIGTERM, [](int) { stopRacing = 1; });
    long swaps = 0;
    while (!stopRacing) {
        DIR* d = ::opendir(dir.c_str());
        if (!d)
            return 1;
        std::vector<std::string> temps;
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name[0] == '.' && name.find("Stress.") != std::string::npos && name.ends_with(".tmp"))
                temps.push_back(dir + "/" + name);
        }
        ::closedir(d);
        for (const std::string& t : temps) {
            if (::rename(t.c_str(), (t + "~").c_str()) != 0)
                continue;
            if (::symlink(target.c_str(), t.c_str()) == 0)
                ++swaps;
            ::usleep(50);
            ::unlink(t.c_str());
            ::rename((t + "~").c_str(), t.c_str());
        }
    }
    std::printf("%ld swaps\n", swaps);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: order_save_stress save|once|check DIR ...\n");
        return 64;
    }
    const std::string mode = argv[1];
    const std::string order = std::string(argv[2]) + "/Stress.S01";
    if (mode == "save") {
        const int rows = argc > 3 ? std::atoi(argv[3]) : 3000;
        for (int v = argc > 4 ? std::atoi(argv[4]) : 1;; ++v)
            saveVersion(order, v, rows);
    }
    if (mode == "once" && argc > 3) {
        const int rows = argc > 4 ? std::atoi(argv[4]) : 3000;
        return saveVersion(order, std::atoi(argv[3]), rows) ? 0 : 1;
    }
    if (mode == "check")
        return check(order, argc > 3 ? std::atoi(argv[3]) : 3000);
    if (mode == "material" && argc > 3) {
        TMatDat mat;
        mat.Param.Info[1] = argv[3];
        return WriteMaterialFile(std::string(argv[2]) + "/" + argv[3] + ".vmf", mat) ? 0 : 1;
    }
    if (mode == "race" && argc > 3)
        return race(argv[2], argv[3]);
    return 64;
}
