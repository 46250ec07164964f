#include "nc/PartsListTest.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "materials/MaterialFile.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/ShortString.h"
#include "common/Units.h"
#include "nc/NcSyntax.h"
#include "platform/SafeFile.h"

namespace velto {

namespace {

const Currency OneMm = Currency::fromInt(1);

// A length cut toward zero to whole millimetres.
Currency WholeMm(Currency c)
{
    return Currency::fromInt(c.toInt());
}

// One line of the material file as the test reads it: like the material
// window, except that standard boards take the test size and trims made of
// the margin, the material's first value and the tolerances, and that the
// turning and optimisation level are fixed at 8.
void ReadTestLine(const std::string& Line, TMatDat& Mat, const TTestBoard& Board)
{
    if (Line.empty())
        return;
    switch (Line[0]) {
    case 'O': case 'P': case 'B': case 'R': case 'F':
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': case 'A':
        ReadMaterialLine(Line, Mat);
        break;
    case 'Q':
        ReadMaterialLine(Line, Mat);
        Mat.Param.fachdrehen = 8;
        Mat.Param.Optimierungsstufe = 8;
        break;
    case 'M': {
        const std::size_t before = Mat.Platten.size();
        ReadMaterialLine(Line, Mat);
        if (Mat.Platten.size() == before)
            break;
        TSTD& b = Mat.Platten.back();
        // with a point whatever the system's separator, so that it reads
        // back as the board number it stands for
        b.Bezeichnung = CurrToStr(b.Breite, ".");
        b.Lange = Board.TestLange;
        b.Breite = Board.TestBreite;
        b.Nr = 0;
        const TBoardTrims t = StandardBoardTrims(Board.Rand, Mat.Param);
        b.Blinks = WholeMm(t.Links);
        b.Brechts = WholeMm(t.Rechts);
        b.Bvorne = WholeMm(t.Vorne);
        b.Bhinten = WholeMm(t.Hinten);
        break;
    }
    default:
        break;
    }
}

// Reads the material file; false (nothing read) when it cannot be opened.
bool ReadTestMaterial(const std::string& Path, TMatDat& Mat, const TTestBoard& Board)
{
    const int fd = openFileForReading(Path);
    if (fd < 0)
        return false;
    std::string line;
    for (TFileLines lines(fd); lines.Next(line);)
        ReadTestLine(line, Mat, Board);
    ::close(fd);
    MakeRemnantNumbersDistinct(Mat);
    return true;
}

struct Trims {
    Currency front, back, left, right;
};

// Whether a part pL x pB fits a board BL x BB within its trims and the
// machine limits: 0, or 6 (machine limit) or 7 (board too small).
int FitCheck(Currency pL, Currency pB, Currency BL, Currency BB, const Trims& t, bool rot, const TMatParam& m,
             const TOrdParam& o)
{
    const Currency zero;
    if (m.SPFSSaumung == zero) {
        const Currency maxL = o.maxSchnittlange;
        const bool machine = (t.front + pB <= maxL && t.left + pL <= maxL) ||
                             (rot && t.front + pL <= maxL && t.left + pB <= maxL);
        if (!machine)
            return 6;
        const Currency freeL = BL - t.left - t.right + OneMm;
        const Currency freeB = BB - t.front - t.back + OneMm;
        const bool board = (pL <= freeL && pB <= freeB) || (rot && pB <= freeL && pL <= freeB);
        return board ? 0 : 7;
    }
    // Strips with edge banding: the trims across the part's width are at
    // least half the banding allowance.
    const Currency half = m.SPFSSaumung / 2;
    const Currency maxB = o.maxSchnittbreite;
    const Currency front = std::max(t.front, half), back = std::max(t.back, half);
    const Currency left = std::max(t.left, half), right = std::max(t.right, half);
    const bool machine = (front + pB <= maxB && t.left + pL <= maxB) ||
                         (rot && t.front + pL <= maxB && left + pB <= maxB);
    if (!machine)
        return 6;
    const bool board = (pL <= BL - t.left - t.right && pB <= BB - front - back) ||
                       (rot && pB <= BL - left - right && pL <= BB - t.front - t.back);
    return board ? 0 : 7;
}

// Tries one board or remnant as the material's cut direction allows;
// Code keeps the outcome of the last layout tried.
bool TryBoard(Currency L, Currency B, bool rot, Currency BL, Currency BB, const Trims& t, const TMatParam& m,
              const TOrdParam& o, int& Code)
{
    const Currency maxL = o.maxSchnittlange;
    auto layoutA = [&] {
        Code = FitCheck(L, B, BL, BB, t, rot, m, o);
        return Code == 0;
    };
    auto layoutB = [&] {
        const Trims tb{t.right, t.left, t.front, t.back};
        Code = FitCheck(B, L, BB, BL, tb, rot, m, o);
        return Code == 0;
    };
    if (m.fachdrehen > 0) {
        switch (m.Anschnitt) {
        case 0:
            return BL <= maxL && layoutA();
        case 1:
            return BB <= maxL && layoutB();
        default:
            if (BL <= maxL || BB <= maxL)
                return layoutA() || layoutB();
            return false;
        }
    }
    return BB <= maxL && layoutB();
}

bool SameBlockMaterial(const TBlock& b, const std::string& MatName)
{
    return SameMaterial(b.Material, MatName);
}

// The extents of a member along the block's length and width.
Currency MemberAlongL(const TBlockTeil& t)
{
    return t.Gedreht ? t.Breite : t.Lange;
}
Currency MemberAlongB(const TBlockTeil& t)
{
    return t.Gedreht ? t.Lange : t.Breite;
}

} // namespace

TTestBoard TestBoardOf(const TOrdParam& Order, Currency Rand)
{
    return {Order.maxSchnittlange - OneMm, Order.maxSchnittbreite - OneMm, Rand};
}

TBoardTrims RawBoardTrims(Currency Rand, const TMatParam& Param)
{
    const Currency margin = Rand + Param.Materialstarke;
    return {margin - Param.ToleranzQuer, margin, margin - Param.ToleranzLangs, margin};
}

TBoardTrims StandardBoardTrims(Currency Rand, const TMatParam& Param)
{
    const Currency zero;
    const TBoardTrims t = RawBoardTrims(Rand, Param);
    return {std::max(t.Vorne, zero), std::max(t.Hinten, zero), std::max(t.Links, zero), std::max(t.Rechts, zero)};
}

TError MakeStklError(int Code, int32_t Id, int32_t InfoNumber, const std::string& Name)
{
    TError e;
    e.Id = Id;
    e.Code = Code;
    e.Name = cutToChars(Name, 64);
    if (Code >= 1 && Code <= 9)
        e.Info = cutToChars(LangText("Konfig", "BT1") + " " + std::to_string(InfoNumber), 64);
    else if (Code >= 23 && Code <= 27)
        e.Info = cutToChars(LangText("Konfig", "STKL18") + " " + std::to_string(InfoNumber), 64);
    if ((Code >= 1 && Code <= StklErrTrimBelowZero) || (Code >= 23 && Code <= 27))
        e.Text = LangText("Error", "Error" + std::to_string(Code));
    return e;
}

int PartCheck(bool Rotatable, Currency L, Currency B, const TMatDat& Mat, const TOrdParam& Order)
{
    const Currency zero;
    if (L <= zero)
        return 3;
    if (B <= zero)
        return 4;
    if (L > Order.maxSchnittlange || B > Order.maxSchnittlange)
        return 5;
    int code = 9;
    const TMatParam& m = Mat.Param;
    for (const TSTD& b : Mat.Platten) {
        // Stuck is a fixed-point count, Resstuck a whole one.
        if (!b.STDverwenden || b.Stuck.raw - static_cast<int64_t>(b.Resstuck) * Currency::Scale <= 0)
            continue;
        if (TryBoard(L, B, Rotatable, b.Lange, b.Breite, {b.Bvorne, b.Bhinten, b.Blinks, b.Brechts}, m, Order, code))
            return 0;
    }
    if (m.Resteverwenden) {
        const Trims t{m.RestBvorne, m.RestBhinten, m.RestBlinks, m.RestBrechts};
        for (const TRest& r : Mat.Reste) {
            if (!r.Resteverwenden)
                continue;
            if (TryBoard(L, B, Rotatable, r.Lange, r.Breite, t, m, Order, code))
                return 0;
        }
    }
    return code;
}

bool BlockRotatable(const TBlock& Block)
{
    return std::all_of(Block.Teile.begin(), Block.Teile.end(), [](const TBlockTeil& t) { return t.Drehbar; });
}

bool PlaceBlockMembers(TBlock& Block, Currency Kerf)
{
    if (Block.Teile.size() < 2)
        return false;
    const Currency zero;
    for (const TBlockTeil& t : Block.Teile)
        if (t.PosX != zero || t.PosY != zero)
            return false;
    std::vector<std::pair<Currency, Currency>> pos;
    Currency x, y, rowDepth;
    bool rowEmpty = true;
    for (const TBlockTeil& t : Block.Teile) {
        const Currency l = MemberAlongL(t), b = MemberAlongB(t);
        if (!rowEmpty && x + l > Block.Lange) {
            y = y + rowDepth + Kerf;
            x = zero;
            rowDepth = zero;
            rowEmpty = true;
        }
        if (x + l > Block.Lange || y + b > Block.Breite)
            return false; // does not fit: left for the layout test to report
        pos.emplace_back(x, y);
        x = x + l + Kerf;
        rowDepth = std::max(rowDepth, b);
        rowEmpty = false;
    }
    for (std::size_t i = 0; i < pos.size(); ++i) {
        Block.Teile[i].PosX = pos[i].first;
        Block.Teile[i].PosY = pos[i].second;
    }
    return true;
}

int BlockLayoutTest(TONCGlobal& NcState, TBlock& Block, Currency Kerf, const NcSettings& Settings)
{
    const Currency zero;
    int result = 0;
    Block.Status &= ~BlockStatusLayout;
    for (TBlockTeil& t : Block.Teile)
        t.Status &= ~1;

    for (TBlockTeil& t : Block.Teile) {
        bool bad = false;
        if (t.PosX < zero || t.PosY < zero)
            bad = true;
        if (t.PosX + MemberAlongL(t) > Block.Lange || t.PosY + MemberAlongB(t) > Block.Breite)
            bad = true;
        if (bad) {
            result |= 1;
            t.Status |= 1;
        }
    }
    for (std::size_t i = 0; i < Block.Teile.size(); ++i) {
        TBlockTeil& a = Block.Teile[i];
        for (std::size_t j = i + 1; j < Block.Teile.size(); ++j) {
            TBlockTeil& b = Block.Teile[j];
            const Currency ax2 = a.PosX + MemberAlongL(a) + Kerf, ay2 = a.PosY + MemberAlongB(a) + Kerf;
            const Currency bx2 = b.PosX + MemberAlongL(b) + Kerf, by2 = b.PosY + MemberAlongB(b) + Kerf;
            if (a.PosX < bx2 && b.PosX < ax2 && a.PosY < by2 && b.PosY < ay2) {
                a.Status |= 1;
                b.Status |= 1;
                result |= 2;
            }
        }
    }

    CutTreeList o = BlockCutList(Block, Kerf, false);
    // The block turned by 90 degrees, from the values before the turn.
    CutTreeList turned = TurnedCutList(o, false);
    TOptiDat job{};
    job.Schnittbreite = JobTenths(Kerf);
    int32_t len = 0, cuts = 0, passes = 0;
    const bool ersterStreifen = Settings.ErsterStreifenzuerst;
    const bool okO = TraverseCutTree(NcState, job, o, len, cuts, passes, ersterStreifen);
    const bool okT = TraverseCutTree(NcState, job, turned, len, cuts, passes, ersterStreifen);
    if (!okO && !okT)
        result |= 4;
    if (result > 0)
        Block.Status |= BlockStatusLayout;
    return result;
}

bool RunStklTest(TONCGlobal& NcState, TOrdDat& Ord, TMatDat& Mat, const std::string& MatName, int& FirstBad,
                 int& Code, int& BlockId, bool Clear, TErrorArray& Errors, const TTestBoard& Board,
                 const NcSettings& Settings)
{
    FirstBad = -1;
    bool found = true;

    // Every element of the material gets the fault bits; with Entries, each
    // one an error entry of its own.
    auto flagAll = [&](int code, bool Entries = true) {
        Code = code;
        for (std::size_t i = 0; i < Ord.Elemente.size(); ++i) {
            TSTKL* r = Ord.Elemente[i].get();
            if (!r || !SameMaterial(r->Plakb, MatName))
                continue;
            if (FirstBad == -1)
                FirstBad = static_cast<int>(i);
            r->Optlange = r->Zuslange;
            r->Optbreite = r->Zusbreite;
            r->Status |= StklStatusFehler8 | StklStatusFehler16;
            if (Entries)
                Errors.push_back(MakeStklError(code, r->Nr, r->ElNr, r->AufPos));
        }
        for (std::size_t i = 0; i < Ord.Blocke.size(); ++i) {
            TBlock* bp = Ord.Blocke[i].get();
            if (!bp || !SameBlockMaterial(*bp, MatName))
                continue;
            bp->Status |= BlockStatusMaterial | BlockStatusTest;
            if (Entries) {
                // A block's entry under the material's code: its place says
                // it is a block's, whose number no row need have.
                Errors.push_back(MakeStklError(code, bp->Nr, 1, std::string()));
                Errors.back().BlockIndex = static_cast<int32_t>(i);
            }
        }
    };

    if (TrimText(MatName).empty()) {
        flagAll(StklErrNoMaterialName);
        return true;
    }
    // The name comes from order and import files: one that could reach
    // outside the material folder never names a material file.
    if (!IsValidMaterialName(MatName) || !MaterialFileExists(MatName, Materiallistenpfad)) {
        flagAll(StklErrNoMaterialFile);
        return true;
    }
    const std::string path = MaterialFilePath(MatName, Materiallistenpfad);
    if (path.empty() || !ReadTestMaterial(path, Mat, Board)) {
        flagAll(StklErrFileUnreadable);
        return true;
    }
    found = false;

    // Trims below 0 would place parts against the raw board edge or beyond
    // it: the material is listed with each such side and nothing of it is
    // cut until it is mended.
    if (!Mat.Platten.empty()) {
        const TBoardTrims t = RawBoardTrims(Board.Rand, Mat.Param);
        const struct {
            Currency Trim;
            const char* Key;
        } sides[] = {{t.Vorne, "vorne"}, {t.Hinten, "hinten"}, {t.Links, "links"}, {t.Rechts, "rechts"}};
        for (const auto& s : sides)
            if (s.Trim < Currency()) {
                Errors.push_back(MakeStklError(StklErrTrimBelowZero, 0, 0, LangText("Auftr", s.Key)));
                Errors.back().Info = cutToChars(TrimText(MatName), 64);
                found = true;
            }
        if (found) {
            flagAll(StklErrTrimBelowZero, false);
            return true;
        }
    }

    const TOrdParam& o = Ord.Param;
    for (std::size_t i = 0; i < Ord.Elemente.size(); ++i) {
        TSTKL* r = Ord.Elemente[i].get();
        if (!r || !SameMaterial(r->Plakb, MatName))
            continue;
        if ((r->Status & StklStatusAusgeschlossen) || r->stuck <= 0)
            continue;
        const int code = PartCheck(r->drehbar, r->Optlange, r->Optbreite, Mat, o);
        if (code != 0) {
            if (FirstBad == -1) {
                FirstBad = static_cast<int>(i);
                Code = code;
            }
            r->Status |= StklStatusFehler8 | StklStatusFehler16;
            Errors.push_back(MakeStklError(code, r->Nr, r->ElNr, r->AufPos));
            found = true;
        } else if (Clear) {
            r->Status &= ~(StklStatusFehler8 | StklStatusFehler16);
        }
    }

    for (std::size_t i = 0; i < Ord.Blocke.size(); ++i) {
        TBlock* b = Ord.Blocke[i].get();
        if (!b || !SameBlockMaterial(*b, MatName) || b->Stuck <= 0)
            continue;
        int code = PartCheck(BlockRotatable(*b), b->Lange, b->Breite, Mat, o);
        if (code != 0 && code != StklErrNoBoard)
            code += 20;
        if (code == 0) {
            PlaceBlockMembers(*b, o.Sageblattstarke);
            if (BlockLayoutTest(NcState, *b, o.Sageblattstarke, Settings) > 0)
                code = StklErrBlockLayout;
        }
        if (code != 0) {
            if (FirstBad == -1) {
                FirstBad = static_cast<int>(i);
                Code = code;
                BlockId = b->Nr;
            }
            b->Status |= BlockStatusLayout | BlockStatusTest;
            const int32_t info = code == StklErrNoBoard ? 1 : b->Nr;
            Errors.push_back(MakeStklError(code, b->Nr, info, std::string()));
            Errors.back().BlockIndex = static_cast<int32_t>(i);
            found = true;
        } else if (Clear) {
            b->Status &= ~(BlockStatusLayout | BlockStatusTest);
        }
    }
    return found;
}

} // namespace velto
