// The optimisation run of an order window, without the window: the checked
// materials are treated one after another (parts-list test, kernel job,
// .ncg/.ncb/.ncf, kernel run with progress and cancel, .ncr), then the order
// is saved, the booking list filled and the results read back from the .ncr
// files. The order window drives it and shows what its signals report; a
// test drives it with an event loop and no widgets.
//
// Message keys: every message of the run is a language key with its
// section (OPTI, ERROR); the window shows LangText(Section, Key), in the
// error colours when Error is set.
#pragma once

#include "common/Records.h"
#include "kernel/KalviInterface.h"
#include "nc/NcTypes.h"
#include "order/run/KernelJob.h"
#include "order/run/OptiHandle.h"
#include "order/files/OrderFiles.h"
#include "order/files/OrderUi.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velto {

// Why a run cannot write the NC programs of some ticked materials under
// their NC base name (order, "#", material): one reason with the materials
// it refuses.
struct NcNameRefusal {
    const char* Key;            // ERROR key of the reason: the message line, the box's first line
    std::string Reason, Advice; // its text and what the operator can do
    std::vector<std::string> Materials;
    std::string Characters;     // what the order file's code page lacks (noteCharacters)
};

class TRunController : public QObject {
    Q_OBJECT
public:
    // Doc is the order of the window; it outlives the controller.
    explicit TRunController(TOrderDoc& Doc, QObject* Parent = nullptr);
    // A run still going on is stopped: the kernel is told to stop and freed
    // (never waiting for the UI thread).
    ~TRunController() override;
    TRunController(const TRunController&) = delete;
    TRunController& operator=(const TRunController&) = delete;

    // ---- What the window gives the run ----
    // The settings page's margin (STDSlinks) and outer length (aussenlange)
    // in millimetres.
    void SetRand(Currency Rand) { rand_ = Rand; }
    Currency Rand() const { return rand_; }
    void SetAussenlange(Currency Aussenlange) { aussenlange_ = Aussenlange; }
    // Message boxes of the file layer and the NC writers; may be null.
    void SetUi(TOrderUi* Ui) { ui_ = Ui; }
    TOrderUi* Ui() const { return ui_; }
    // The folder holding libKalvi.so; ProgPfad when empty.
    void SetKernelFolder(const std::string& Folder) { kernelFolder_ = Folder; }
    // The clock of the NC files' headers; the local time when unset.
    void SetClock(std::function<NcDateTime()> Clock) { clock_ = std::move(Clock); }

    // ---- Commands ----
    // Opening the optimisation panel (AMOptiOptiClick without the save, which
    // needs the window's dialogs and comes after it): RunDone cleared, the
    // records no row uses removed, the parts-list test of all materials.
    // False when the test found faults (ErrorList; the window opens the
    // error panel instead of the optimisation panel). Materials: the
    // panel's check list.
    bool OpenPanel(std::vector<std::string>& Materials);
    // Removes the per-material records that no row uses (opening the panel).
    void RemoveUnusedMaterials();
    // The materials the panel offers: duplicates (SameTextTrim) removed,
    // then every record that some row uses, in list order.
    std::vector<std::string> PanelMaterials();
    // The parts-list test of all materials (AMOptiTestenClick). True when
    // faults were found; they are in ErrorList.
    bool TestMaterials();
    // Starts a run over the ticked materials (Button3Click). The run goes on
    // in the event loop; runFinished reports its end. Ignored while a run
    // is going on.
    void Start(const std::vector<std::string>& Ticked);
    // Cancel during a run (Button4Click while running): sets the abort byte;
    // the kernel's result then ends the run with OptiCancel.
    void Cancel();
    // Closing the panel (Button4Click when idle): when a run was started
    // since the panel opened, the order is saved, the booking list filled
    // and the results read back.
    void Close();
    bool Running() const { return Active; }

    // Reads every material's results back from its .ncr file; from then on
    // results are shown when some were read.
    void LoadResults();

