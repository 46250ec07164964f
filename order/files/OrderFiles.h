// Order files: one text file per material of an order (<base>.S01,
// <base>.S02 ...) with up to three companion files for grooves (.N0n),
// windows (.F0n) and extra machining, corner edges and mitre angles (.Z0n).
// The reader fills an order document from them; the writer rewrites them
// through the safe writer, so a failed save leaves the previous files.
//
// The routines here are the logic of the order window's LoadOrderFile and
// SaveOrderFile; the window keeps the names and calls them.
#pragma once

#include "common/Records.h"
#include "order/files/OrderUi.h"
#include "platform/FileLock.h"
#include "platform/SafeFile.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto {

class FolderListing;

// The numbers beyond 32 bits of one line of an order file that the order,
// as read, holds as other values (an integer field reads them as 0). A save
// asks before it writes what was read for them, until each is changed or
// the row, groove, window or material that holds it is gone.
struct TUnreadLine {
    // The kind of line: '1' and '2' the settings lines, 'H' the material
    // header, 'E' a row, 'N' a groove, 'F' a window, 'Z' a row's extra
    // data, 'B' a block, 'b' a block member.
    char Kind = 0;
    std::uint64_t Mark = 0;        // ReadMark of the row or material record
    const TBlock* Block = nullptr; // the block ('B', 'b')
    std::size_t Index = 0;         // the groove, window slot or member
    // Each such field (from 1) with its text as a save writes it from what
    // was read.
    std::vector<std::pair<std::size_t, std::string>> Fields;
    std::string File; // the file's name and the line, for the question
    std::string Line;
};

// The order an order window shows, with the state its files need.
struct TOrderDoc {
    TOrdDat Ord;
    // Path of the order's first file (.S01); for a collective order the .S00
    // file name without folder; UnbekanntName while untitled.
    std::string OrderFileName;
    // The first file (or the .S00) is held in the open-file registry while
    // the document lives; this is its registered path, empty when none.
    std::string HeldFile;
    bool CollectiveShown = false;
    std::vector<TSammelPos> CollectiveOrders;
    // The first line read with a number beyond 32 bits (read as 0, or as a
    // value no field takes), empty when none; told on opening.
    std::string NumberBeyondRange;
    // The values read otherwise than their files held them, as far as the
    // order was not saved since.
    std::vector<TUnreadLine> UnreadLines;
    // The last save stopped on purpose, said to the operator, and no other
    // name is to be offered: the operator chose not to write such values,
    // another instance of the program kept the order for the whole wait, or
    // a material's name holds a character the files cannot (the materials
    // are to be renamed).
    bool SaveDeclined = false;
    // The last save was taken back, said to the operator: another program
    // removed or took over its journal while it ran, and the order's files
    // hold what that program left, which this one does not know.
    bool SaveTakenBack = false;

    TOrderDoc() = default;
    TOrderDoc(const TOrderDoc&) = delete;
    TOrderDoc& operator=(const TOrderDoc&) = delete;
    ~TOrderDoc();
    // Releases the held file (the window closes).
    void ReleaseFile();
};

// ---- Names ----

// Extension of material number k (from 1): .S01 ... .S09, .S10 ... .S99, .S100.
std::string OrderFileExtension(int k);
// The companion of an order file: the first letter of its extension replaced
// by Letter ('N', 'F' or 'Z'): x.S03 -> x.N03.
std::string CompanionFileName(const std::string& OrderFile, char Letter);
// An order name that may become a file name in the order folder: not empty,
// no "/" or "\", no "..", no control characters, no double quote.
bool IsValidOrderName(const std::string& Name);
// A collective order's file: the extension .S00, letter case aside.
bool IsCollectiveOrderFile(const std::string& Path);
// A file of the order Base (Name without folder): <Base>.S, .N, .F or .Z
// followed by digits, letter case aside; not the collective order <Base>.S00
// nor a companion named after it. Every file a save of the order writes or
// removes is one, and no other file is.
bool IsOrderFamilyFile(const std::string& Name, const std::string& Base);
// The files of the order Base in Folder now on disk (IsOrderFamilyFile), in
// whatever spelling they have there, sorted by name. Full paths.
std::vector<std::string> OrderFamilyFiles(const std::string& Folder, const std::string& Base);
// The order files of an order in Folder: the names matching <Base>.S
// followed by digits, without regard to case, sorted by name; the
// collective order <Base>.S00 is not one of them. Full paths. An
// interrupted save of the order is finished first (takeBackInterruptedSave);
// OneSave, when given, tells its result.
std::vector<std::string> FindOrderFiles(const std::string& Folder, const std::string& Base,
                                        bool* OneSave = nullptr);

