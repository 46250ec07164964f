// The controls of the material window and the material overview for the
// tests that click and type into them as a user does; the windows keep
// them private.
#pragma once

#include "app/MatForm.h"
#include "app/MatGrid.h"
#include "app/MatPages.h"
#include "app/MatStammForm.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QTreeWidget;

namespace velto {

class TMmInch;
class TZEQCheckbox;
class TZEQProgressBar;
class TZEQRadioButton;
class TZEQRPanel;
class TZEQRPanelClickBm;
class TZEQSeiteControl;

struct TMatWindowProbe {
    using W = const TFormMat*;

    // The window and its pages.
    static TZEQSeiteControl* PageControl1(W w) { return w->PageControl1; }
    static TMatBoardPage* TabSheet1(W w) { return w->TabSheet1; }
    static TMatFillerPage* TabSheet3(W w) { return w->TabSheet3; }
    static TZEQRPanelClickBm* ZEQRPanelClickBm2(W w) { return w->ZEQRPanelClickBm2; }

    // The material page: board grid and settings.
    static TMatGridPanel* Boards(W w) { return w->TabSheet1->Boards; }
    static TMatGrid* STDGrid(W w) { return w->TabSheet1->STDGrid; }
    static QGroupBox* GroupBox1(W w) { return w->TabSheet1->GroupBox1; }
    static TMmInch* Matstarke(W w) { return w->TabSheet1->Matstarke; }
    static TMmInch* MmInch1(W w) { return w->TabSheet1->MmInch1; }
    static TMmInch* MmInch2(W w) { return w->TabSheet1->MmInch2; }
    static TMmInch* MmInch3(W w) { return w->TabSheet1->MmInch3; }
    static TMmInch* Plattenpreism(W w) { return w->TabSheet1->Plattenpreism; }
    static TZEQRadioButton* Drehbarkeitnein(W w) { return w->TabSheet1->Drehbarkeitnein; }
    static TZEQRadioButton* Drehbarkeitja(W w) { return w->TabSheet1->Drehbarkeitja; }
    static TZEQRadioButton* Drehbarkeitwahlfrei(W w) { return w->TabSheet1->Drehbarkeitwahlfrei; }
    // Info text k (1 ... 10).
    static QLineEdit* INfo(W w, int k) { return w->TabSheet1->INfo[k]; }

    // The filler page.
    static TMatGridPanel* Fillers(W w) { return w->TabSheet3->Fillers; }
    static TMatGrid* FGrid(W w) { return w->TabSheet3->FGrid; }
    static TZEQCheckbox* Fverwenden(W w) { return w->TabSheet3->Fverwenden; }
    static QComboBox* Bezeichnung(W w) { return w->TabSheet3->Bezeichnung; }

    // The parts of a grid panel.
    static TZEQRPanel* VScroll(const TMatGridPanel* p) { return p->vScroll_; }
    static TZEQRPanel* HScroll(const TMatGridPanel* p) { return p->hScroll_; }
    static TZEQProgressBar* VGauge(const TMatGridPanel* p) { return p->vGauge_; }
    static TZEQProgressBar* HGauge(const TMatGridPanel* p) { return p->hGauge_; }
    static QMenu* Columns(const TMatGridPanel* p) { return p->columns_; }

    // The material overview.
    static QTreeWidget* TreeView1(const TFormMatStamm* v) { return v->TreeView1; }
    static TZEQRPanelClickBm* ZEQRPanelClickBm5(const TFormMatStamm* v) { return v->ZEQRPanelClickBm5; }
};

} // namespace velto