    // ---- What the run did ----
    // The order the run works on.
    const TOrderDoc& Doc() const { return doc_; }
    // The faults of the last parts-list test or run.
    const TErrorArray& ErrorList() const { return errorList_; }
    // A run was started since the panel opened.
    bool RunDone() const { return runDone_; }
    // Cutting plans were read back and may be shown.
    bool ResultsShown() const { return resultsShown_; }
    // The last message was an error.
    bool MessageError() const { return messageError_; }
    // The materials offered for booking after the panel closed.
    const std::vector<std::string>& BookingList() const { return bookingList_; }

signals:
    // The percentage of the control record, at every progress message.
    void progress(int Percent);
    // The message line of the panel changed.
    void message(const std::string& Section, const std::string& Key, bool Error);
    // A material is being treated / was optimised and its .ncr written.
    void materialStarted(const std::string& Material);
    void materialDone(const std::string& Material);
    // The kernel's result for Material arrived. Result and Job are valid
    // only during the call (connect directly).
    void kernelResult(const std::string& Material, const TOptiErgebins* Result, const TOptiDat* Job);
    // The run ended: with success the panel was closed (order saved, results
    // read); Section/Key is the final message.
    void runFinished(bool Success, const std::string& Section, const std::string& Key);
    // Elapsed seconds of the run (Timer1).
    void secondsChanged(int Seconds);

private:
    friend struct TOrderWindowProbe;

    void RunNextMaterial();
    void OnOptiFinished(const TOptiErgebins* Result);
    void OnOptiProgress();
    void EndOptiRun(bool Success);
    // The run ends unsuccessfully with the message Section/Key in the
    // error colours; the material's run data are freed.
    void Fail(const char* Key, const char* Section = "ERROR");
    void FreeRunData();
    void DeleteOldNcFiles(const std::vector<std::string>& Ticked);
    void DeleteNcFilesOf(const std::string& Material);
    // Deletes the record's NC files, when they are the order's own, and
    // empties its NC base name.
    void ForgetNcFiles(TMOrd& M);
    // The file of another order or collective order whose NC programs this
    // run would overwrite (OrderBaseNameTaken in the order's own folder; for
    // an order kept outside the order folder, any order or collective order
    // there whose name gives the same programs); empty when there is none.
    std::string NcNamesTakenBy() const;
    // The reasons that refuse some of the ticked materials, in the order:
    // longer than the record holds, longer than the NC folder takes,
    // characters the order file cannot store. Empty when all can be written.
    std::vector<NcNameRefusal> NcNameRefusals(const std::vector<std::string>& Ticked) const;
    // The steps of Start. Each step that refuses the run ends it itself and
    // returns false.
    void ResetRunState();
    bool NcNamesMayBeWritten(const std::vector<std::string>& Ticked);
    bool BindKernel();
    void FillRunList(const std::vector<std::string>& Ticked);
    void SetMessage(const char* Section, const char* Key, bool Error);
    void RetireHandle();
    NcContext MakeContext() const;
    TMOrd* FindMaterial(const std::string& Name, bool WithNcName = false);
    std::string MaterialOrderFileName() const;
    std::string CurrentName() const;

    TOrderDoc& doc_;
    Currency rand_;
    Currency aussenlange_;
    TOrderUi* ui_ = nullptr;
    std::string kernelFolder_;
    std::function<NcDateTime()> clock_;
    std::vector<TMatWahl> RunList;
    int RunIndex = -1;
    TOptiControl OptiControl{};
    TOptiJob OptiJob;
    TMatDat RunMat;
    TErrorArray errorList_;
    TONCGlobal NcState;
    std::unique_ptr<TOptiHandle> OptiHandle;
    bool RunHadTestErrors = false;
    bool runDone_ = false;
    bool resultsShown_ = false;
    int RunSeconds = 0;
    int Percent = 0;
    // The last message of the run (OptiMeldungen).
    std::string MessageSection, MessageKey;
    bool messageError_ = false;
    std::vector<std::string> bookingList_;
    QTimer Timer1;
    bool Active = false;
    // The NC settings of the run, taken when it starts: the defaults with
    // the order's own choice of the first strip. The parts-list test and
    // the NC writers of the run get them; the defaults stay as they are.
    NcSettings runSettings_;
    // A binding freed while its own handler may still be on the stack waits
    // here until the event loop comes back.
    std::vector<std::unique_ptr<TOptiHandle>> Retired;
};

} // namespace velto
