#include "order/run/RunController.h"

#include "common/Defaults.h"
#include "common/FieldText.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "nc/NcbFile.h"
#include "nc/NcfFile.h"
#include "nc/NcgFile.h"
#include "nc/NcrFile.h"
#include "nc/PartsListTest.h"
#include "order/files/CollectiveOrder.h"
#include "order/files/OrderMaterials.h"
#include "order/run/ResultReader.h"
#include "platform/CodePage.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

namespace velto {

namespace {

// The abort byte and the percentage are shared with the kernel's worker.
void setAbort(TOptiControl& C, uint8_t v) { std::atomic_ref<uint8_t>(C.Abbruch).store(v, std::memory_order_relaxed); }
uint8_t abortSet(TOptiControl& C) { return std::atomic_ref<uint8_t>(C.Abbruch).load(std::memory_order_relaxed); }
int32_t percentOf(TOptiControl& C) { return std::atomic_ref<int32_t>(C.Prozent).load(std::memory_order_relaxed); }

const char* const NcExtensions[] = {".ncf", ".ncb", ".ncg", ".ncr"};

// Deletes the four NC files of an NC base name in the NC folder (found
// without regard to case). A name that could reach outside the folder
// names no file of ours.
void deleteNcFiles(const std::string& NcName)
{
    if (NcName.empty())
        return;
    for (const char* ext : NcExtensions) {
        const std::string name = NcName + ext;
        if (!isPlainFileName(name))
            continue;
        const std::string path = findFileNoCase(NCDatenPfad, name);
        if (!path.empty())
            std::remove(path.c_str());
    }
}

// The two paths name one folder (the same folder reached through a link
// or spelt otherwise included).
bool sameFolder(const std::string& A, const std::string& B)
{
    struct stat a {};
    struct stat b {};
    if (::stat(A.empty() ? "." : A.c_str(), &a) != 0 || ::stat(B.empty() ? "." : B.c_str(), &b) != 0)
        return withTrailingSlash(A) == withTrailingSlash(B);
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The record of a material holds Base whole as the name of its NC programs.
// The record counts characters, as the order file stores them (one byte
// each in its code page), not the bytes of the text in memory.
bool holdsNcName(const std::string& Base) { return decltype(TMOrd::NCName)(Base).str() == Base; }

// The NC folder takes every name the run gives the programs of Base. The
// longest is the temporary name a program is written under before it is
// put in place (the four extensions are equally long). The folder says
// whether it takes a name: its limit may count bytes or characters, and
// the whole path must fit as well.
bool ncFolderTakes(const std::string& Base)
{
    const std::string longest = NCDatenPfad + longestTempName(Base + NcExtensions[0]);
    struct stat st {};
    return ::lstat(longest.c_str(), &st) == 0 || errno != ENAMETOOLONG;
}

// The message box of refused names: per reason, its text, the materials
// in quotes (a blank at a name's end counts and must be seen), the
// characters the code page lacks and what to do.
std::string refusalText(const std::vector<NcNameRefusal>& Refusals)
{
    std::string text;
    for (const NcNameRefusal& r : Refusals) {
        if (!text.empty())
            text += "\r\r";
        text += r.Reason + "\r" + LangText("ERROR", "NCNameMaterial");
        for (const std::string& m : r.Materials)
            text += "\r\"" + m + "\"";
        if (!r.Characters.empty())
            text += "\r" + UnwritableCharactersLine(r.Characters);
        text += "\r" + r.Advice;
    }
    return text;
}

bool rowUsesMaterial(const TOrdDat& Ord, const std::string& Material)
{
    for (const auto& e : Ord.Elemente)
        if (e && SameTextTrim(e->Plakb.str(), Material))
            return true;
    return false;
}

// The row carries no machining at all: no grooves and all 22 values 0.
bool rowWithoutMachining(const TSTKL& r)
{
    if (!r.Nuten.empty())
        return false;
    const Currency z;
    for (const TFenster& f : r.Fenster)
        if (f.FensterWert3 != z || f.FensterWert4 != z)
            return false;
    for (int k : {KanteLinks, KanteRechts, KanteVorne, KanteHinten})
        if (r.Kanten[static_cast<std::size_t>(k)].saum != z)
            return false;
    for (Currency c : {r.GWhinten, r.GWvorne, r.GWlinks, r.GWrechts, r.GWEcke1, r.GWEcke2, r.GWEcke3, r.GWEcke4})
        if (c != z)
            return false;
    return true;
}

// The rows as the run hands them to the job: a row without any machining
// loses its flag verwenden, a row without that flag its FSWZ, and every
// row is optimised at its cut size.
void prepareRowsForRun(TOrdDat& Ord)
{
    for (auto& row : Ord.Elemente) {
        if (!row)
            continue;
        if (rowWithoutMachining(*row))
            row->verwenden = false;
        if (!row->verwenden)
            row->FSWZ = false;
        row->Optlange = row->Zuslange;
        row->Optbreite = row->Zusbreite;
    }
}

} // namespace

TRunController::TRunController(TOrderDoc& D, QObject* Parent) : QObject(Parent), doc_(D)
{
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        ++RunSeconds;
        emit secondsChanged(RunSeconds);
    });
}

