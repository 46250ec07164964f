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

} // namespace

TImportRun::TOrderWrite TImportRun::WriteImportOrder(const std::string& FileName, const std::string& AufKB,
                                                     TImportUi* Ui)
{
    TOrdDat ord;
    ord.Param = DefOrdParam;
    ord.Param.aussenlange = Currency::fromDouble(ReadIniFloat("Maschine", "aussenlange", KonfigDatei, 0.0));
    // The order's elements are lent to it rather than copied (a parts list
    // may hold a hundred thousand of them) and settled there; they come
    // back as they were, however the writing ends.
    struct Lent {
        std::size_t index;
        Currency Zuslange, Zusbreite, Optlange, Optbreite;
        int32_t Zahl1, Zahl2, Status;
    };
    struct GiveBack {
        std::vector<std::unique_ptr<TSTKL>>& owner;
        TOrdDat& ord;
        std::vector<Lent> lent;
        ~GiveBack()
        {
            for (std::size_t k = 0; k < lent.size(); ++k) {
                const Lent& l = lent[k];
                TSTKL& E = *ord.Elemente[k];
                E.Zuslange = l.Zuslange;
                E.Zusbreite = l.Zusbreite;
                E.Optlange = l.Optlange;
                E.Optbreite = l.Optbreite;
                E.Zahl1 = l.Zahl1;
                E.Zahl2 = l.Zahl2;
                E.Status = l.Status;
                owner[l.index] = std::move(ord.Elemente[k]);
            }
        }
    } giveBack{elemente_, ord, {}};
    for (std::size_t i = 0; i < elemente_.size(); ++i) {
        if (!sameText(elemente_[i]->Aufkb.str(), AufKB))
            continue;
        TSTKL& E = *elemente_[i];
        giveBack.lent.push_back({i, E.Zuslange, E.Zusbreite, E.Optlange, E.Optbreite, E.Zahl1, E.Zahl2, E.Status});
        ord.Elemente.push_back(std::move(elemente_[i]));
        // The length over the left and right edges, the width over the
        // front and back edges.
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
    // A block is made from one row, and its members all refer to that row
    // (by the row's id, which no other row of the import has): it belongs
    // to that row's order and to no other. A row dropped for its size took
    // its block with it.
    std::vector<bool> ownRow(elemente_.size() + 1, false);
    for (const auto& E : ord.Elemente)
        if (E->Nr > 0 && static_cast<std::size_t>(E->Nr) < ownRow.size())
            ownRow[static_cast<std::size_t>(E->Nr)] = true;
    for (const auto& b : blocke_) {
        const int32_t row = b->Teile.empty() ? 0 : b->Teile.front().TeilNr;
        if (row > 0 && static_cast<std::size_t>(row) < ownRow.size() && ownRow[static_cast<std::size_t>(row)])
            ord.Blocke.push_back(std::make_unique<TBlock>(*b));
    }

    const std::vector<TOrderFileBytes> files = importOrderFiles(ord, materialien_, FileName, Ui);
    if (files.empty())
        return TOrderWrite::NoMaterial;

    // In place together, as the order window's save puts an order: whole or
    // not at all, under the order's lock, and no file of an older order of
    // this name left beside it.
    switch (PutOrderFiles(folderPart(FileName), baseOf(FileName), files, nullptr, Ui)) {
    case TOrderPut::Written:
        for (const TOrderFileBytes& f : files)
            written_.push_back(f.Path);
        return TOrderWrite::Written;
    case TOrderPut::FirstFailed:
        return TOrderWrite::FirstFailed;
    case TOrderPut::Refused:
    case TOrderPut::Busy:
    case TOrderPut::TooLarge:
        break;
    }
    return TOrderWrite::Refused;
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
