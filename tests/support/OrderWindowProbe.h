// The order window and its pages keep their controls private; a test that
// drives a control or reads what it shows reaches it through this friend,
// by the control's name.
#pragma once

#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQSeiten.h"
#include "order/AuftrForm.h"
#include "order/ErrorPanel.h"
#include "order/PlanDrawing.h"
#include "order/ResultsPage.h"
#include "order/run/RunController.h"
#include "order/RunPanel.h"
#include "order/SettingsPage.h"
#include "order/StklPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>

namespace velto {

// Each accessor returns a member pointer unchanged, so a const window still yields a control that
// can be changed. Page controls go through the window's member for that page: AuftrStucklist,
// AuftrEinst2, GroupBox1, AuftrErgebniss, MatWahlOPtiPnl or Errorpnl. None of these is checked for
// null, so the window must have built them.
struct TOrderWindowProbe {
    using W = const TFormAuftr*;

    // The window.
    static TZEQSeiteControl* Page(W w) { return w->Page; }
    static QLabel* Label151(W w) { return w->Label151; }
    static TZEQRPanelClickBm* ZEQRPanelClickBm8(W w) { return w->ZEQRPanelClickBm8; }
    // This one takes a non-const window and returns a reference to bookingEnabled_, so a test can
    // read the flag and also set it by assignment, with no call into the window.
    static bool& BookingEnabled(TFormAuftr* w) { return w->bookingEnabled_; }
    // The faults the error panel lists, as a test or run leaves them.
    static TErrorArray& ErrorList(TFormAuftr* w) { return w->run_->errorList_; }

    // The parts-list page.
    static TStklGrid* STKLGrid(W w) { return w->AuftrStucklist->STKLGrid; }
    // optibutton, matbutton and printbutton come from the same page as STKLGrid, through
    // AuftrStucklist.
    static TZEQRPanelClickBm* optibutton(W w) { return w->AuftrStucklist->optibutton; }
    static TZEQRPanelClickBm* matbutton(W w) { return w->AuftrStucklist->matbutton; }
    static TZEQRPanelClickBm* printbutton(W w) { return w->AuftrStucklist->printbutton; }
    static QComboBox* Bezeichnung(W w) { return w->AuftrStucklist->Bezeichnung; }
    static QComboBox* Material(W w) { return w->AuftrStucklist->Material; }
    static QWidget* Zusatzdaten(W w) { return w->AuftrStucklist->Zusatzdaten; }
    static QSplitter* Splitter5(W w) { return w->AuftrStucklist->Splitter5; }
    static QLineEdit* Info1(W w) { return w->AuftrStucklist->Info1; }
    // Spaltenea and SPaltenPOPUP are two separate QMenu members of the page; each accessor returns
    // its own one.
    static QMenu* Spaltenea(W w) { return w->AuftrStucklist->Spaltenea; }
    static QMenu* SPaltenPOPUP(W w) { return w->AuftrStucklist->SPaltenPOPUP; }

    // The settings page.
    static TMmInch* maxSchnittlange(W w) { return w->AuftrEinst2->maxSchnittlange; }
    // The settings page exposes its lengths as TMmInch controls. The configuration dialog's
    // machine page uses the same control type for maxSchnittlange, Sageblattstarke, STDSlinks and
    // aussenlange.
    static TMmInch* maxSchnittbreite(W w) { return w->AuftrEinst2->maxSchnittbreite; }
    static TMmInch* aussenlange(W w) { return w->AuftrEinst2->aussenlange; }
    static TMmInch* Sageblattstarke(W w) { return w->AuftrEinst2->Sageblattstarke; }
    static TMmInch* STDSlinks(W w) { return w->AuftrEinst2->STDSlinks; }

    // The booking group.
    static TZEQRPanelClickBm* BuchenButton(W w) { return w->GroupBox1->BuchenButton; }
    // BuchungsMaterialien is a QListWidget, so a test reads the listed materials item by item.
    static QListWidget* BuchungsMaterialien(W w) { return w->GroupBox1->BuchungsMaterialien; }

