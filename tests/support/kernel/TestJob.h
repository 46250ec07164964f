// A job as tests, the command-line driver and the benchmark hold it: the job
// record plus the three arrays it points to, and the small text job format.
//
// Text format, one record a line, '#' starts a comment:
//   job    Key=Value ...   fields of TOptiDat (Schnittbreite=40 Modus=7 ...)
//   board  Key=Value ...   one TOptiPlatte (Typ Lange Breite Bestand Prioritat RandB1 ...)
//   part   Key=Value ...   one TOptiTeil of Teile (Lange Breite Stuckzahl Drehbar Kennung Gruppe ...)
//   filler Key=Value ...   one TOptiTeil of Fullteile
// Unlisted job fields take the main program's values (Modus 7, Richtung 1,
// Strategien 8, OhneAnzahlPrufung 1, minimum offcut 99999/99999/999.0 ...);
// boards default to Typ 1 and Bestand 9999, parts to Stuckzahl 1. Zahlindex
// and Zeilenindex default to the entry's own index.
#pragma once

#include "kernel/KalviInterface.h"

#include <optional>
#include <string>
#include <vector>

namespace kalvitest {

struct TestJob {
    TOptiDat Dat{};
    std::vector<TOptiTeil> Teile, Fullteile;
    std::vector<TOptiPlatte> Platten;

    TestJob();   // the main program's settings, no parts, no boards
    TestJob(const TestJob& o) : Dat(o.Dat), Teile(o.Teile), Fullteile(o.Fullteile), Platten(o.Platten) { Bind(); }
    TestJob& operator=(const TestJob& o)
    {
        Dat = o.Dat;
        Teile = o.Teile;
        Fullteile = o.Fullteile;
        Platten = o.Platten;
        Bind();
        return *this;
    }

    // Points the record's arrays at the vectors (after every change of them).
    TOptiDat* Bind();

    TOptiTeil& AddPart(int32_t lange, int32_t breite, int32_t stuck, uint8_t drehbar = 1);
    TOptiTeil& AddFiller(int32_t lange, int32_t breite, int32_t stuck, uint8_t drehbar = 1);
    TOptiPlatte& AddBoard(int32_t lange, int32_t breite, int32_t bestand = 9999, int32_t typ = 1);
};

// Reads the text format; on failure returns nothing and sets Error (with the
// line number).
std::optional<TestJob> ParseJobText(const std::string& text, std::string* Error = nullptr);
std::optional<TestJob> ReadJobFile(const std::string& path, std::string* Error = nullptr);
// The job in the text format, every field written, so that reading it back
// gives the same job record and arrays.
std::string FormatJobText(const TestJob& job);

// The result as text: status, code, duration, plans with their repetition
// counts and elements.
std::string FormatResult(const TOptiErgebins& erg, bool withElements = true);
std::string VersionText(const TOptiErgebins& erg);

} // namespace kalvitest
