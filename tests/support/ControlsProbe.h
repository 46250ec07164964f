// The touch file dialog and the message box keep their controls private; a
// test that drives a control or reads what it shows reaches it through
// these friends, by the control's name.
#pragma once

#include "controls/ShellListView.h"
#include "controls/ShellTree.h"
#include "controls/TouchDlgForm.h"
#include "controls/ZEQBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>

namespace velto {

// Each accessor takes the dialog by const reference and hands back the pointer stored in the
// member of the same name. The form's constness does not carry over to the control it points to,
// so a test holding only a const dialog can still click or edit through the result.
struct TTouchDlgProbe {
    using F = const TTouchDlgForm&;
    // In the dialog, the title bar is a clickable panel; in the message box below it is a plain
    // QLabel.
    static TZEQRPanelClickBm* Titelleiste(F f) { return f.Titelleiste; }
    static QComboBox* ShellComboBox1(F f) { return f.ShellComboBox1; }
    static TShellTree* ShellTreeView1(F f) { return f.ShellTreeView1; }
    static TShellListView* ShellListView1(F f) { return f.ShellListView1; }
    static QLineEdit* Edit1(F f) { return f.Edit1; }
    static QComboBox* FilterComboBox1(F f) { return f.FilterComboBox1; }
    static TZEQRPanelClickBm* OKBtn(F f) { return f.OKBtn; }
    static TZEQRPanelClickBm* CancelBtn(F f) { return f.CancelBtn; }
    static TZEQRPanelClickBm* Liste(F f) { return f.Liste; }
    static TZEQRPanelClickBm* BitBtn(F f) { return f.BitBtn; }
    static TZEQRPanelClickBm* Rename(F f) { return f.Rename; }
    static TZEQRPanelClickBm* Delete(F f) { return f.Delete; }
    static TZEQBox* ZEQBox1(F f) { return f.ZEQBox1; }
};

// Same pattern for the message box, again returning non-const control pointers from a const box.
struct TZEQMBoxProbe {
    using B = const TZEQMBox&;
    static TZEQRPanelBm* Ground(B b) { return b.Ground; }
    static TZEQRPanel* ZEQRPanel1(B b) { return b.ZEQRPanel1; }
    static QLabel* Titelleiste(B b) { return b.Titelleiste; }
    static TzImage* Image1(B b) { return b.Image1; }
    static QLabel* Label1(B b) { return b.Label1; }
    // Typed only as QWidget, so a test can read its geometry or visibility, but nothing specific
    // to the panel.
    static QWidget* Panel1(B b) { return b.Panel1; }
    static TZEQRPanelClickBm* OK(B b) { return b.OK; }
    static TZEQRPanelClickBm* Ja(B b) { return b.Ja; }
    static TZEQRPanelClickBm* Nein(B b) { return b.Nein; }
    static TZEQRPanelClickBm* Abbrechen(B b) { return b.Abbrechen; }
};

} // namespace velto