// ---- Names shared with other orders ----

// An order and a collective order name their NC programs after themselves
// (NCBaseName: the name, "#" and the material, with < > ? \ | " * / : as
// "_"), and order X (X.S01 ...) and collective order X (X.S00) share the
// base name of their files. Two of them whose names give the same NC
// programs would delete and overwrite each other's programs.
//
// The order files (.S followed by digits) and collective orders (.S00) of
// Folder whose base name gives the NC programs that Base gives, letter case
// aside, Base's own spelling included. Full paths, sorted by name.
std::vector<std::string> NcNamesakes(const std::string& Folder, const std::string& Base);

// May an order (Collective false: <Base>.S01 ...) or a collective order
// (Collective true: <Base>.S00) be written under Base in Folder? The file
// that keeps it from that (full path): for an order a collective order of
// such a name, for a collective order an order of such a name, and for
// either one of its own kind whose name is spelt otherwise but gives the
// same NC programs ("A:B" beside "A_B"). Empty when it may be written: the
// order or collective order of that very name (letter case aside) is no
// obstacle, writing replaces it once the caller has asked. An empty Folder
// is the current folder.
std::string OrderBaseNameTaken(const std::string& Folder, const std::string& Base, bool Collective);

// The message refusing to write under a name that Taken holds (a result of
// OrderBaseNameTaken): the file's name, that it exists, and why the name
// cannot be used.
std::string BaseNameTakenMessage(const std::string& Taken);

// OrderBaseNameTaken with its refusal said: true, once BaseNameTakenMessage
// was shown through Ui, when Base may not be written in Folder.
bool RefuseTakenBaseName(const std::string& Folder, const std::string& Base, bool Collective, TOrderUi* Ui);

// ---- Saves and readers of one order at the same time ----

// Saves of one order keep apart from each other and from readers of it,
// across processes: a save holds the order's lock (FileGroupLock, an
// advisory lock on ".<base>.lock" beside the order's files) exclusively
// from before it looks at the files on disk until its files are in place,
// a reader holds it shared while it reads. Each waits at most this long
// for another process's save or reading of the order, then gives up with
// a message.
inline constexpr std::chrono::milliseconds OrderLockWait{5000};

// The lock file of the order Base in Folder: the lock of its save's file
// group (groupLockName of its journal).
std::string OrderLockName(const std::string& Folder, const std::string& Base);

// Holds the order of FileName (any of its files) for reading (shared) in
// Lock, waiting for a save under way. Empty when the order may be read;
// otherwise the message that says why not: another process's save kept it
// for the whole wait, or a lock file stands there that this user may not
// open: a save under way could not be told, and the reading, which
// completes an interrupted save's journal, could complete one still
// running. Where no lock can be had (a
// read-only folder, or something other than a plain file at the lock's
// name, which no save gets past) the order is read without it.
std::string LockOrderForReading(FileGroupLock& Lock, const std::string& FileName);

// Readers that copy an order elsewhere.
enum class TOrderCopy { ToMedium, Export };
// LockOrderForReading for such a reader: its messages say that the order
// was not copied to the medium, or not exported.
std::string LockOrderForReading(FileGroupLock& Lock, const std::string& FileName, TOrderCopy Copy);

// Test hook: how long saves and readers wait for the order's lock; zero
// restores OrderLockWait.
void setOrderLockWait(std::chrono::milliseconds Wait);

// Sets the wait of setOrderLockWait while it lives; the wait set before
// comes back however the scope ends (a test that fails half-way).
class OrderLockWaitScope {
public:
    explicit OrderLockWaitScope(std::chrono::milliseconds Wait);
    ~OrderLockWaitScope();
    OrderLockWaitScope(const OrderLockWaitScope&) = delete;
    OrderLockWaitScope& operator=(const OrderLockWaitScope&) = delete;

private:
    long long formerMs_;
};

// ---- Reading ----

