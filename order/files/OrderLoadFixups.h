// What an order needs after its files were read and before the window
// shows it: the rows that are members of a block are marked (the editor
// protects them), and the machine values come from the configuration, not
// from the file.
#pragma once

#include "common/Records.h"

#include <string>

namespace velto {

// Whether Row is a member of Block: a member refers to it by its ElemId,
// within the block's material.
bool IsBlockMember(const TBlock& Block, const TSTKL& Row);

// Sets Blockteil of every row that a member of a block refers to (by its
// ElemId, within the block's material) and clears it on every other row.
void MarkBlockMembers(TOrdDat& Ord);

// Re-reads the machine values of P from KonfigFile: [Maschine] Stufenlos,
// Schnitthohen (truncated), Stufe1 .. Stufe8, Schnittgeschwindigkeit,
// maxGehrungswinkel; [Auftrag] FSohneVorritzer, AnschnittohneSeitendruck.
// Lowers Schnittstufe to Schnitthohen and sets OrdReserve6 (OrdZahl4) to 1.
void ReloadMachineSettings(TOrdParam& P, const std::string& KonfigFile);

// Both of the above, run once an order has been read.
void FinishOrderRead(TOrdDat& Ord, const std::string& KonfigFile);

} // namespace velto
