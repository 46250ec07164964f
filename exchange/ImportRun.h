// One import run: reads an import driver, runs the driver's converter on
// every input file, reads the files line by line into parts-list elements,
// composite blocks and materials with stock boards, and writes the result
// as material files (merged, created, or renamed to another material) and
// as one order per order key (order files with their companions).
//
// The import window TFormImp owns one TImportRun and answers its questions
// through TImportUi; tests drive the run directly.
#pragma once

#include "common/Records.h"
#include "exchange/ImportDriver.h"
#include "exchange/ImportNotes.h"
#include "order/files/OrderUi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto {

// What the import asks of its window: message boxes (TOrderUi::MessageBox),
// the choice of another material file (TOrderUi::ChooseMaterialFile) and
// the choice of an order file; and how many notes its message box names
// one by one (the others it counts).
class TImportUi : public TOrderUi {
public:
    virtual std::size_t NamedNotes() const { return 2; }
    // The save dialog of an order: FileName holds the proposed name on entry
    // and the chosen path without extension on return. False when cancelled.
    virtual bool ChooseOrderFile(const std::string& InitialDir, const std::string& Title, std::string& FileName)
    {
        (void)InitialDir;
        (void)Title;
        (void)FileName;
        return false;
    }
};

// Texts of the import's own messages (language file, section FORMMAIN).
std::string ImportTextNoConversion(); // the converter left no new file for an input
std::string ImportTextNoMaterial();   // an order key none of whose elements has a material to write
std::string ImportTextNotes();        // caption of the list of what is not imported as the files give it
// After a material file's name: it holds more boards, remnants or filler
// parts than the lists take, so the import does not write into it.
std::string ImportTextOverfullMaterial();
// After a material file's name: the import's boards would give it more
// standard boards than a material file holds, so the import does not write it.
std::string ImportTextTooManyBoards();

class TImportRun {
public:
    TImportRun() = default;
    TImportRun(const TImportRun&) = delete;
    TImportRun& operator=(const TImportRun&) = delete;

    // The whole run: driver, converter, reading, then material files and
    // orders. DriverFile is a file name in TreiberPfad; Files holds full
    // paths and is replaced by the files actually read (converter output).
    void ImportFiles(const std::string& DriverFile, std::vector<std::string>& Files, TImportUi* Ui);

    // ---- Steps, in the order ImportFiles runs them ----

    // Reads section Daten of the driver. False when DriverFile is not a plain
    // file name (nothing else is done then).
    bool ReadDriver(const std::string& DriverFile);
    // Runs the driver's converter on every file and replaces each entry by
    // its converted file. Entries whose conversion left no new file are
    // dropped, with a message. False when the driver names a converter that
    // does not exist: nothing may be read then.
    bool RunConverter(std::vector<std::string>& Files, TImportUi* Ui);
    void LoadFieldDefinitions();
    // Reads every file (header captions, lines, duplicate materials), then
    // notes the elements whose material the material list lacks; what an
    // earlier reading of the run built is dropped first. False when
    // the files hold more rows than the program holds (MaxOrderRows, all
    // files together): the reading stops at the first row past the bound,
    // says so with the file and line, and keeps nothing it read, so that
    // the steps after it have nothing to tell or write.
    bool ReadFiles(const std::vector<std::string>& Files, TImportUi* Ui);
    // Before anything is written: names what is not imported as the files
    // give it, in one message: the first notes (as many as Ui's box names),
    // and how many more the import window's list holds (the notes held)
    // and how many it does not. The import goes on afterwards.
    void TellNotes(TImportUi* Ui);
    // One file, as ReadFiles reads each; false when it cannot be read or
    // passes the bound of rows (as ReadFiles says).
    bool ReadImportFile(const std::string& FileName, bool IsMaterialList, TImportUi* Ui);
    void SetCaptionColumn(const std::string& Caption, int Column);
    void RemoveDuplicateMaterials();
    // The material step (every material of the list) and the order step
    // (every distinct order key).
    void WriteMaterials(TImportUi* Ui);
    void WriteOrders(TImportUi* Ui);

    // ---- Field extraction from the current line (8-bit text) ----
    std::string GetFieldValue(const TImpDat& Def) const;
    std::string GetSubFieldValue(const TImpDat& Def, int Offset, int Width) const;

    // ---- Output routines ----
    bool MergeMaterialFile(const std::string& FileName, std::size_t Index, TImportUi* Ui);
    bool CreateMaterialFile(const std::string& Name, std::size_t Index, TImportUi* Ui);
    // Writes one order: FileName is the chosen .S01 path. Every refusal is
    // said to Ui; FirstFailed: the first file could not be written, and
    // nothing was; Refused: nothing was written for another reason (a file
    // of the order held elsewhere or write-protected, the order busy).
    enum class TOrderWrite { Written, FirstFailed, Refused, NoMaterial };
    TOrderWrite WriteImportOrder(const std::string& FileName, const std::string& AufKB, TImportUi* Ui);
    // The converter program a driver value names: a plain file name looked up
    // without regard to case in the Daten folder, then in the program folder
    // (where the build puts KXDAT2CSV); a Windows ".exe" suffix may be
    // missing. Empty when there is no such executable file.
    static std::string FindConverter(const std::string& KonvEXE);

