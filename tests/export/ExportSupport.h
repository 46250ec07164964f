// Helpers of the export tests: a temporary folder, file bytes, and the
// globals a test changes restored afterwards.
#pragma once

#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

#include "common/Language.h"
#include "common/Paths.h"
#include "common/Units.h"

#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <string>

namespace velto::test {

// Keeps the path globals, the language file and the decimal separator of a
// test from leaking into the next one. The language is the shipped German
// file.
struct GlobalsGuard {
    std::string nc = NCDatenPfad, exp = Datenexportpfad, treiber = TreiberPfad, stkl = Stucklistenpfad;
    std::string prog = ProgPfad;
    std::string sep = DecimalSeparator();
    const LanguageFileScope german{std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/Deutsch.txt"};
    ~GlobalsGuard()
    {
        NCDatenPfad = nc;
        Datenexportpfad = exp;
        TreiberPfad = treiber;
        Stucklistenpfad = stkl;
        ProgPfad = prog;
        SetDecimalSeparator(sep);
    }
};

} // namespace velto::test
