// The machine page of the configuration dialog: the saw's largest cut
// length and width, the blade thickness, the margin of the standard board
// and the outer length of the table.
#pragma once

#include "app/KonfigControls.h"

class QLabel;

namespace velto {

class TMmInch;

class TKonfigMachinePage : public TKonfigPage {
    Q_OBJECT
public:
    explicit TKonfigMachinePage(TZEQSeiteControl* Pages);

private:
    friend struct TKonfigProbe;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label39 = nullptr, *Label18 = nullptr;
    TMmInch *maxSchnittlange = nullptr, *maxSchnittbreite = nullptr, *Sageblattstarke = nullptr,
            *STDSlinks = nullptr, *aussenlange = nullptr;
};

} // namespace velto
