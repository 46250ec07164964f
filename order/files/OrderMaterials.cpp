/*
 * Creates material files that an order's materials lack, books the order's usage into existing
 * material files, and edits the margin and gap values kept in a material file's first line.
 * CreateMissingMaterialFiles first drops duplicate materials, then asks about each missing file:
 * create it, or point the material at another file. BookMaterials holds each file in the
 * FileRegistry while it reads, adjusts and rewrites it, then flags the material in Ord.Buchungen.
 * OpenMarginGap keeps the file's bytes in the TMarginGap, and StoreMarginGap writes only while the
 * file still holds exactly those bytes.
 */
#include "order/files/OrderMaterials.h"

#include "materials/MaterialFile.h"
#include "common/Defaults.h"
#include "common/FieldText.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Version.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <cerrno>

namespace velto {

namespace {

const char* const NotBooked = "Material konnte nicht gebucht werden!";

void notBooked(TOrderUi* Ui, const std::string& Path)
{
    ShowMessage(Ui, fileNamePart(Path) + "\r" + NotBooked, ProgName, MbIconInformation);
}

} // namespace

// Returns false after a message when the material has no path or creation fails. With Index out of
// range, the file gets the default parameters and no boards.
bool WriteNewMaterialFile(TOrdDat& Ord, const std::string& Material, std::size_t Index, TOrderUi* Ui)
{
    const std::string path = MaterialFilePath(Material);
    if (path.empty()) {
        ShowMessage(Ui, NoCreat1 + " " + MaterialFileName(Material) + " " + NoCreat2, MsgBoxCaption, MbIconError);
        return false;
    }
    // Normalizes the shared DefMatParam in place, not a copy.
    NormalizeSwitches(DefMatParam);
    TMatDat mat;
    mat.Param = DefMatParam;
    // a new file carries no corrections and no tolerances
    mat.Param.Materialstarke = Currency();
    mat.Param.Nachschnittmass = Currency();
    mat.Param.ToleranzLangs = Currency();
    mat.Param.ToleranzQuer = Currency();
    if (Index < Ord.Materialien.size()) {
        const TMOrd& M = *Ord.Materialien[Index];
        mat.Param.Drehbarkeit = M.Drehbarkeit;
        // Each board is copied, so the order's boards are untouched; every copy takes the default
        // STDverwenden and Resstuck.
        for (TSTD b : M.Platten) {
            b.STDverwenden = DefSTD.STDverwenden;
            b.Resstuck = DefSTD.Resstuck;
            mat.Platten.push_back(b);
        }
    }
    int err = 0;
    if (!CreateMaterialFile(path, mat, &err)) {
        ShowMessage(Ui, NoCreat1 + " " + fileNamePart(path) + " " + NoCreat2, MsgBoxCaption, MbIconError);
        return false;
    }
    return true;
}

void CreateMissingMaterialFiles(TOrdDat& Ord, TOrderUi* Ui)
{
    auto& list = Ord.Materialien;
    // Removes later duplicates and keeps the first. j runs backwards so erasing does not skip
    // entries. With X, Y, X the third entry goes, and i stays a valid index for
    // WriteNewMaterialFile.
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = list.size(); j-- > i + 1;)
            if (SameMaterial(list[j]->Material.str(), list[i]->Material.str()))
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));

    for (std::size_t i = 0; i < list.size(); ++i) {
        TMOrd& M = *list[i];
        const std::string material = M.Material.str();
        // Blank names and materials whose file already exists need nothing.
        if (TrimText(material).empty() || MaterialFileExists(material))
            continue;
        if (!IsValidMaterialName(material)) {
            ShowMessage(Ui, NoCreat1 + " " + MaterialFileName(material) + " " + NoCreat2, MsgBoxCaption, MbIconError);
            continue;
        }
        // Any answer other than Yes or No, such as Cancel, leaves this material as it is and goes
        // on to the next one.
        const int answer = ShowMessage(Ui,
                                       Matnotexist1 + " \"" + material + "\" " + Matnotexist2 + "\r" + Matnotexist3,
                                       MsgBoxCaption, MbYesNoCancelInformation);
        if (answer == IdYes) {
            if (M.Platten.empty()) {
                // The default board, used whatever the default says, and
                // with no remnants counted (the file takes DefSTD's).
                TSTD b;
                InitSTDBoard(b);
                b.Nr = 1;
                b.Resstuck = 0;
                b.STDverwenden = true;
                M.Platten.push_back(b);
                // Drehbarkeit is set from the configuration only when the default board was added
                // here.
                M.Drehbarkeit = ReadIniInt("MaterialOpti2", "Drehbarkeit", 0, KonfigDatei) != 0 ? 1 : 0;
            }
            // Clears the price in the shared default parameters before the file is written from
            // them.
            DefMatParam.Preis = Currency();
            WriteNewMaterialFile(Ord, material, i, Ui);
        } else if (answer == IdNo) {
            std::string chosen;
            // Without a Ui, or when the chooser is declined, the material stays unchanged.
            if (!Ui || !Ui->ChooseMaterialFile(Materiallistenpfad, material + " " + txtandernin, chosen))
                continue;
            // The extension is forced to .vmf. If resolveNoCase yields a path, every row and
            // material is renamed to that file's base name. Otherwise a new file is written under
            // the original material name.
            chosen = changeFileExt(chosen, ".vmf");
            const std::string existing = resolveNoCase(chosen);
            if (!existing.empty()) {
                const std::string name = baseNamePart(existing);
                for (auto& row : Ord.Elemente)
                    if (SameMaterial(row->Plakb.str(), material))
                        row->Plakb = name;
                for (auto& m : Ord.Materialien)
                    if (SameMaterial(m->Material.str(), material))
                        m->Material = name;
            } else {
                WriteNewMaterialFile(Ord, material, i, Ui);
            }
        }
    }
}

