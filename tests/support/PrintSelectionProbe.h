// The print selection keeps its controls private; a test that drives a
// control or reads what it shows reaches it through this friend, by the
// control's name.
#pragma once

#include "controls/ZEQBmps.h"
#include "controls/ZEQPages.h"
#include "print/PrintSelection.h"

#include <QListWidget>

namespace velto {

struct TPrintSelectionProbe {
    using S = const TPrintSelection*;

    static QListWidget* Pmaterialien(S s) { return s->Pmaterialien; }
    static TZEQRPanelClickBm* abwahlb(S s) { return s->abwahlb; }
    static TZEQRPanelClickBm* Button1(S s) { return s->Button1; }
    static TZEQRPanelClickBm* Button9(S s) { return s->Button9; }
    static TZEQRPanelClickBm* ZEQRPanelClickBm2(S s) { return s->ZEQRPanelClickBm2; }
    static TZEQRPanelClickBm* ZEQRPanelClickBm5(S s) { return s->ZEQRPanelClickBm5; }
    static TZEQRPanelClickBm* ZEQRPanelClickBm110(S s) { return s->ZEQRPanelClickBm110; }
    static const TZEQBmp16Array* Oberflachenarr(S s) { return s->Oberflachenarr; }
};

} // namespace velto
