// What the order files' reader, writer and names share: the lines a save
// writes (the reader compares what it read with them), the fields of the
// lines read, the lines read with numbers beyond 32 bits, and the journal and files of an order on disk.
// Used by the order files' own sources only; other callers use
// order/files/OrderFiles.h.
#pragma once

#include "order/files/OrderFiles.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velto::orderfiles {

// Corner edges in the order of the .Z line: hinten-links, hinten-rechts,
// vorne-links, vorne-rechts.
inline constexpr int cornerEdge[4] = {KanteHintenLinks, KanteHintenRechts, KanteVorneLinks, KanteVorneRechts};

// ---- The lines a save writes ----

// The row belongs to material M.
bool rowOf(const TSTKL& E, const TMOrd& M);
std::string settings1(const TOrdParam& P);
std::string settings2(const TOrdParam& P);
// A row's optimisation size as its line holds it: the cut size where the
// row has none. One below a tenth of a millimetre is none as well: written
// as 0, it would be read back as none and written with the cut size by the
// next save.
inline Currency optimisationSize(Currency Size, Currency CutSize)
{
    return Size.toTenths() == 0 ? CutSize : Size;
}
std::string eLine(const TSTKL& E);
std::string zLine(const TSTKL& E, bool ErsterStreifen, std::size_t Pos);
std::string headerLine(const TMOrd& M);
std::string blockLine(const TBlock& b);
std::string memberLine(const TBlock& b, const TBlockTeil& t);
std::string grooveLine(const TSTKL& E, const TNut& n);
// A window size the window file holds: one written as at least one tenth
// of a millimetre. A smaller one is written as 0, and a line with a size 0
// takes no window, so that the windows after it would move up one slot.
inline bool windowSizeWritten(Currency Size)
{
    return Size.toTenths() > 0;
}
// A window slot that holds a window (both sizes written above 0) of a row
// that has windows.
bool holdsWindow(const TSTKL& E, std::size_t Slot);
std::string windowLine(const TSTKL& E, std::size_t Slot);

// ---- The fields of a line read ----

// Field Field of Line: a number in tenths of a millimetre, one in units of
// 1/Factor, a whole number.
Currency tenths(int Field, const std::string& Line);
Currency units(int Field, const std::string& Line, int Factor);
int intField(int Field, const std::string& Line);
// The same for a text, without the NUL bytes of a damaged file (WithoutNul:
// NulDropped set when it held one). The writer writes no NUL either: in the
// header line the readers would refuse the whole file for it.
std::string textField(int Field, const std::string& Line, bool& NulDropped);

// The readers of a line's fields below return whether a text of the line
// held NUL bytes, which it is read without.
// A row's .E line into E.
bool readELine(const std::string& L, TSTKL& E);
// The extra machining of a row from its .Z line (the first one of its id
// that has a G tag); also the order's first-strip setting, and E's list
// position (the next one of Ord when the line has none).
bool readZLine(const std::string& L, TSTKL& E, TOrdDat& Ord);
// The order's first and second settings lines into P (the first holds no
// text).
void readSettings1(const std::string& L, TOrdParam& P);
bool readSettings2(const std::string& L, TOrdParam& P);

// ---- Lines read with numbers beyond 32 bits ----

// A line read with a number beyond 32 bits, and what it was read into. The
// line itself stays in its file's bytes: a damaged file may hold millions.
struct ReadBeyond {
    char kind = 0;          // as TUnreadLine::Kind
    char companion = 0;     // the companion ('N', 'F', 'Z') that holds the line; 0: the order file
    std::uint32_t at = 0;   // where the line starts in its file's bytes
    std::size_t index = 0;  // as TUnreadLine::Index
    TSTKL* row = nullptr;
    TMOrd* material = nullptr;
    TBlock* block = nullptr;
};

// The name of the file that holds a line and the line's text, for the
// question a save asks.
using ReadLineText = std::function<void(const ReadBeyond&, std::string& File, std::string& Line)>;

// How many of Lines the order, as read, holds otherwise than its file did
// (compared with the lines a save writes): those noteUnreadLines notes.
std::size_t countUnreadLines(const TOrdDat& Ord, const std::vector<ReadBeyond>& Lines, const ReadLineText& Text);
// Notes them in Doc.
void noteUnreadLines(TOrderDoc& Doc, const std::vector<ReadBeyond>& Lines, const ReadLineText& Text);

// ---- An order's files on disk ----

// The journal of an order's save: hidden, beside the order's files.
std::string orderJournal(const std::string& Folder, const std::string& Base);

// How long saves and readers wait for the order's lock (OrderLockWait, or
// what the test hook set).
std::chrono::milliseconds orderLockWait();
// FileName, that another instance holds the order, and (TailKey, of
// section ERROR) what was not done.
std::string busyMessage(const std::string& FileName, const char* TailKey);
// The lock file's name, that this user may not open it, and (TailKey)
// what was not done.
std::string deniedMessage(const std::string& LockFile, const char* TailKey);

} // namespace velto::orderfiles