    // ---- What the run read and wrote ----
    const TImportDriver& Driver() const { return driver_; }
    // The column of each parts-list field (from the driver or the captions).
    const TImportSTKLDef& STKLDef() const { return stklDef_; }
    const std::vector<std::unique_ptr<TSTKL>>& Elemente() const { return elemente_; }
    const std::vector<std::unique_ptr<TBlock>>& Blocke() const { return blocke_; }
    const std::vector<std::unique_ptr<TMOrd>>& Materialien() const { return materialien_; }
    // Distinct order keys, in element order.
    const std::vector<std::string>& Auftrage() const { return auftrage_; }
    // What is not imported as the files give it, in file and line order
    // (the notes on a whole file first).
    const TImportNotes& Notes() const { return notes_; }
    // Paths of the files written, in order.
    const std::vector<std::string>& Written() const { return written_; }

private:
    friend struct TImportRunProbe;

    // The bytes of an input file in the input's code page; false, with a
    // message, when it cannot be read or is no text. Its lines are read
    // from them one at a time.
    bool readInputBytes(const std::string& FileName, std::string& Bytes, TImportUi* Ui) const;
    // False when a row passes the bound of rows (row_ is that row).
    bool readLines(const std::string& FileName, std::string_view Bytes, bool IsMaterialList);
    // Says that the row in row_ passed the bound, and drops everything read.
    void refuseRows(TImportUi* Ui);
    void resetRead();
    // Header lines: each caption that names a field sets that field's
    // column; of a caption in more than one column the last one counts, and
    // a note names the columns and the one read.
    void mapHeaderCaptions(std::string_view Bytes);
    // The field's text; Default is the field's default text when it is
    // known already (the run's own definitions), else null.
    std::string fieldValue(const TImpDat& Def, const std::string* Default) const;
    std::string unscaledValue(const TImpDat& Def, const std::string* Default) const;
    // Why the row's size of 0 in Field is 0, as the row gives it.
    std::string zeroSizeReason(int Field) const;
    void noteElementsWithoutMaterial();
    // Builds the element of the current line; false when it is dropped for a
    // size of 0 (Why says which).
    bool readElementLine(std::string& Why);
    void readMaterialLine(bool HaveMaterialList);
    void updateAuftrage();
    // A material of the list with the sizes of its boards.
    struct TMaterialEntry {
        TMOrd* Mat = nullptr;
        std::set<std::pair<int64_t, int64_t>> Sizes; // Lange and Breite of each board
    };
    // The material of that name (SameTextTrim) in the material list, or null.
    TMaterialEntry* findMaterial(const std::string& Name);
    // Builds materialIndex_ anew after the material list changed otherwise
    // than by a line's new material or board.
    void indexMaterials();
    // Numbers of the current line, read as TextToCurr and StrToIntStrict
    // read them; a number beyond what its type holds reads as 0 and is
    // noted for the line, never wrapped.
    Currency currOf(const std::string& Text, const std::string& Name);
    int intOf(const std::string& Text, const std::string& Name);
    // A count of a structured field (grooves, windows, block members).
    int countOf(Currency Value, const TImpDat& Def);
    Currency curr(int Field);
    int integer(int Field);
    Currency matCurr(int Field);
    int matInt(int Field);
    std::string decode(const std::string& Bytes) const;
    std::string finish(std::string Bytes, const TImpDat& Def) const;
    std::string value(int Field) const;
    std::string matValue(int Field) const;
    // The separator in the input's code page, empty for the fixed layout;
    // worked out once for each driver separator.
    const std::string& inputSeparator() const;
    int inputCodePage() const;

    std::string driverPath_;
    TImportDriver driver_;
    TImportSTKLDef stklDef_;
    TImportMATDef matDef_;
    // The default text of every definition, worked out once per run: each
    // row asks for them.
    std::array<std::string, ImportSTKLCount> stklDefaults_;
    std::array<std::string, ImportMATCount> matDefaults_;
    mutable std::string separatorOf_;    // the driver separator inputSeparator_ was worked out for
    mutable bool separatorAscii_ = false; // and its code-page flag
    mutable std::string inputSeparator_;
    // What the reading builds, from the elements to the counters of the
    // row bound: resetRead() empties all of it, so that a reading starts
    // afresh and a refused one leaves nothing behind.
    std::string currentLine_; // bytes of the input's code page, without CR LF
    std::vector<std::unique_ptr<TSTKL>> elemente_;
    std::vector<std::unique_ptr<TBlock>> blocke_;
    std::vector<std::unique_ptr<TMOrd>> materialien_;
    std::unordered_map<std::string, TMaterialEntry> materialIndex_; // by sameTextKey of the name
    std::vector<std::string> auftrage_;
    TImportNotes notes_;
    TImportNote row_;              // file and line of currentLine_
    std::vector<TImportNote> elementRows_; // file and line of each element
    std::vector<std::string> valueNotes_;  // numbers of currentLine_ read as 0
    // The rows held so far: the rows that built an element, a material or a
    // board (each row once). A row that builds nothing (dropped for its
    // size, of a material already known) costs nothing to hold.
    std::size_t heldRows_ = 0;
    std::size_t builtRecords_ = 0; // elements, materials and boards built
    std::string lastPlakb_;        // material of the element built last
    bool haveElement_ = false;

    std::vector<std::string> written_;
    // The texts of the notes on a row, looked up once for each file read
    // (the notes of a damaged file take them line after line).
    struct TNoteTexts {
        std::string Zahlbereich, Fehlt, KeineZahl, IstNull, Bruchstueck, Umbruch;
    };
    TNoteTexts texts_;
    std::size_t rowBound_ = MaxOrderRows; // lowered by tests
    std::string matListName_;
};

} // namespace velto