TRunController::~TRunController()
{
    Timer1.stop();
    if (OptiHandle) {
        setAbort(OptiControl, 1);
        // Frees the kernel object: the worker stops at its next plan and a
        // progress message waiting for us is released, then it is joined.
        OptiHandle.reset();
    }
    Retired.clear();
}

void TRunController::SetMessage(const char* Section, const char* Key, bool Error)
{
    MessageSection = Section;
    MessageKey = Key;
    messageError_ = Error;
    emit message(MessageSection, MessageKey, messageError_);
}

TMOrd* TRunController::FindMaterial(const std::string& Name, bool WithNcName)
{
    for (auto& m : doc_.Ord.Materialien)
        if (m && (!WithNcName || !m->NCName.str().empty()) && SameTextTrim(m->Material.str(), Name))
            return m.get();
    return nullptr;
}

std::string TRunController::CurrentName() const
{
    if (RunIndex < 0 || RunIndex >= static_cast<int>(RunList.size()))
        return {};
    return RunList[static_cast<std::size_t>(RunIndex)].Material.str();
}

std::string TRunController::MaterialOrderFileName() const
{
    // The material's place in the run names its order file: .S01 ... .S09,
    // .S10 ...
    return changeFileExt(fileNamePart(doc_.OrderFileName), OrderFileExtension(RunIndex + 1));
}

NcContext TRunController::MakeContext() const
{
    NcContext ctx = DefaultNcContext();
    ctx.Settings = runSettings_;
    if (clock_)
        ctx.Clock = clock_;
    TOrderUi* ui = ui_;
    ctx.ShowError = [ui](const std::string& Text, const std::string& Caption) {
        ShowMessage(ui, Text, Caption, MbIconError);
    };
    return ctx;
}

// ---- Panel ----

bool TRunController::OpenPanel(std::vector<std::string>& Materials)
{
    Materials.clear();
    runDone_ = false;
    RemoveUnusedMaterials();
    if (TestMaterials())
        return false;
    Materials = PanelMaterials();
    return true;
}

