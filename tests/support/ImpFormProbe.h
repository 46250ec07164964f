// The import window's controls for the tests that read its lists and click
// its OK button; the window keeps them private.
#pragma once

#include "exchange/ImpForm.h"

namespace velto {

struct TFormImpProbe {
    using W = const TFormImp*;
    static QLabel* Label2(W w) { return w->Label2; }
    static QListWidget* Importdateien(W w) { return w->Importdateien; }
    static QListWidget* Auftrage(W w) { return w->Auftrage; }
    static QListWidget* Materialien(W w) { return w->Materialien; }
    static QListWidget* Hinweise(W w) { return w->Hinweise; }
    static TZEQRPanelClickBm* ZeqaTast1(W w) { return w->ZeqaTast1; }
};

} // namespace velto