// Lists the unbooked entries in Buchungen order; duplicates are kept.
std::vector<std::string> FillBookingList(const TOrdDat& Ord)
{
    std::vector<std::string> out;
    for (const TBuchung& b : Ord.Buchungen)
        if (!b.Gebucht)
            out.push_back(b.Material.str());
    return out;
}

// Returns how many ticked materials were booked. A material is skipped with a message when it is
// already booked, not in the order, has no file, is held or write-protected, or fails to read or
// write.
int BookMaterials(TOrdDat& Ord, const std::vector<std::string>& Ticked, bool Materialbuchen, bool Fullteilebuchen,
                  TOrderUi* Ui)
{
    // The address of this static identifies the booking as owner in acquire and release.
    static const int bookingOwner = 0;
    FileRegistry& reg = FileRegistry::instance();
    int booked = 0;
    for (const std::string& material : Ticked) {
        bool already = false;
        for (const TBuchung& b : Ord.Buchungen)
            if (b.Gebucht && SameMaterial(b.Material.str(), material))
                already = true;
        if (already) {
            ShowMessage(Ui, material + " " + LangText("Auftr", "istgebucht"), ProgName, MbIconInformation);
            continue;
        }
        TMOrd* M = nullptr;
        for (auto& m : Ord.Materialien)
            if (SameMaterial(m->Material.str(), material)) {
                M = m.get();
                break;
            }
        if (!M) {
            ShowMessage(Ui, material + "\r" + NotBooked, ProgName, MbIconInformation);
            continue;
        }
        const std::string path = MaterialFilePath(TrimText(material));
        if (path.empty() || !fileExists(path)) {
            ShowMessage(Ui, MaterialFileName(material) + "\r" + NotExist1, ProgName, MbIconInformation);
            continue;
        }
        // A material window (or another program) holding the file keeps
        // it, and so does a write-protected file.
        if (isWriteProtected(path) || !reg.acquire(path, &bookingOwner, FileShare::DenyWrite)) {
            ShowMessage(Ui, fileNamePart(path) + " " + Writeprotect1 + "\r" + NotBooked, ProgName, MbIconInformation);
            continue;
        }
        // A file with more boards, remnants or filler parts than a rewrite
        // keeps is not booked: the rewrite would drop them.
        TMatDat mat;
        TMaterialOverflow overflow;
        int err = 0;
        // A failed read or an overflow skips the rewrite, but the release below still runs.
        bool ok = ReadMaterialFile(path, mat, nullptr, &overflow) && !overflow.Any();
        if (ok) {
            if (Materialbuchen) {
                // Only the first board with STDverwenden is shortened: by aussenlange times Anzahl
                // for each used-board entry, clamped to zero at each step. Lange 1000, aussenlange
                // 300, Anzahl 2 then 3: 1000 - 600 = 400, then 400 - 900 < 0 gives 0.
                for (TSTD& board : mat.Platten) {
                    if (!board.STDverwenden)
                        continue;
                    for (const TBenutztePlatte& used : M->BenutztePlatten) {
                        board.Lange -= Ord.Param.aussenlange * used.Anzahl;
                        if (board.Lange.raw < 0)
                            board.Lange = Currency();
                    }
                    break;
                }
            }
            if (Fullteilebuchen) {
                for (const TFullteilEintrag& e : M->Fullteilliste) {
                    // Only the first filler part matching Nr, Lange and Breite is raised.
                    for (TFullteil& f : mat.Fullteile) {
                        if (f.Nr != e.Nr || f.Lange != e.Lange || f.Breite != e.Breite)
                            continue;
                        // The sum is taken in 64 bits and capped at MaxStuckzahl: Ist 8, Anzahl 5,
                        // Max 10 gives 10.
                        if (static_cast<std::int64_t>(f.IstStuckzahl) + e.Anzahl <= f.MaxStuckzahl)
                            f.IstStuckzahl += e.Anzahl;
                        else
                            f.IstStuckzahl = f.MaxStuckzahl;
                        break;
                    }
                }
            }
            ok = WriteMaterialFile(path, mat, &err);
        }
        // Releases on every path after a successful acquire, before any message is shown.
        reg.release(path, &bookingOwner);
        if (!ok) {
            // err is set only by WriteMaterialFile, so a failed read leaves it 0 and shows the
            // general message.
            if (err == EILSEQ)
                ShowMessage(Ui, UnwritableCharactersMessage(fileNamePart(path), UnwritableMaterialCharacters(mat)),
                            ProgName, MbIconInformation);
            else
                notBooked(Ui, path);
            continue;
        }
        bool flagged = false;
        // Flags every matching entry; if there is none, a booked entry is appended.
        for (TBuchung& b : Ord.Buchungen)
            if (SameMaterial(b.Material.str(), M->Material.str())) {
                b.Gebucht = true;
                flagged = true;
            }
        if (!flagged) {
            TBuchung b;
            b.Material = M->Material.str();
            b.Gebucht = true;
            Ord.Buchungen.push_back(b);
        }
        ++booked;
    }
    return booked;
}

