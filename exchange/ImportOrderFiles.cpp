// The order step: one order per order key, written as one order file per
// material with its companions.
#include "exchange/ImportRun.h"
#include "exchange/ImportRunShared.h"

#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Version.h"
#include "order/OrderFiles.h"
#include "platform/CodePage.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <algorithm>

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

bool writeText(const std::string& Path, const std::string& Utf8)
{
    if (!FileRegistry::instance().mayWrite(Path))
        return false;
    return writeFileAtomic(Path, encodeCodePage(Utf8, systemCodePage()));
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
    for (const auto& b : blocke_)
        ord.Blocke.push_back(std::make_unique<TBlock>(*b));

    const std::string stem = changeFileExt(FileName, "");
    int j = 1;
    for (const auto& m : materialien_) {
        const std::string name = m->Material.str();
        if (std::none_of(ord.Elemente.begin(), ord.Elemente.end(),
                         [&](const auto& e) { return sameText(e->Plakb.str(), name); }))
            continue;
        ord.Materialien.clear();
        auto M = std::make_unique<TMOrd>();
        M->Material = name;
        M->Materialstarke = m->Materialstarke;
        ord.Materialien.push_back(std::move(M));

        std::string text = FormatOrderFile(ord, 0);
        // Lines 3 and 4 carry the standard-board defaults.
        std::size_t p = text.find("\r\n");
        p = p == std::string::npos ? p : text.find("\r\n", p + 2);
        if (p != std::string::npos && text.compare(p + 2, 6, "F\r\nF\r\n") == 0)
            text.replace(p + 2, 6, importFLines());

        const std::string path = j == 1 ? FileName : stem + OrderFileExtension(j);
        if (!writeText(path, text)) {
            if (j == 1)
                return TOrderWrite::FirstFailed;
            ShowMessage(Ui, "Material " + name + " konnte nicht gespeichert werden!", ProgName, MbIconInformation);
            continue;
        }
        written_.push_back(path);
        ++j;

        const bool hasWindows = std::any_of(ord.Elemente.begin(), ord.Elemente.end(), [&](const auto& e) {
            return sameText(e->Plakb.str(), name) && e->FensterDaten;
        });
        const std::string grooves = FormatGrooveFile(ord, 0);
        struct Companion {
            char letter;
            bool wanted;
            std::string text;
            const char* what;
        };
        const Companion companions[3] = {
            {'N', !grooves.empty(), grooves, "Nuten des Materials "},
            {'Z', true, FormatExtraFile(ord, 0), "Zusatzbearbeitungen des Materials "},
            {'F', hasWindows, FormatWindowFile(ord, 0), "Fenster des Materials "},
        };
        for (const Companion& c : companions) {
            if (!c.wanted)
                continue;
            const std::string cpath = CompanionFileName(path, c.letter);
            if (writeText(cpath, c.text))
                written_.push_back(cpath);
            else
                ShowMessage(Ui, std::string(c.what) + name + " konnten nicht gespeichert werden!", ProgName,
                            MbIconInformation);
        }
    }
    return j == 1 ? TOrderWrite::NoMaterial : TOrderWrite::Written;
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
            if (r == TOrderWrite::FirstFailed) {
                if (!existing.empty()) {
                    ShowMessage(Ui, Writeprotect1, MsgBoxCaption, MbIconError);
                    break;
                }
                ShowMessage(Ui, NoCreat1 + " " + path + " " + NoCreat2, MsgBoxCaption, MbIconError);
                continue;
            }
            break;
        }
    }
}

} // namespace velto