    // The results page.
    static QComboBox* Materialien(W w) { return w->AuftrErgebniss->Materialien; }
    // SPlan comes back only as a QWidget, while Platte keeps its own type, TPlanDrawing.
    static TZEQRPanelClickBm* ButtonSPlan(W w) { return w->AuftrErgebniss->ButtonSPlan; }
    static TZEQRPanelClickBm* ButtonEAInf(W w) { return w->AuftrErgebniss->ButtonEAInf; }
    static QWidget* SPlan(W w) { return w->AuftrErgebniss->SPlan; }
    static QListWidget* SchnittplanBox(W w) { return w->AuftrErgebniss->SchnittplanBox; }
    static QLineEdit* EditFormat(W w) { return w->AuftrErgebniss->EditFormat; }
    static QLineEdit* Editstuck(W w) { return w->AuftrErgebniss->Editstuck; }
    static TZEQCheckbox* ShowSchnittlinien(W w) { return w->AuftrErgebniss->ShowSchnittlinien; }
    static TZEQCheckbox* ShowElementText(W w) { return w->AuftrErgebniss->ShowElementText; }
    static TPlanDrawing* Platte(W w) { return w->AuftrErgebniss->Platte; }
    static QTableWidget* MVLGrid(W w) { return w->AuftrErgebniss->MVLGrid; }
    static TZEQRPanelClickBm* ZEQRPanelClickBm116(W w) { return w->AuftrErgebniss->ZEQRPanelClickBm116; }
    static QLabel* Label139(W w) { return w->AuftrErgebniss->Label139; }

    // The run panel and its margin and gap control.
    static QLabel* Label28(W w) { return w->MatWahlOPtiPnl->Label28; }
    // The run panel's labels, such as OptiAktMat and OptiMeldung, are read as text. ContrPnl is
    // returned as a QFrame, and MmInch1 and MmInch5 as length controls.
    static QLabel* Label29(W w) { return w->MatWahlOPtiPnl->Label29; }
    static QListWidget* OMaterialien(W w) { return w->MatWahlOPtiPnl->OMaterialien; }
    static QLabel* OptiAktMat(W w) { return w->MatWahlOPtiPnl->OptiAktMat; }
    static QLabel* Label134(W w) { return w->MatWahlOPtiPnl->Label134; }
    static QLabel* OptiMeldung(W w) { return w->MatWahlOPtiPnl->OptiMeldung; }
    static TZEQRPanelClickBm* Button3(W w) { return w->MatWahlOPtiPnl->Button3; }
    static TZEQRPanelClickBm* Button4(W w) { return w->MatWahlOPtiPnl->Button4; }
    static TZEQRPanelClickBm* ZEQRPanelClickBm3(W w) { return w->MatWahlOPtiPnl->ZEQRPanelClickBm3; }
    static QFrame* ContrPnl(W w) { return w->MatWahlOPtiPnl->ContrPnl; }
    static QLabel* Label27(W w) { return w->MatWahlOPtiPnl->Label27; }
    static QLabel* Label18(W w) { return w->MatWahlOPtiPnl->Label18; }
    static TMmInch* MmInch1(W w) { return w->MatWahlOPtiPnl->MmInch1; }
    static TMmInch* MmInch5(W w) { return w->MatWahlOPtiPnl->MmInch5; }
    static TZEQRPanelClickBm* ZEQRPanelClickBm4(W w) { return w->MatWahlOPtiPnl->ZEQRPanelClickBm4; }

    // The error panel.
    static QTableWidget* ErrorGrid(W w) { return w->Errorpnl->ErrorGrid; }
    // The grid and button come through Errorpnl. The faults the panel lists are a separate object,
    // run_'s errorList_, which ErrorList returns.
    static TZEQRPanelClickBm* Button7(W w) { return w->Errorpnl->Button7; }
};

} // namespace velto
