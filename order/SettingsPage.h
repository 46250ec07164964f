// The settings page of the order window (its second page): the order's cut
// lengths, table length, blade thickness and trim in millimetre/inch edits,
// and the booking group beside them. Leaving an edit stores the page into
// the order (settingsEdited); the window decides when that is allowed.
#pragma once

#include "common/Records.h"
#include "controls/ZEQSeiten.h"

namespace velto {

class TMmInch;

class TSettingsPage : public TZEQSeite {
    Q_OBJECT
public:
    explicit TSettingsPage(TZEQSeiteControl* Pages);

    // Shows the order's settings in the edits. The edits hold millimetres
    // and show them in the configured unit.
    void ShowOrderSettings(const TOrdParam& P);
    // Takes the edits back into P with the fixed values every order gets.
    void StoreOrderSettings(TOrdParam& P) const;
    void ApplyLanguageTexts();
    // The margin (STDSlinks) and the table's outer length (aussenlange) the
    // edits hold, in millimetres.
    Currency Rand() const;
    Currency Aussenlange() const;

signals:
    // An edit lost the focus.
    void settingsEdited();

private:
    friend struct TOrderWindowProbe;

    TMmInch *maxSchnittlange = nullptr, *maxSchnittbreite = nullptr, *aussenlange = nullptr,
            *Sageblattstarke = nullptr, *STDSlinks = nullptr, *Serienfaktor = nullptr;
};

} // namespace velto