// Takes back a save of the order Base in Folder that was interrupted while
// its new files were put in place (one journaled by a version that still
// completed its saves is completed instead), and removes what killed
// saves of it left beside its files (finishKilledSaves); nothing when
// there is none. FindOrderFiles runs it before it lists the files,
// LoadOrderFile before it reads its file, a save before it writes. False
// when the save still stands between two versions of the order's files (a
// journal of it, in any letter case of Base, could not be taken back: the
// folder cannot be written, by this user or at all, or this user may not
// read the journal): its files are then not read as one order, nor is the
// order saved over.
bool takeBackInterruptedSave(const std::string& Folder, const std::string& Base);
// The same in the order folder as Listing read it once for every order a
// collective order lists (finishKilledSaves with a listing).
bool takeBackInterruptedSave(FolderListing& Listing, const std::string& Base);

// The message refusing to read such an order: that a save of it was
// interrupted, and that it is finished once the order is opened where it
// can be written; then that the order was not opened, or (Copy) not
// copied to the medium, or not exported.
std::string OrderSaveInterruptedMessage(const std::string& Base);
std::string OrderSaveInterruptedMessage(const std::string& Base, TOrderCopy Copy);

// What a refusal over an interrupted save of the order Base in Folder says
// first: where a journal of it stands that this user may not read, that a
// save of the order by its owner (named) was interrupted and that this
// user may not read its journal, so that only that user or the
// administrator can finish it (by opening the order, or where no file of
// it exists, by saving an order of that name there). Where a later
// version of the program wrote its journal, that only such a version can
// finish the save; where the journal's first line names no version this
// program can read, that the journal cannot be read; either names the
// journal's file. Otherwise that the files are of two saves, and who can
// finish the save: in a folder with the sticky bit that this user may
// write in, the folder's owner, a user who owns every file of the order and
// the administrator, by name; in another folder this user may write in,
// that finishing it here failed and the next opening tries again;
// elsewhere (the first sentence of OrderSaveInterruptedMessage) a user who
// may write in the folder, where it can be written.
std::string SaveInterruptedText(const std::string& Folder, const std::string& Base);
// OrderSaveInterruptedMessage with that first sentence: the refusal the
// readers show.
std::string OrderSaveInterruptedMessage(const std::string& Folder, const std::string& Base);
std::string OrderSaveInterruptedMessage(const std::string& Folder, const std::string& Base, TOrderCopy Copy);
// The same where Base is an order a collective order lists: then the
// collective order is not opened.
std::string OrderSaveInterruptedInCollectiveMessage(const std::string& Folder, const std::string& Base);

// Opens the order of AnyOrderFile (any file of it) into Doc as the main
// window's open command does: under the order's lock (waiting for another
// instance's save of it), once an interrupted save is completed, every
// order file of it (FindOrderFiles) in name order, within the bounds on
// what an order holds. Doc takes the order's name and its first file
// (.S01). The messages of the reading are shown through Ui once the lock is
// given up, so that an operator reading one keeps no other instance's save
// of the order waiting. False when the name is no order's, the order stayed
// locked, or a file was refused (said through Ui; Doc is then untitled);
// true when every order file was read, also when there is none. A save
// of the order that was interrupted and cannot be finished here (the folder
// cannot be written: takeBackInterruptedSave) leaves files of two saves:
// nothing is read then, and Ui is told so.
bool OpenOrderFiles(TOrderDoc& Doc, const std::string& AnyOrderFile, TOrderUi* Ui);

// Reads one order file into Doc and appends its rows, blocks and
// per-material record, under the order's lock. With Collective, FileName is
// a .S00 file and every order it lists is read, each under its own lock.
// False when the file could not be opened, or when with it Doc would hold
// more than an order holds (MaxOrderRows rows, MaxOrderBlocks blocks,
// MaxRowGrooves grooves of a row, MaxFileMembers block members and
// MaxFileGrooves grooves in a file, MaxUnreadLines values read otherwise):
// Doc is then untitled, nothing of the file is added, and the message
// names what there is too much of; and when a save of its order was
// interrupted and cannot be finished here (takeBackInterruptedSave). A file
// with a number beyond 32 bits is said so to Ui and marked in
// Doc.NumberBeyondRange; the values it could not take are noted in
// Doc.UnreadLines. Messages are shown once the lock is given up.
bool LoadOrderFile(TOrderDoc& Doc, const std::string& FileName, bool Collective, TOrderUi* Ui);

