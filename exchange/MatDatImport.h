// The material master import: one *.MATDAT file replaces every material
// file of the material folder, the edge list Kanten.txt and the
// configuration Konfig.txt. Logic only; the main window's command hands in
// its file choice and its message box through TMatDatUi.
//
// A master is a text file of sections. A section starts with one of the
// lines "****////****Head", "****////****Mat", "****////****Kant",
// "****////****Konfig" (trimmed, any letter case) and ends at the first
// later line whose first 12 characters are exactly "****////****"; that
// line may start the next section. Sections are taken in the order Head,
// any number of Mat, Kant, Konfig; a start line out of that order is
// skipped with the lines of its section.
#pragma once

#include "common/Records.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// The lines of a section, kept in pieces of a megabyte of memory (each line
// followed by a line feed, which no line holds): a section of a million
// short lines takes about the memory of its text, not a string for every
// line.
class TMatDatLines {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = std::string_view;
        const_iterator() = default;
        std::string_view operator*() const;
        const_iterator& operator++();
        const_iterator operator++(int);
        bool operator==(const const_iterator& Other) const { return piece_ == Other.piece_ && at_ == Other.at_; }

    private:
        friend class TMatDatLines;
        const_iterator(const std::vector<std::string>* Pieces, std::size_t Piece) : pieces_(Pieces), piece_(Piece) {}
        const std::vector<std::string>* pieces_ = nullptr;
        std::size_t piece_ = 0;
        std::size_t at_ = 0; // in the piece
    };
    using iterator = const_iterator;
    using value_type = std::string_view;

    void push_back(std::string_view Line);
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const_iterator begin() const { return const_iterator(&pieces_, 0); }
    const_iterator end() const { return const_iterator(&pieces_, pieces_.size()); }

private:
    std::vector<std::string> pieces_;
    std::size_t count_ = 0;
};

// The content of a master as read.
struct TMatDatMaster {
    TMatDatLines Head;   // listed in the success message
    TMMat Mats;          // one per Mat section, in file order
    TMatDatLines Kant;   // become Kanten.txt
    TMatDatLines Konfig; // become Konfig.txt
    bool HasHead = false;
    bool HasKant = false;
    bool HasKonfig = false;
};

// The delimiter every section line begins with.
inline constexpr const char* MatDatDelimiter = "****////****";

// Reads the lines of an open master (a file descriptor at its start), one
// at a time: only the lines of its sections are kept.
void ReadMatDat(int Handle, TMatDatMaster& Master);
// The same from lines in memory (UTF-8, without line ends).
void ReadMatDatLines(const std::vector<std::string>& Lines, TMatDatMaster& Master);

// The file name ends with ".MATDAT" (trimmed, any letter case).
bool IsMatDatFileName(const std::string& FileName);

// The first line of a material file written by the import:
// "O9999 " and the thickness in tenths of a millimetre, shortest form, a
// fraction with the system's decimal separator.
std::string MatDatOLine(Currency Materialstarke);

enum class TMatDatStatus {
    Imported,       // every file written
    WrongExtension, // not a *.MATDAT file: nothing changed
    Unreadable,     // the file cannot be opened: nothing changed
    Malformed,      // no Head section or no importable material: nothing changed
    MaterialHeld,   // a material file is open in a window: nothing changed
    NotWritten,     // a file could not be written or put in place: nothing changed
};

// A material of the master that has no file after the import, and why: its
// name is no file name (empty, a separator, ".."), or its file cannot be
// made (a name too long for the folder, a folder standing at its name).
struct TMatDatSkipped {
    std::string Name;
    std::string Reason;
};

struct TMatDatResult {
    TMatDatStatus Status = TMatDatStatus::Unreadable;
    TMatDatMaster Master;
    // The materials whose files were written, by file name ("Spanplatte.vmf").
    std::vector<std::string> Written;
    // The materials left out, in file order; the message names them.
    std::vector<TMatDatSkipped> Skipped;
    // The message for the operator (success or why nothing was changed).
    std::string Message;
};

// The import without dialogs: reads FileName completely and, when it is a
// usable master, writes the material files (Materiallistenpfad + name +
// ".vmf"), removes the material files it did not write, and replaces
// KantenDatei and KonfigDatei; Konfig.txt keeps the machine's folders and
// unit (section "System"). All these files are replaced together or not at
// all (SafeFileGroup): when one cannot be written or put in place, every old
// file stays as it was and the message names the file and the system's
// reason (NotWritten). A material whose name is not a plain file name
// (empty, a separator, "..") or whose file cannot be made is skipped, and
// the message names it with the reason instead of the plain success (when
// no material is left, nothing is changed). Does not reload the
// configuration defaults.
TMatDatResult ImportMatDat(const std::string& FileName);

// What the command needs of the screen.
struct TMatDatUi {
    // The open dialog for *.MATDAT files; False when cancelled.
    std::function<bool(std::string& FileName)> ChooseFile;
    // A message box with the caption ProgName (Flags: the MB_* icon).
    std::function<void(const std::string& Text, int Flags)> Message;
};

// The whole command of the main window after its drop-down panels are
// hidden: the file choice, the import, the message and, always (also after
// a cancelled dialog), LoadKonfigDefaults. A wrong extension shows nothing.
void MatDatImportCommand(const TMatDatUi& Ui);

} // namespace velto
