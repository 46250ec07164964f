// The export window's controls and run state for the tests that drive it;
// the window keeps them private.
#pragma once

#include "exchange/ExportForm.h"

namespace velto {

// Each static accessor takes the export window by reference and hands back one of its members, so
// tests can reach controls and run state without going through the window's own handlers.
struct TFormExportProbe {
    using W = TFormExport&;
    static QWidget* Treiberdefpnl(W w) { return w.Treiberdefpnl; }
    static QWidget* ExpPnl(W w) { return w.ExpPnl; }
    static QLabel* Label19(W w) { return w.Label19; }
    // Forwards to the window's own lookup, which takes a template key such as "Zeile_Teile" and
    // returns the editor for that key.
    static QPlainTextEdit* Template(W w, const std::string& Key) { return w.Template(Key); }
    static QCheckBox* CheckBox1(W w) { return w.CheckBox1; }
    static QCheckBox* CheckBox2(W w) { return w.CheckBox2; }
    static QCheckBox* CheckBox3(W w) { return w.CheckBox3; }
    static QTableWidget* Varlist(W w) { return w.Varlist; }
    static TZEQRPanel* Varformatpnl(W w) { return w.Varformatpnl; }
    static QLineEdit* rechenop(W w) { return w.rechenop; }
    static TMmInch* maxlen(W w) { return w.maxlen; }
    static TMmInch* nachkomma(W w) { return w.nachkomma; }
    static TMmInch* minlen(W w) { return w.minlen; }
    static TKeyCheckBox* linksbund(W w) { return w.linksbund; }
    static QAction* Varinsert(W w) { return w.Varinsert; }
    static QLineEdit* Expfile(W w) { return w.Expfile; }
    static TMmInch* LiRand(W w) { return w.LiRand; }
    static QLineEdit* Vexptreiber(W w) { return w.Vexptreiber; }
    static QLineEdit* Exportfilename(W w) { return w.Exportfilename; }
    static QPlainTextEdit* Vorschau(W w) { return w.Vorschau; }

    // These return references, so tests can write through them: clearing ExportPending before
    // deleting the window, choosing the editor that VarlistDblClick inserts into, and filling the
    // preview lines before printing.
    static ExportUnit::TexpDef& ExpDef(W w) { return w.ExpDef; }
    static bool& ExportPending(W w) { return w.ExportPending; }
    static QPlainTextEdit*& LastRich(W w) { return w.LastRich; }
    static std::vector<std::string>& PreviewLines(W w) { return w.PreviewLines; }
};

} // namespace velto
