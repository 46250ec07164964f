// The print-preview window keeps its controls private; a test that drives a
// control or reads what it shows reaches it through this friend, by the
// control's name.
#pragma once

#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"
#include "print/PPreview.h"

#include <QAction>
#include <QTabBar>

namespace velto {

struct TPreviewWindowProbe {
    using W = const TPPForm*;

    static TThumbnailPreview* ThumbnailPreview(W w) { return w->ThumbnailPreview; }
    static QTabBar* PageNavigator(W w) { return w->PageNavigator; }
    static TZEQRPanelClickBm* ZEQRPanelBm1(W w) { return w->ZEQRPanelBm1; }
    static TZEQRPanelClickBm* ZEQRPanelBm3(W w) { return w->ZEQRPanelBm3; }
    static TZEQRPanelClickBm* ZEQRPanelBm5(W w) { return w->ZEQRPanelBm5; }
    static TZEQRadioButton* pro25(W w) { return w->pro25; }
    static TZEQRadioButton* pro50(W w) { return w->pro50; }
    static TZEQRadioButton* pro100(W w) { return w->pro100; }
    static TZEQRadioButton* prowidth(W w) { return w->prowidth; }
    static TZEQRadioButton* prowholepage(W w) { return w->prowholepage; }
    static QAction* FilePrint(W w) { return w->FilePrint; }
};

} // namespace velto
