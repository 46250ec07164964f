#include "kernel/Bands.h"

#include <algorithm>

namespace kalvi {

TBandEnde CloseBand(const TGrafikListe& Band, bool Last, const TOptiDat& Job, int32_t Besaumzugabe, int32_t Breite,
                    int32_t Raum, int32_t& Offset, TGrafikListe& Into)
{
    const size_t start = Into.size();
    for (size_t i = 1; i < Band.size(); ++i) {
        TGrafikElement e = Band[i];
        if (e.Art == ART_ENDREST) {
            if (!Last)
                continue;
            e.Art = ART_RESTSTREIFEN;
            e.Lange = 0;
        }
        e.Y += Offset;
        Into.push_back(e);
    }
    for (size_t i = start; i < Into.size(); ++i)
        if (Into[i].Art == ART_STREIFEN || Into[i].Art == ART_RESTSTREIFEN)
            Offset += Into[i].Lange;

    TBandEnde ende;
    auto element = [&](int32_t art, int32_t lange, int32_t y) {
        TGrafikElement e = Element(art, lange, Breite, 0, y);
        e.Gedreht = 1;
        return e;
    };
    if (Last) {
        // No separator.
    } else if (Job.Besaumung <= 0) {
        Into.push_back(element(ART_RESTSTREIFEN, Job.Blockung, Offset));
        Offset += Job.Blockung;
        ende.Trenner = Job.Blockung;
    } else if (Into.size() > start && Into.back().Art == ART_SCHNITT) {
        TGrafikElement& schnitt = Into.back();
        schnitt.Lange /= 2;
        TGrafikElement kopie = schnitt;
        kopie.Y = schnitt.Y + schnitt.Lange;
        ende.Trenner = schnitt.Lange;
        Into.push_back(element(ART_RESTSTREIFEN, 0, kopie.Y));
        Into.push_back(kopie);
    } else {
        const int32_t halb = Besaumzugabe / 2;
        // The band's strips before the separator is added.
        int32_t streifen = 0;
        for (size_t i = start; i < Into.size(); ++i)
            if (Into[i].Art == ART_STREIFEN || Into[i].Art == ART_RESTSTREIFEN)
                streifen += Into[i].Lange;
        Into.push_back(element(ART_SCHNITT, halb, Offset));
        Offset += halb;
        Into.push_back(element(ART_RESTSTREIFEN, 0, Offset));
        Into.push_back(element(ART_SCHNITT, halb, Offset));
        Offset += halb;
        // The last strip grows by Besaumzugabe, but the recording lays the
        // first cut behind it: it grows no further than the band may reach.
        int32_t mehr = Besaumzugabe;
        if (mehr > 0)
            mehr = std::clamp(Raum - streifen - halb, 0, mehr);
        for (size_t i = Into.size(); i-- > start;)
            if (Into[i].Art == ART_STREIFEN) {
                Into[i].Lange += mehr;
                break;
            }
        ende.Trenner = halb;
        ende.Verlangert = true;
    }
    // The band's strips cover their own closing trim cut, but the recording
    // lays the separator's two cuts behind them: they take board length too.
    if (!Last && Job.Besaumung > 0)
        ende.Schnitte = 2 * ende.Trenner;
    for (size_t i = start; i < Into.size(); ++i)
        if (Into[i].Art == ART_STREIFEN || Into[i].Art == ART_RESTSTREIFEN)
            ende.Streifen += Into[i].Lange;
    return ende;
}

} // namespace kalvi
