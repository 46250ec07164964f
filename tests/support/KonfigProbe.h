// The configuration dialog and its pages keep their controls private; a
// test that drives a control or reads what it shows reaches it through this
// friend, by the control's name.
#pragma once

#include "app/InputOptionMarks.h"
#include "app/KonfigFolderPicker.h"
#include "app/KonfigForm.h"
#include "app/KonfigMachinePage.h"
#include "app/KonfigMaterialPage.h"
#include "app/KonfigOrderPage.h"
#include "app/KonfigPrintPage.h"
#include "app/KonfigSystemPage.h"
#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"
#include "controls/ZEQSeiten.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <string>

namespace velto {

// Each accessor is static and takes a const pointer to the dialog, yet returns a control it can
// change. The dialog's members are pointers, so the const reaches the pointer and not the control.
// No accessor checks for null, so the dialog must be fully built.
struct TKonfigProbe {
    using F = const TFormKonfig*;

    // The dialog.
    static TZEQSeiteControl* PageControl1(F f) { return f->PageControl1; }
    // The OK and Cancel buttons are the dialog's own members. The page controls below are reached
    // through the page that holds them.
    static TZEQRPanelClickBm* Okbutton(F f) { return f->Okbutton; }
    static TZEQRPanelClickBm* CancelButton(F f) { return f->CancelButton; }
    // The unit label beside a length field.
    static QLabel* UnitLabel(F f, const std::string& Field)
    {
        // The label is found by object name, not through a member: the name is "Unit" followed by
        // Field, so Field "STDlange" finds the QLabel named "UnitSTDlange". findChild searches
        // every descendant of the dialog and returns nullptr when no QLabel has that name, so a
        // misspelled Field gives a null label rather than an error.
        return f->findChild<QLabel*>(QString::fromStdString("Unit" + Field));
    }

    // The folder picker.
    static TKonfigFolderPicker* pnlseltree(F f) { return f->pnlseltree; }
    // These three go through pnlseltree, so the folder picker must exist. They return the picker's
    // own controls, not the dialog's.
    static QLabel* Label72(F f) { return f->pnlseltree->Label72; }
    static TZEQRPanelClickBm* Buttonok(F f) { return f->pnlseltree->Buttonok; }
    static TZEQRPanelClickBm* Buttoncancel(F f) { return f->pnlseltree->Buttoncancel; }

    // The system page.
    static TKonfigSystemPage* KSSyst(F f) { return f->KSSyst; }
    // EStucklist, EMatlist and EDatImp are plain line edits on KSSyst, so a test sets and reads
    // their text directly.
    static QLineEdit* EStucklist(F f) { return f->KSSyst->EStucklist; }
    static QLineEdit* EMatlist(F f) { return f->KSSyst->EMatlist; }
    static QLineEdit* EDatImp(F f) { return f->KSSyst->EDatImp; }
    static TZEQRPanelClickBm* Button1(F f) { return f->KSSyst->Button1; }
    static TZEQRPanelClickBm* Button2(F f) { return f->KSSyst->Button2; }
    static QGroupBox* Masssystem(F f) { return f->KSSyst->Masssystem; }
    static TZEQRadioButton* Masssysteminch(F f) { return f->KSSyst->Masssysteminch; }
    static TZEQCheckbox* Touchtast(F f) { return f->KSSyst->Touchtast; }
    static TZEQRPanelClickBm* Savekonfig(F f) { return f->KSSyst->Savekonfig; }
    static TZEQRPanelClickBm* Loadkonfig(F f) { return f->KSSyst->Loadkonfig; }
    static TZEQRPanelClickBm* ZEQRPanelClickBm1(F f) { return f->KSSyst->ZEQRPanelClickBm1; }
    static TZEQRPanelClickBm* ZEQRPanelClickBm3(F f) { return f->KSSyst->ZEQRPanelClickBm3; }

    // The print settings page.
    static TKonfigPrintPage* PKopfeinst(F f) { return f->PKopfeinst; }
    static QLineEdit* Kopfzeile(F f) { return f->PKopfeinst->Kopfzeile; }
    static QComboBox* Kopfmitte(F f) { return f->PKopfeinst->Kopfmitte; }
    static QComboBox* Kopfrechts(F f) { return f->PKopfeinst->Kopfrechts; }
    static QLineEdit* Text2(F f) { return f->PKopfeinst->Text2; }
    static QLineEdit* Uberschrift(F f) { return f->PKopfeinst->Uberschrift; }
    // i indexes POSButtons with no range check, so it must lie within that array.
    static TZEQRadioButton* POSButton(F f, int i) { return f->PKopfeinst->POSButtons[i]; }

    // The machine page.
    static TMmInch* maxSchnittlange(F f) { return f->KSMasch->maxSchnittlange; }
    // Unlike KSSyst and PKopfeinst, the machine page has no accessor of its own here; its fields
    // are reached only through KSMasch.
    static TMmInch* Sageblattstarke(F f) { return f->KSMasch->Sageblattstarke; }
    static TMmInch* STDSlinks(F f) { return f->KSMasch->STDSlinks; }
    static TMmInch* aussenlange(F f) { return f->KSMasch->aussenlange; }

    // The material page.
    static TMmInch* STDlange(F f) { return f->KSMat->STDlange; }
    static TMmInch* Flange(F f) { return f->KSMat->Flange; }
    // As with POSButton, i indexes INfo unchecked and must be within its bounds.
    static QLineEdit* INfo(F f, int i) { return f->KSMat->INfo[i]; }
    static QLineEdit* FBezeichnung(F f) { return f->KSMat->FBezeichnung; }
    static TZEQCheckbox* Fverwenden(F f) { return f->KSMat->Fverwenden; }
    static TZEQRadioButton* Drehbarkeitja(F f) { return f->KSMat->Drehbarkeitja; }
    static TZEQRadioButton* Drehbarkeitwahlfrei(F f) { return f->KSMat->Drehbarkeitwahlfrei; }

    // The order page.
    static TKonfigOrderPage* KSAuftr(F f) { return f->KSAuftr; }
    // PageControl2, TabSheet14 and KSAuftrEinst belong to the order page and are reached through
    // KSAuftr, not through the dialog's PageControl1.
    static TZEQSeiteControl* PageControl2(F f) { return f->KSAuftr->PageControl2; }
    static TZEQSeite* TabSheet14(F f) { return f->KSAuftr->TabSheet14; }
    static TZEQSeite* KSAuftrEinst(F f) { return f->KSAuftr->KSAuftrEinst; }
    static TMmInch* ElemNr(F f) { return f->KSAuftr->ElemNr; }
    static QLineEdit* PosNr(F f) { return f->KSAuftr->PosNr; }
    static QLineEdit* Material(F f) { return f->KSAuftr->Material; }
    static QTableWidget* InputOptionGrid(F f) { return f->KSAuftr->InputOptionGrid; }
    // The accessor's name differs from the member it returns: it hands back the order page's
    // marks_ object, which sits on the same page as InputOptionGrid.
    static TInputOptionMarks* InputOptionMarks(F f) { return f->KSAuftr->marks_; }
};

} // namespace velto
