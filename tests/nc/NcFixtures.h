// Shared helpers of the NC tests: a deterministic context, a temporary NC
// folder, the English language file, jobs and plans built by hand.
#pragma once

#include "tests/support/FileBytes.h"

#include "common/Language.h"
#include "common/Paths.h"
#include "kernel/KalviInterface.h"
#include "nc/NcTypes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nctest {

using velto::test::readBytes;

inline std::string golden(const std::string& name)
{
    return readBytes(std::string(VELTO_TEST_DIR) + "/golden/" + name);
}

// A temporary NC folder, the shipped English texts and a context whose
// clock, names and code page are fixed; messages are recorded.
class NcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString() + "/";
        ctx_.ProgName = "velto-plan";
        ctx_.ProgVersion = "1.0.0";
        ctx_.KernelVersion = "K1.0";
        ctx_.NcFolder = folder_;
        ctx_.CodePage = 1252;
        ctx_.Clock = [] {
            velto::NcDateTime t;
            t.Day = 14;
            t.Month = 12;
            t.Year = 2026;
            t.Hour = 9;
            t.Minute = 5;
            t.Second = 3;
            return t;
        };
        ctx_.ShowError = [this](const std::string& text, const std::string& caption) {
            messages_.push_back(text);
            captions_.push_back(caption);
        };
    }

    const velto::LanguageFileScope english_{std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/English.txt"};
    QTemporaryDir dir_;
    std::string folder_;
    velto::NcContext ctx_;
    std::vector<std::string> messages_;
    std::vector<std::string> captions_;
};

// A job with the settings the order window always sends.
inline TOptiDat standardJob(int32_t kerf)
{
    TOptiDat j{};
    j.Schnittbreite = kerf;
    j.NachfullOption = 1;
    j.RestZuStreifen = 1;
    j.OhneAnzahlPrufung = 1;
    j.MinRestLange = 99999;
    j.MinRestBreite = 99999;
    j.MinRestFlache = 999.0;
    j.Strategien = 8;
    j.Modus = 7;
    j.Richtung = 1;
    j.Serienteiler = 1;
    j.RestQuer = 1;
    return j;
}

inline TGrafikElement elem(int32_t art, int32_t index, int32_t lange, int32_t breite, int32_t x, int32_t y)
{
    TGrafikElement e{};
    e.Art = art;
    e.Index = index;
    e.Lange = lange;
    e.Breite = breite;
    e.X = x;
    e.Y = y;
    return e;
}

inline TGrafikElement board(int32_t repetitions, int32_t lange, int32_t breite, bool turned, double boardIndex)
{
    TGrafikElement e = elem(1, repetitions, lange, breite, 0, 0);
    e.Gedreht = turned ? 1 : 0;
    e.Wert = boardIndex;
    return e;
}

inline TOptiTeil part(int32_t zahlindex, int32_t row, int32_t quantity)
{
    TOptiTeil t{};
    t.Zahlindex = zahlindex;
    t.Zeilenindex = row;
    t.Reserved12 = -1;
    t.Stuckzahl = quantity;
    return t;
}

// Splits a file into lines (CR LF removed).
inline std::vector<std::string> lines(const std::string& bytes)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        out.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// The plan offsets of the T line.
inline std::vector<long> indexOffsets(const std::string& bytes)
{
    std::vector<long> out;
    for (const std::string& l : lines(bytes)) {
        if (l.rfind("T", 0) != 0 || l.size() < 5)
            continue;
        std::size_t p = 5;
        while (p + 15 <= l.size()) {
            out.push_back(std::stol(l.substr(p, 8)));
            p += 15;
        }
        break;
    }
    return out;
}

} // namespace nctest