void TRunController::RemoveUnusedMaterials()
{
    auto& list = doc_.Ord.Materialien;
    for (std::size_t i = 0; i < list.size();) {
        if (!list[i] || !rowUsesMaterial(doc_.Ord, list[i]->Material.str()))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

std::vector<std::string> TRunController::PanelMaterials()
{
    RemoveDuplicateMaterials(doc_.Ord);
    std::vector<std::string> out;
    for (const auto& m : doc_.Ord.Materialien)
        if (m && rowUsesMaterial(doc_.Ord, m->Material.str()))
            out.push_back(m->Material.str());
    return out;
}

bool TRunController::TestMaterials()
{
    const TTestBoard board = TestBoardOf(doc_.Ord.Param, rand_);
    const NcSettings settings = NcSettingsFromDefaults();
    errorList_.clear();
    RemoveDuplicateMaterials(doc_.Ord);
    bool faults = false;
    for (auto& m : doc_.Ord.Materialien) {
        TMatDat testMat;
        CreateMatLists(testMat);
        int firstBad = -1, code = 0, blockId = 0;
        if (RunStklTest(NcState, doc_.Ord, testMat, m->Material.str(), firstBad, code, blockId, false, errorList_, board,
                        settings))
            faults = true;
        FreeMatLists(testMat);
    }
    return faults;
}

// ---- Run ----

void TRunController::Start(const std::vector<std::string>& Ticked)
{
    if (Active)
        return;
    ResetRunState();
    if (!NcNamesMayBeWritten(Ticked) || !BindKernel())
        return;

    errorList_.clear();
    DeleteOldNcFiles(Ticked);
    FillRunList(Ticked);
    prepareRowsForRun(doc_.Ord);

    // The parts-list test and the NC writers of this run cut with the
    // order's own choice of the first strip.
    runSettings_ = NcSettingsFromDefaults();
    runSettings_.ErsterStreifenzuerst = doc_.Ord.Param.ErsterStreifenzuerst;

    Timer1.start();
    RunNextMaterial();
    runDone_ = true;
}

void TRunController::ResetRunState()
{
    Active = true;
    RunSeconds = 0;
    Percent = 0;
    RunIndex = -1;
    RunHadTestErrors = false;
    setAbort(OptiControl, 0);
    OptiControl.Prozent = 0;
    emit progress(0);
}

bool TRunController::NcNamesMayBeWritten(const std::vector<std::string>& Ticked)
{
    auto refuse = [this](const char* Key, const std::string& Text) {
        SetMessage("ERROR", Key, true);
        ShowMessage(ui_, Text, MsgBoxCaption, MbIconError);
        EndOptiRun(false);
        return false;
    };
    // Another order or collective order whose NC programs have the names
    // this run would write: nothing is deleted or written.
    if (const std::string taken = NcNamesTakenBy(); !taken.empty())
        return refuse("NameVergebenOpti", taken + "\r" + LangText("ERROR", "NameVergebenOpti"));
    // A material whose NC programs the run could not write under the name
    // the order records: the results page, the copy to a medium and the
    // next run would look for them in vain, or the order would not be
    // saved after them. Nothing is deleted or written; the operator is told
    // which materials and why.
    const std::vector<NcNameRefusal> refusals = NcNameRefusals(Ticked);
    return refusals.empty() || refuse(refusals.front().Key, refusalText(refusals));
}

bool TRunController::BindKernel()
{
    OptiHandle = std::make_unique<TOptiHandle>(kernelFolder_);
    if (!OptiHandle->Ready) {
        SetMessage("ERROR", "NoKalvi", true);
        EndOptiRun(false);
        return false;
    }
    TOptiHandle* handle = OptiHandle.get();
    // Events of a binding that the run already let go are dropped.
    OptiHandle->OnProgress = [this, handle](TOptiHandle* Sender) {
        if (Sender == handle && OptiHandle.get() == handle)
            OnOptiProgress();
    };
    OptiHandle->OnResult = [this, handle](TOptiHandle* Sender, const TOptiErgebins* Result) {
        if (Sender == handle && OptiHandle.get() == handle)
            OnOptiFinished(Result);
    };
    return true;
}

void TRunController::FillRunList(const std::vector<std::string>& Ticked)
{
    RunList.clear();
    for (const std::string& t : Ticked) {
        TMatWahl w;
        w.Material = t;
        w.Gewahlt = true;
        w.Merker = false;
        RunList.push_back(w);
    }
}

void TRunController::DeleteOldNcFiles(const std::vector<std::string>& Ticked)
{
    // Only the bookings of the materials optimised again are dropped: the
    // results of other materials stay and can still be booked.
    auto& b = doc_.Ord.Buchungen;
    for (std::size_t i = 0; i < b.size();) {
        bool ticked = false;
        for (const std::string& t : Ticked)
            if (SameTextTrim(b[i].Material.str(), t))
                ticked = true;
        if (ticked)
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    bookingList_.clear();
    LoadZeitdaten(NcState.Zeitdaten, KonfigDatei);
    for (const std::string& t : Ticked) {
        if (t.empty())
            continue;
        if (TMOrd* m = FindMaterial(t, true))
            ForgetNcFiles(*m);
    }
}

void TRunController::DeleteNcFilesOf(const std::string& Material)
{
    if (TMOrd* m = FindMaterial(Material))
        ForgetNcFiles(*m);
}

void TRunController::ForgetNcFiles(TMOrd& M)
{
    // Only the order's own NC files go: those named after this order and
    // the material, as the run writes them. A record may name another
    // order's files: a collective order shows the results of its member
    // orders until it has results of its own, and an order saved under a
    // new name keeps the names of the programs it was saved from. Those
    // belong to the other order, whose results page and saw still use them.
    // The name is compared whole: a record holding it cut (as an order
    // written before such names were refused may) names no program of this
    // material, but perhaps those of another material whose name begins so.
    const std::string own = NCBaseName(doc_.Ord.Name.str(), M.Material.str());
    if (SameTextTrim(M.NCName.str(), own))
        deleteNcFiles(M.NCName.str());
    M.NCName = "";
}

std::vector<NcNameRefusal> TRunController::NcNameRefusals(const std::vector<std::string>& Ticked) const
{
    NcNameRefusal record{"NCNameZuLang1", LangText("ERROR", "NCNameZuLang1"), LangText("ERROR", "NCNameZuLang2"), {}, {}};
    NcNameRefusal folder{"NCNameOrdner1", LangText("ERROR", "NCNameOrdner1"), LangText("ERROR", "NCNameOrdner2"), {}, {}};
    NcNameRefusal codePage{"NCNameZeichen1", LangText("ERROR", "NCNameZeichen1"), LangText("ERROR", "NCNameZeichen2"),
                           {}, {}};
    for (const std::string& t : Ticked) {
        // The name as the run list holds it.
        const std::string name = decltype(TMatWahl::Material)(t).str();
        if (name.empty())
            continue;
        const std::string base = NCBaseName(doc_.Ord.Name.str(), name);
        // One of the two lengths is said: a shorter order name cures both.
        if (!holdsNcName(base))
            record.Materials.push_back(name);
        else if (!ncFolderTakes(base))
            folder.Materials.push_back(name);
        std::string bytes, lacks;
        if (!encodeCodePageChecked(base, systemCodePage(), bytes, lacks)) {
            codePage.Materials.push_back(name);
            noteCharacters(codePage.Characters, lacks);
        }
    }
    std::vector<NcNameRefusal> out;
    for (NcNameRefusal* r : {&record, &folder, &codePage})
        if (!r->Materials.empty())
            out.push_back(std::move(*r));
    return out;
}

std::string TRunController::NcNamesTakenBy() const
{
    const bool collective = doc_.CollectiveShown;
    const std::string base = doc_.Ord.Name.str();
    std::string folder = folderPart(collective ? doc_.Ord.SammelDatei.str() : doc_.OrderFileName);
    if (folder.empty())
        folder = Stucklistenpfad;
    if (std::string taken = OrderBaseNameTaken(folder, base, collective); !taken.empty())
        return taken;
    // Kept in another folder, the order still writes its programs into the
    // one NC folder: an order or collective order of such a name in the
    // order folder owns them.
    if (sameFolder(folder, Stucklistenpfad))
        return std::string();
    const std::vector<std::string> there = NcNamesakes(Stucklistenpfad, base);
    return there.empty() ? std::string() : there.front();
}

void TRunController::RunNextMaterial()
{
    for (;;) {
        SetMessage("OPTI", "OptiVorb", false);
        RunIndex = static_cast<int>(RunList.size());
        for (std::size_t i = 0; i < RunList.size(); ++i)
            if (RunList[i].Gewahlt) {
                RunIndex = static_cast<int>(i);
                break;
            }
        if (RunIndex == static_cast<int>(RunList.size())) {
            if (RunHadTestErrors) {
                SetMessage("ERROR", "OptiElem", true);
                EndOptiRun(false);
            } else {
                SetMessage("OPTI", "OptiFertig", false);
                EndOptiRun(true);
            }
            return;
        }

        const std::string name = CurrentName();
        emit materialStarted(name);
        SetMessage("OPTI", "CheckElem", false);

        RunMat = TMatDat();
        CreateMatLists(RunMat);
        InitMatParam(RunMat);
        int firstBad = -1, code = 0, blockId = 0;
        // Faulty rows carry their fault bits and stay out of the job; the
        // material is still optimised.
        if (RunStklTest(NcState, doc_.Ord, RunMat, name, firstBad, code, blockId, true, errorList_,
                        TestBoardOf(doc_.Ord.Param, rand_), runSettings_))
            RunHadTestErrors = true;

        const std::string base = NCBaseName(doc_.Ord.Name.str(), name);
        TMOrd* rec = FindMaterial(name);
        // Refused when the run started: no program is written under a name
        // the record would hold cut.
        if (rec && !holdsNcName(base))
            return Fail("NCNameZuLang1");
        if (rec)
            rec->NCName = base;

        BuildOptiJob(doc_.Ord, RunMat, name, aussenlange_, rand_, OptiJob);

        if (OptiJob.Teile.empty() || OptiJob.Platten.empty()) {
            // Nothing to optimise for this material: skipped without a message.
            RunList[static_cast<std::size_t>(RunIndex)].Gewahlt = false;
            if (rec)
                rec->NCName = "";
            FreeRunData();
            continue;
        }

        // A job beyond what the kernel plans in bounded memory would only be
        // refused by it as an internal error: say what is wrong instead.
        if (OptiJob.Teile.size() + OptiJob.Fullteile.size() > static_cast<std::size_t>(KalviGrossteEintraege))
            return Fail("OptiZuGross");

        const NcContext ctx = MakeContext();
        const std::string orderFile = MaterialOrderFileName();
        const std::string orderName = doc_.Ord.Name.str();

        SetMessage("OPTI", "CreateNCW", false);
        if (!WriteNcgFile(doc_.Ord, RunMat, OptiJob.Job, base, orderFile, orderName, name, ctx))
            return Fail("ErrorNCG");
        SetMessage("OPTI", "CreateNCB", false);
        if (!WriteNcbFile(NcState, doc_.Ord, RunMat, OptiJob.Job, OptiJob.RunElements, base, orderFile, orderName, name, ctx))
            return Fail("ErrorNCB");
        SetMessage("OPTI", "CreateNCF", false);
        if (!WriteNcfFile(doc_.Ord, RunMat, OptiJob.Job, base, orderFile, orderName, name, ctx))
            return Fail("ErrorNCF");

        SetMessage("OPTI", "OptiRuns", false);
        OptiControl.Prozent = 0;
        if (!OptiHandle->Start(&OptiControl, &OptiJob.Job)) {
            // Not even a fresh kernel object took the job: no result will
            // come, so the run ends here instead of waiting for ever.
            Fail("OptiErr");
        }
        return;
    }
}

void TRunController::OnOptiProgress()
{
    Percent = percentOf(OptiControl);
    emit progress(Percent);
}

void TRunController::OnOptiFinished(const TOptiErgebins* Result)
{
    if (!Active)
        return;
    const std::string name = CurrentName();
    emit kernelResult(name, Result, &OptiJob.Job);

    if (abortSet(OptiControl))
        return Fail("OptiCancel", "OPTI");
    if (Result && Result->Status > 0) {
        Percent = 100;
        emit progress(100);
        SetMessage("OPTI", "CreateNCR", false);
        NcContext ctx = MakeContext();
        ctx.KernelVersion = KernelVersionText(*Result);
        NcPlans plans = CopyPlans(Result->Plane);
        const std::string base = NCBaseName(doc_.Ord.Name.str(), name);
        const bool ok = WriteNcrFile(NcState, doc_.Ord, RunMat, plans, OptiJob.Job, OptiJob.RunElements, name,
                                     doc_.Ord.Name.str(), MaterialOrderFileName(), base,
                                     RunList[static_cast<std::size_t>(RunIndex)].Merker, ctx);
        if (!ok)
            return Fail("ErrorNCR");
        TBuchung b;
        b.Material = name;
        b.Gebucht = false;
        doc_.Ord.Buchungen.push_back(b);
        FreeRunData();
        RunList[static_cast<std::size_t>(RunIndex)].Gewahlt = false;
        emit materialDone(name);
        RunNextMaterial();
        return;
    }

    int code = Result ? Result->Code : KALVI_ERROR;
    if (Result && Result->Status == 0)
        code = KALVI_NO_STOCK;
    const char* key = "UnbekRueckmeld";
    switch (code) {
    case KALVI_ERROR:
        key = "OptiErr";
        break;
    case KALVI_NO_STOCK:
        key = "OptiLessMat";
        break;
    case KALVI_NO_FIT:
        key = "OptiMat";
        break;
    case KALVI_STOPPED:
        key = "OptiCancel";
        break;
    default:
        break;
    }
    Fail(key);
}

void TRunController::Fail(const char* Key, const char* Section)
{
    SetMessage(Section, Key, true);
    FreeRunData();
    EndOptiRun(false);
}

void TRunController::FreeRunData()
{
    FreeMatLists(RunMat);
    OptiJob.Clear();
    NcState.Schnittliste.clear();
    NcState.LetzterIndex = -1;
    NcState.NeueReste.clear();
}

void TRunController::RetireHandle()
{
    if (!OptiHandle)
        return;
    // The binding may be the caller of this very function (its result
    // handler): it is freed once the event loop is back.
    Retired.push_back(std::move(OptiHandle));
    QTimer::singleShot(0, this, [this] { Retired.clear(); });
}

void TRunController::EndOptiRun(bool Success)
{
    Timer1.stop();
    if (OptiHandle) {
        setAbort(OptiControl, 1);
        RetireHandle();
    }
    if (RunIndex >= 0 && RunIndex < static_cast<int>(RunList.size()))
        DeleteNcFilesOf(CurrentName());
    Active = false;
    if (Success) {
        resultsShown_ = true;
        Close();
    }
    emit runFinished(Success, MessageSection, MessageKey);
}

void TRunController::Cancel()
{
    if (Active)
        setAbort(OptiControl, 1);
}

void TRunController::Close()
{
    if (Active)
        return;
    if (runDone_) {
        // The save's messages are held until it ends, so that a save that
        // did not land says in its own box, not a second one, that the
        // run's programs were written all the same. A collective order's
        // window has no save: its file is written only here, after a run.
        // Where another program took the save back, the order's files are
        // as that program left them, which is not known here: a further
        // save from this window would write over them unseen, and the
        // order cannot be opened again while this window holds it. So that
        // box says to close the window unsaved and open the order again.
        HeldMessagesUi saving(ui_);
        if (doc_.CollectiveShown)
            saving.Show(SaveCollectiveOrderFile(doc_, &saving) ? "" : LangText("ERROR", "NCOhneSammelauftrag"));
        else if (!doc_.HeldFile.empty()) {
            const bool saved = SaveOrderFile(doc_, doc_.OrderFileName, &saving);
            const char* tail = doc_.SaveTakenBack ? "NCSpeichernZurueckgenommen" : "NCOhneAuftrag";
            saving.Show(saved ? "" : LangText("ERROR", tail));
        }
        bookingList_ = FillBookingList(doc_.Ord);
        LoadResults();
    }
    RunList.clear();
}

void TRunController::LoadResults()
{
    if (LoadCuttingPlanResults(doc_.Ord))
        resultsShown_ = true;
}

} // namespace velto
