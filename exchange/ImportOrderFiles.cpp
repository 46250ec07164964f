// The order step: one order per order key, written as one order file per
// material with its companions.
#include "exchange/ImportRun.h"
#include "exchange/ImportRunShared.h"

#include "common/Defaults.h"
#include "common/FileMessages.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Version.h"
#include "order/files/OrderFiles.h"
#include "platform/CodePage.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <algorithm>

#include <sys/stat.h>

namespace velto {

namespace {

// The import's third and fourth line of an order file (the order window
// writes the bare letters there).
std::string importFLines()
{
    const TSTD& d = DefSTD;
    auto n = [](int64_t v) { return std::to_string(v); };
    return "F -1 " + n(d.Lange.toTenths()) + " " + n(d.Breite.toTenths()) + " " + n(d.Stuck.toInt()) + " "
        + n(d.Prioritat) + " " + n(d.Blinks.toTenths()) + " " + n(d.Brechts.toTenths()) + " "
        + n(d.Bvorne.toTenths()) + " " + n(d.Bhinten.toTenths()) + "\r\nF 0 0 0 0 0 0 0 0 0\r\n";
}

// Something other than a plain file (a folder, a pipe, a device, or a link
// to one) stands at Path: no file of the order can take its place.
bool noFileCanBeMadeAt(const std::string& Path)
{
    struct stat st;
    return ::stat(Path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string importBytes(const std::string& Utf8)
{
    return encodeCodePage(Utf8, systemCodePage());
}

// The order file of the order's only material (the import writes its
// standard-board defaults into lines 3 and 4, where the order window
// writes the bare letters).
std::string importOrderText(TOrdDat& Ord)
{
    std::string text = FormatOrderFile(Ord, 0);
    std::size_t p = text.find("\r\n");
    p = p == std::string::npos ? p : text.find("\r\n", p + 2);
    if (p != std::string::npos && text.compare(p + 2, 6, "F\r\nF\r\n") == 0)
        text.replace(p + 2, 6, importFLines());
    return text;
}

// The companions of the order's only material, at the order file Path: the
// groove file when a part has grooves, the extra-machining file always,
// the window file when a part has windows. One that no file can take the
// place of is left out, and said.
void addImportCompanions(const TOrdDat& Ord, const std::string& Path, std::vector<TOrderFileBytes>& Files,
                         TImportUi* Ui)
{
    const std::string name = Ord.Materialien[0]->Material.str();
    const bool hasWindows = std::any_of(Ord.Elemente.begin(), Ord.Elemente.end(), [&](const auto& e) {
        return sameText(e->Plakb.str(), name) && e->FensterDaten;
    });
    const std::string grooves = FormatGrooveFile(Ord, 0);
    struct Companion {
        char letter;
        bool wanted;
        std::string text;
    };
    const Companion companions[3] = {
        {'N', !grooves.empty(), grooves},
        {'Z', true, FormatExtraFile(Ord, 0)},
        {'F', hasWindows, FormatWindowFile(Ord, 0)},
    };
    for (const Companion& c : companions) {
        if (!c.wanted)
            continue;
        const std::string failure = OrderFileFailure(c.letter, name);
        const std::string cpath = CompanionFileName(Path, c.letter);
        if (noFileCanBeMadeAt(cpath))
            ShowMessage(Ui, failure + "\r" + NotAPlainFileMessage(fileNamePart(cpath)), ProgName, MbIconInformation);
        else
            Files.push_back({cpath, importBytes(c.text), failure});
    }
}

// Every file of the order Ord (its elements and blocks), one order file
// with its companions per material of Materials that it has, FileName the
// first: a material whose file no file can take the place of is left out,
// said, and the next one takes its number.
std::vector<TOrderFileBytes> importOrderFiles(TOrdDat& Ord, const std::vector<std::unique_ptr<TMOrd>>& Materials,
                                              const std::string& FileName, TImportUi* Ui)
{
    const std::string stem = changeFileExt(FileName, "");
    std::vector<TOrderFileBytes> files;
    int j = 1;
    for (const auto& m : Materials) {
        const std::string name = m->Material.str();
        if (std::none_of(Ord.Elemente.begin(), Ord.Elemente.end(),
                         [&](const auto& e) { return sameText(e->Plakb.str(), name); }))
            continue;
        Ord.Materialien.clear();
        auto M = std::make_unique<TMOrd>();
        M->Material = name;
        M->Materialstarke = m->Materialstarke;
        Ord.Materialien.push_back(std::move(M));

        const std::string path = j == 1 ? FileName : stem + OrderFileExtension(j);
        const std::string failure = OrderFileFailure('S', name);
        if (j > 1 && noFileCanBeMadeAt(path)) {
            ShowMessage(Ui, failure + "\r" + NotAPlainFileMessage(fileNamePart(path)), ProgName, MbIconInformation);
            continue;
        }
        // The first file is said as the chosen file that cannot be
        // (re)created.
        files.push_back({path, importBytes(importOrderText(Ord)),
                         j > 1                ? failure
                             : fileExists(path) ? Writeprotect1
                                                : NoCreat1 + " " + path + " " + NoCreat2});
        ++j;
        addImportCompanions(Ord, path, files, Ui);
    }
    return files;
}

// A new order with the import's parameters.
TOrdDat newImportOrder()
{
    TOrdDat ord;
    ord.Param = DefOrdParam;
    ord.Param.aussenlange = Currency::fromDouble(ReadIniFloat("Maschine", "aussenlange", KonfigDatei, 0.0));
    return ord;
}

// An element as the order file takes it: its finished sizes (the length
// over the left and right edges, the width over the front and back edges),
// both reserves 1 and no status bits.
void settleImportElement(TSTKL& E)
{
    auto settle = [](Currency& Opt, Currency& Zus, const TKante& a, const TKante& b) {
        if (Opt.raw != 0 && Zus.raw != 0)
            Opt = Zus + a.saum - a.dicke + b.saum - b.dicke;
        else if (Opt.raw != 0)
            Zus = Opt;
        else
            Opt = Zus;
    };
    settle(E.Optlange, E.Zuslange, E.Kanten[KanteLinks], E.Kanten[KanteRechts]);
    settle(E.Optbreite, E.Zusbreite, E.Kanten[KanteVorne], E.Kanten[KanteHinten]);
    E.Zahl1 = 1;
    E.Zahl2 = 1;
    E.Status = 0;
}

// The elements of one order key lent to the order and settled there,
// rather than copied (a parts list may hold a hundred thousand of them).
// They go back to the import as they were when this ends, however the
// writing ends.
class TLentElements {
public:
    TLentElements(std::vector<std::unique_ptr<TSTKL>>& Owner, TOrdDat& Ord, const std::string& AufKB)
        : owner_(Owner), ord_(Ord)
    {
        for (std::size_t i = 0; i < owner_.size(); ++i) {
            if (!sameText(owner_[i]->Aufkb.str(), AufKB))
                continue;
            TSTKL& E = *owner_[i];
            lent_.push_back({i, E.Zuslange, E.Zusbreite, E.Optlange, E.Optbreite, E.Zahl1, E.Zahl2, E.Status});
            ord_.Elemente.push_back(std::move(owner_[i]));
            settleImportElement(E);
        }
    }
    TLentElements(const TLentElements&) = delete;
    TLentElements& operator=(const TLentElements&) = delete;
    ~TLentElements()
    {
        for (std::size_t k = 0; k < lent_.size(); ++k) {
            const Lent& l = lent_[k];
            TSTKL& E = *ord_.Elemente[k];
            E.Zuslange = l.Zuslange;
            E.Zusbreite = l.Zusbreite;
            E.Optlange = l.Optlange;
            E.Optbreite = l.Optbreite;
            E.Zahl1 = l.Zahl1;
            E.Zahl2 = l.Zahl2;
            E.Status = l.Status;
            owner_[l.index] = std::move(ord_.Elemente[k]);
        }
    }

private:
    struct Lent {
        std::size_t index;
        Currency Zuslange, Zusbreite, Optlange, Optbreite;
        int32_t Zahl1, Zahl2, Status;
    };
    std::vector<std::unique_ptr<TSTKL>>& owner_;
    TOrdDat& ord_;
    std::vector<Lent> lent_;
};

// The blocks of the order's own rows, copied into it. A block is made from
// one row, and its members all refer to that row (by the row's id, which no
// other row of the import has): it belongs to that row's order and to no
// other. A row dropped for its size took its block with it. Rows is the
// count of the import's rows.
void addOwnBlocks(TOrdDat& Ord, const std::vector<std::unique_ptr<TBlock>>& Blocke, std::size_t Rows)
{
    std::vector<bool> ownRow(Rows + 1, false);
    for (const auto& E : Ord.Elemente)
        if (E->Nr > 0 && static_cast<std::size_t>(E->Nr) < ownRow.size())
            ownRow[static_cast<std::size_t>(E->Nr)] = true;
    for (const auto& b : Blocke) {
        const int32_t row = b->Teile.empty() ? 0 : b->Teile.front().TeilNr;
        if (row > 0 && static_cast<std::size_t>(row) < ownRow.size() && ownRow[static_cast<std::size_t>(row)])
            Ord.Blocke.push_back(std::make_unique<TBlock>(*b));
    }
}

// What putting the order's files in place means for the import.
TImportRun::TOrderWrite orderWriteOf(TOrderPut Put)
{
    switch (Put) {
    case TOrderPut::Written: return TImportRun::TOrderWrite::Written;
    case TOrderPut::FirstFailed: return TImportRun::TOrderWrite::FirstFailed;
    case TOrderPut::Refused:
    case TOrderPut::Busy:
    case TOrderPut::TooLarge:
    case TOrderPut::TakenBack: break;
    }
    return TImportRun::TOrderWrite::Refused;
}

} // namespace

TImportRun::TOrderWrite TImportRun::WriteImportOrder(const std::string& FileName, const std::string& AufKB,
                                                     TImportUi* Ui)
{
    TOrdDat ord = newImportOrder();
    const TLentElements lent(elemente_, ord, AufKB);
    addOwnBlocks(ord, blocke_, elemente_.size());
    const std::vector<TOrderFileBytes> files = importOrderFiles(ord, materialien_, FileName, Ui);
    if (files.empty())
        return TOrderWrite::NoMaterial;
    // In place together, as the order window's save puts an order: whole or
    // not at all, under the order's lock, and no file of an older order of
    // this name left beside it.
    const TOrderPut put = PutOrderFiles(folderPart(FileName), baseOf(FileName), files, nullptr, Ui);
    if (put == TOrderPut::Written)
        for (const TOrderFileBytes& f : files)
            written_.push_back(f.Path);
    return orderWriteOf(put);
}

void TImportRun::WriteOrders(TImportUi* Ui)
{
    if (elemente_.empty())
        return;
    for (const std::string& K : auftrage_) {
        std::string name = K;
        for (;;) {
            if (!Ui || !Ui->ChooseOrderFile(Stucklistenpfad, SaveAsTitle, name))
                break;
            std::string path = changeFileExt(name, ".S01");
            if (!IsValidOrderName(baseOf(path))) {
                ShowMessage(Ui, NoCreat1 + " " + path + " " + NoCreat2, MsgBoxCaption, MbIconError);
                continue;
            }
            // A collective order of this name would share the order's NC
            // programs, and each run would overwrite the other's.
            if (RefuseTakenBaseName(folderPart(path), baseOf(path), false, Ui))
                continue;
            const std::string existing = resolveNoCase(path);
            if (!existing.empty()) {
                path = existing;
                if (ShowMessage(Ui, fileNamePart(path) + "  " + FileExist1 + "\r" + FileExist2, MsgBoxCaption,
                                MbYesNoWarning)
                    != IdYes)
                    break;
            }
            const TOrderWrite r = WriteImportOrder(path, K, Ui);
            if (r == TOrderWrite::NoMaterial) {
                ShowMessage(Ui, ImportTextNoMaterial() + " " + K, MsgBoxCaption, MbIconInformation);
                break;
            }
            // The writing has said why it failed. A new order whose file
            // cannot be created is given another name.
            if (r == TOrderWrite::FirstFailed && existing.empty())
                continue;
            break;
        }
    }
}

} // namespace velto