namespace {

// Start and end of the blank-separated token n (from 1) of Line.
bool tokenSpan(const std::string& Line, int n, std::size_t& start, std::size_t& end)
{
    // Tokens are separated by spaces only, and a '\r' ends the last one. Tokens after a '\r' are
    // never counted. Returns false if the line has fewer than n tokens. In "X 12 5\r", n = 3 gives
    // the span of "5".
    std::size_t p = 0;
    for (int t = 1;; ++t) {
        while (p < Line.size() && Line[p] == ' ')
            ++p;
        if (p >= Line.size())
            return false;
        std::size_t e = p;
        while (e < Line.size() && Line[e] != ' ' && Line[e] != '\r')
            ++e;
        if (t == n) {
            start = p;
            end = e;
            return true;
        }
        p = e;
        if (p < Line.size() && Line[p] == '\r')
            return false;
    }
}

std::string firstLine(const std::string& Bytes)
{
    const std::size_t lf = Bytes.find('\n');
    // Without a '\n', the whole text is the line; a trailing '\r' is kept.
    return lf == std::string::npos ? Bytes : Bytes.substr(0, lf);
}

Currency tokenTenths(const std::string& Line, int n)
{
    std::size_t s = 0, e = 0;
    if (!tokenSpan(Line, n, s, e))
        return Currency();
    // The file holds tenths, so "25" reads as 2.5. A missing token reads as 0.
    return TextToCurr(Line.substr(s, e - s)) / 10;
}

} // namespace