// The most grooves, and block members, that one file of an order gives: a
// save writes no file larger than the readers take (MaxReadFileBytes), and
// it writes a groove as a line of at least ShortestGrooveLine bytes, a
// block or member line as one of at least ShortestMemberLine. So
// no order the program saves is refused by them, whether its members are
// in many blocks or all in one, and what a file gives an order in memory
// stays a small multiple of the file's size.
inline constexpr std::size_t ShortestGrooveLine = 25;
inline constexpr std::size_t ShortestMemberLine = 17;
inline constexpr std::size_t MaxFileGrooves = MaxReadFileBytes / ShortestGrooveLine;
inline constexpr std::size_t MaxFileMembers = MaxReadFileBytes / ShortestMemberLine;
// The most values read otherwise than their files held them (numbers
// beyond 32 bits, Doc.UnreadLines) in one order window. A save writes no
// such value: each integer field takes 32 bits.
inline constexpr std::size_t MaxUnreadLines = MaxOrderRows;

// What the bytes of an order file give an order, counted without building
// it: parts-list rows (E lines), blocks and their members (B lines).
struct TOrderFileRecords {
    std::size_t Rows = 0;
    std::size_t Blocks = 0;
    std::size_t Members = 0;
};
TOrderFileRecords CountOrderRecords(std::string_view Bytes);
// The parts-list rows (E lines) of the bytes of an order file.
std::size_t CountOrderRows(std::string_view Bytes);

// Whether a file that begins with Head (its first line, as far as Head
// reaches) can be an order or collective order file: not one an editor
// saved as UTF-16 (a byte-order mark, or a NUL byte in the first line) and
// not one that is no text at all. None of such a file's lines would be
// read: it would open empty, and be saved empty over itself. A NUL later
// in a damaged file is read past.
bool OrderFileIsText(std::string_view Head);
// FileName, and that it is no order file the program can read.
std::string NotOrderTextMessage(const std::string& FileName);
// The same for FileName listed in the collective order Collective: it is
// the collective order that is not opened.
std::string NotOrderTextInCollectiveMessage(const std::string& Collective, const std::string& FileName);

// Sorts the rows by ZeilenNr, keeping the order of equal positions.
void SortRowsByListPos(TOrdDat& Ord);

// One opening that reads several order files into one order (an order's
// files, or the files a collective order lists), one after the other. After
// each file the order is as if its ids had been made unique, its material
// looked up and its rows sorted over the whole order; the work is done on
// what each file added, and the rows are sorted once, at the end. The files
// only append rows, blocks and material records while it lives.
class TOrderReading {
public:
    explicit TOrderReading(TOrdDat& Ord);
    ~TOrderReading();
    TOrderReading(const TOrderReading&) = delete;
    TOrderReading& operator=(const TOrderReading&) = delete;

    // The first material record whose material is Material (SameTextTrim);
    // null when none.
    TMOrd* FindMaterial(const std::string& Material);
    // Gives the rows added since the last call (at the first call: every
    // row) ids of their own, none of them 0: the rows before keep their
    // ids, each added row whose id a row before it has, or whose id is 0,
    // takes the largest id + 1 (the lowest id no row has once the largest
    // id is the largest number), and the members of its material's blocks
    // follow it.
    void MakeAddedRowIdsUnique();
    // Sorts the rows by ZeilenNr (SortRowsByListPos) once MakeAddedRowIdsUnique
    // ran: the order a sort after every file read would give.
    void SortRows();

private:
    struct State;
    TOrdDat& ord_;
    std::unique_ptr<State> state_;
};

// Removes every per-material record whose material name repeats that of
// an earlier one (trimmed, any letter case).
void RemoveDuplicateMaterials(TOrdDat& Ord);

// Fills a new per-material record as the reader creates one.
void InitNewMOrd(TMOrd& M, const std::string& Material, const std::string& NCName, Currency Thickness);

// ---- Writing ----

