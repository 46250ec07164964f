// The information window keeps its controls private; a test that drives a
// control or reads what it shows reaches it through this friend, by the
// control's name.
#pragma once

#include "app/HilfeForm.h"
#include "controls/ZEQPages.h"

#include <QPlainTextEdit>
#include <QTextEdit>

namespace velto {

struct TInfoWindowProbe {
    using W = const TFormHilfe*;

    static QTextEdit* Adresse(W w) { return w->Adresse; }
    static QPlainTextEdit* Memo1(W w) { return w->Memo1; }
    static TZEQRPanelClickBm* ZEQRPanelClickBm1(W w) { return w->ZEQRPanelClickBm1; }
    static TZEQRPanelClickBm* cmdOK(W w) { return w->cmdOK; }
};

} // namespace velto