bool OpenMarginGap(const std::string& Material, Currency Sageblattstarke, Currency STDSlinks, TMarginGap& Ctrl,
                   TOrderUi* Ui)
{
    // Ctrl is reset first, so a failed open leaves no old values behind.
    Ctrl = TMarginGap();
    Ctrl.Material = Material;
    Ctrl.Path = MaterialFilePath(Material);
    if (Ctrl.Path.empty() || !readFileBytes(Ctrl.Path, Ctrl.Bytes)) {
        ShowMessage(Ui, MaterialFileName(Material) + "\r" + NoZugriff, MsgBoxCaption, MbIconError);
        return false;
    }
    // An empty file has no stored corrections, so the base values are used as they are.
    if (Ctrl.Bytes.empty()) {
        Ctrl.MmInch5 = Sageblattstarke;
        Ctrl.MmInch1 = STDSlinks;
        return true;
    }
    const std::string line = firstLine(Ctrl.Bytes);
    Ctrl.Rand = tokenTenths(line, 2);
    Ctrl.Zwischenraum = tokenTenths(line, 3);
    Ctrl.MmInch1 = STDSlinks + Ctrl.Rand;
    Ctrl.MmInch5 = Sageblattstarke + Ctrl.Zwischenraum;
    return true;
}

Currency KeptMarginGap(Currency Effective, Currency Base, Currency Min, Currency Max)
{
    // Rounds the offset from Base; a value rounded past a limit moves back by one tenth only once,
    // so a value far outside a limit can stay outside it.
    const Currency tenth = Currency::fromTenths(1);
    Currency kept = Base + (Effective - Base).rounded(1);
    // Rounded past a limit, the nearest kept value on its side of it.
    if (kept > Max)
        kept -= tenth;
    if (kept < Min)
        kept += tenth;
    return kept;
}

bool StoreMarginGap(TMarginGap& Ctrl, Currency MmInch1, Currency MmInch5, Currency Sageblattstarke, Currency STDSlinks,
                    TOrderUi* Ui)
{
    if (Ctrl.Bytes.empty())
        return true; // nothing to keep corrections in
    std::string now;
    // Re-reads the file and compares it with the bytes from OpenMarginGap, so a change made since
    // then blocks the write.
    if (!readFileBytes(Ctrl.Path, now) || now != Ctrl.Bytes) {
        ShowMessage(Ui, fileNamePart(Ctrl.Path) + "\r" + NoZugriff, MsgBoxCaption, MbIconError);
        return false;
    }
    if (!FileRegistry::instance().mayWrite(Ctrl.Path)) {
        ShowMessage(Ui, fileNamePart(Ctrl.Path) + " " + Writeprotect1, MsgBoxCaption, MbIconError);
        return false;
    }
    std::string line = firstLine(Ctrl.Bytes);
    // rest starts at the '\n', if any, and is written back unchanged.
    const std::string rest = Ctrl.Bytes.substr(line.size());
    // Stored as tenths offsets from the base values, the inverse of tokenTenths.
    const std::string t2 = std::to_string((MmInch1 - STDSlinks).toTenths());
    const std::string t3 = std::to_string((MmInch5 - Sageblattstarke).toTenths());
    std::size_t s = 0, e = 0;
    // Token 3 is replaced, or appended before a trailing '\r'. If token 2 is missing too, " 0 "
    // adds a placeholder that is then replaced: "A\r" becomes "A 0 t3\r", then "A t2 t3\r".
    if (tokenSpan(line, 3, s, e))
        line.replace(s, e - s, t3);
    else {
        std::size_t end = line.size() - (line.empty() || line.back() != '\r' ? 0 : 1);
        line.insert(end, (tokenSpan(line, 2, s, e) ? " " : " 0 ") + t3);
    }
    if (tokenSpan(line, 2, s, e))
        line.replace(s, e - s, t2);
    const std::string bytes = line + rest;
    int err = 0;
    // On success, Ctrl.Bytes takes the new content so that a later store compares against it.
    if (!writeFileAtomic(Ctrl.Path, bytes, &err)) {
        ShowMessage(Ui, NoCreat1 + " " + fileNamePart(Ctrl.Path) + " " + NoCreat2, MsgBoxCaption, MbIconError);
        return false;
    }
    Ctrl.Bytes = bytes;
    return true;
}

} // namespace velto