// Writes the whole order: FileName is the path of the first file (.S01).
// The order's files change together (PutOrderFiles): all new files are
// written beside the old ones first, then put in place and every other
// file of the order on disk removed (materials the order no longer has,
// companion files no longer needed, older spellings of its files). A save
// interrupted before that leaves the previous files; one interrupted while
// putting them in place is completed when the order is next read or saved.
// Returns False, with every previous file kept and the reason said to Ui,
// when any file could not be written, or a file of the order, or its
// folder, is write-protected or held elsewhere. Once saved, Doc holds the
// new first file in place of the one it held. While the order holds
// a value of Doc.UnreadLines unchanged, Ui is asked first; on any answer
// but Yes nothing is written, False is returned and Doc.SaveDeclined set.
// Two saves of the order never interleave, in one process or in two: a
// save waits for another one under way (OrderLockWait at most) and then
// writes the whole order; when the other does not end within that time it
// writes nothing, says so to Ui, returns False and sets Doc.SaveDeclined.
// So does a save of an order whose material names hold characters the
// code page of its files lacks: it names them and the materials, which are
// to be renamed. A save whose journal another program removed or took over
// while it ran (TOrderPut::TakenBack) says so to Ui, returns False and sets
// Doc.SaveTakenBack.
// While a link, a folder or a pipe stands at the name of the order's lock
// (or of its journal), or a lock file there that this user may not open,
// nothing is written (reported to Ui).
// A save that wrote the order clears Doc.UnreadLines.
bool SaveOrderFile(TOrderDoc& Doc, const std::string& FileName, TOrderUi* Ui);

// ---- Putting an order's files in place ----

// One file of an order as a save writes it: its path, its bytes as they go
// to disk, and what the operator is told when it cannot be written (empty:
// that it cannot be created); the system's reason follows on a line of its
// own.
struct TOrderFileBytes {
    std::string Path;
    std::string Bytes;
    std::string Failure;
};

// The failure of a file of material Material that a save could not write:
// Letter 'S' its order file, 'N', 'F' or 'Z' its grooves, windows or extra
// machining.
std::string OrderFileFailure(char Letter, const std::string& Material);

// What PutOrderFiles writes for, which its refusals name: a save of the
// order, or its copy to a removable medium.
enum class TOrderPutFor { Save, Medium };

enum class TOrderPut {
    Written,     // every file in place, no file of the older order left
    Refused,     // nothing changed, and the operator was told why
    FirstFailed, // the same, the first file (Files' first) not written
    Busy,        // another save or reading kept the order for the whole wait
    TooLarge,    // nothing changed: a file would be larger than the readers take
    TakenBack,   // another program removed or took over the journal while
                 // the files were put in place: they are as it left them,
                 // which is not known here (the operator was told so)
};

// Replaces the order Base in Folder with Files (its first file first), the
// one way every save of an order goes, the order window's and the
// import's: under the order's lock (OrderLockWait at most), whole or not
// at all (SafeFileGroup, with the order's journal), and removing every
// file of the order on disk that Files do not replace (materials,
// grooves, windows or extra machining it no longer has, in any spelling).
// A file of the order that is write-protected, or that a window of this
// program other than Holder's (nullptr: any window) or another instance
// holds, in any spelling, is neither replaced nor removed: nothing is
// written. So is one of another user in a folder with the sticky bit, which
// this user may neither replace nor remove there (AnotherUsersFileMessage
// names it and its owner), and so is an order whose interrupted save could
// not be finished (takeBackInterruptedSave). Where another user's journal that
// this user may not remove stands at the order journal's name, the save
// keeps a journal of this user's own (".<base>.journal-<user id>"), which
// the order's readings and saves finish as well. Every refusal is said to
// Ui, with the file and the system's reason where there is one. Placed
// runs once the files are in place, while the order's lock still keeps
// other instances from opening it. Should the disk report an error once
// the files are in place, Ui is told so (an error), and the files are
// Written; so is an older file set aside that could not be removed (a
// warning, where the disk reported no error).
TOrderPut PutOrderFiles(const std::string& Folder, const std::string& Base, const std::vector<TOrderFileBytes>& Files,
                        const void* Holder, TOrderUi* Ui, const std::function<void()>& Placed = {},
                        TOrderPutFor For = TOrderPutFor::Save);

// The first line of Doc.UnreadLines whose values the order still holds as
// read, in part; null when none. Values changed since, or gone with their
// row, are dropped from the list.
const TUnreadLine* FirstUnchangedLine(TOrderDoc& Doc);

// The text of one order file (UTF-8, CR LF) for material k (from 0). Used
// by the writer; exposed for tests and for the import's variant.
std::string FormatOrderFile(TOrdDat& Ord, std::size_t k);
std::string FormatGrooveFile(const TOrdDat& Ord, std::size_t k);
std::string FormatWindowFile(const TOrdDat& Ord, std::size_t k);
std::string FormatExtraFile(const TOrdDat& Ord, std::size_t k);

} // namespace velto
