// A generated order for the order-file tools: Rows rows over Materials
// materials, every row with a groove and extra machining, every third with
// two windows. Version marks every value a save writes (the piece count,
// the groove depth, the window position and the mitre angle), so that a
// reader can tell whether all files of the order come from one save.
#pragma once

#include "common/Defaults.h"
#include "order/files/OrderFiles.h"

#include <memory>
#include <set>
#include <string>

namespace velto::test {

inline void fillOrder(TOrderDoc& Doc, int Rows, int Materials, int Version)
{
    TOrdDat& o = Doc.Ord;
    o.Elemente.clear();
    o.Materialien.clear();
    o.Param = DefOrdParam;
    o.Param.Serienfaktor = 1;
    for (int m = 0; m < Materials; ++m) {
        auto rec = std::make_unique<TMOrd>();
        const std::string name = "Platte " + std::to_string(m + 1);
        rec->Material = name;
        rec->NCName = "Bench#" + name;
        rec->Materialstarke = Currency::fromInt(19);
        o.Materialien.push_back(std::move(rec));
    }
    for (int i = 0; i < Rows; ++i) {
        auto e = std::make_unique<TSTKL>();
        InitSTKL(*e);
        e->Nr = i + 1;
        e->ElNr = 1000 + i;
        e->ZeilenNr = i + 1;
        e->Plakb = "Platte " + std::to_string(i % Materials + 1);
        e->Teilbez = "Teil " + std::to_string(i + 1);
        e->stuck = Version;
        e->Zuslange = Currency::fromInt(100 + i % 1000);
        e->Zusbreite = Currency::fromInt(80 + i % 700);
        e->drehbar = true;
        e->verwenden = true;
        TNut n;
        n.NutArt = 1;
        n.NutWert1 = Currency::fromInt(Version);
        n.NutWert3 = Currency::fromInt(500);
        e->Nuten.push_back(n);
        e->NutDaten = true;
        if (i % 3 == 0) {
            e->FensterDaten = true;
            for (int w = 0; w < 2; ++w) {
                e->Fenster[static_cast<std::size_t>(w)].FensterWert1 = Currency::fromInt(Version);
                e->Fenster[static_cast<std::size_t>(w)].FensterWert3 = Currency::fromInt(50);
                e->Fenster[static_cast<std::size_t>(w)].FensterWert4 = Currency::fromInt(40);
            }
        }
        e->GWlinks = Currency::fromInt(Version % 90);
        o.Elemente.push_back(std::move(e));
    }
}

// Fills every text of every row to its capacity, as the longest rows a
// save writes.
inline void fillEveryText(TOrderDoc& Doc)
{
    for (auto& r : Doc.Ord.Elemente) {
        TSTKL& E = *r;
        for (auto* text : {&E.AufPos, &E.Auftrag, &E.Belagikb, &E.Belagakb, &E.Zusinfo})
            *text = std::string(text->Capacity, 'x');
        E.Teilbez = std::string(E.Teilbez.Capacity, 'x');
        for (TKante& k : E.Kanten) {
            k.kb = std::string(k.kb.Capacity, 'x');
            k.info = std::string(k.info.Capacity, 'x');
        }
        E.TInfo1 = std::string(E.TInfo1.Capacity, 'x');
        E.TInfo2 = std::string(E.TInfo2.Capacity, 'x');
    }
}

// The version every value of an order filled by fillOrder carries, once it
// was saved and read back; -1 when the order is not whole (rows or
// materials missing) or mixes versions.
inline int orderVersion(const TOrderDoc& Doc, int Rows, int Materials)
{
    std::set<long long> versions;
    for (const auto& e : Doc.Ord.Elemente) {
        versions.insert(e->stuck);
        versions.insert(e->Nuten.empty() ? -1 : e->Nuten[0].NutWert1.toInt());
        if ((e->Nr - 1) % 3 == 0)
            versions.insert(e->FensterDaten ? e->Fenster[0].FensterWert1.toInt() : -1);
    }
    if (Doc.Ord.Elemente.size() != static_cast<std::size_t>(Rows)
        || Doc.Ord.Materialien.size() != static_cast<std::size_t>(Materials) || versions.size() != 1)
        return -1;
    return static_cast<int>(*versions.begin());
}

} // namespace velto::test
