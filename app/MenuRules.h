// The enable rules of the main window's drop-down panels as a function of
// the program's state, without widgets, so that they can be checked as a
// table. The main window applies them when a panel opens.
#pragma once

#include <map>
#include <string>

namespace velto {

enum class TChildKind { None, Order, Material, Import, Other };

struct TMenuState {
    int AuftrForms = 0;     // open order windows
    int MatForms = 0;       // open material windows
    int MatStamm = 0;       // open material overviews
    bool KonfigOpen = false;
    bool InfoOpen = false;
    bool Office = true;
    int Children = 0;       // MDI children of the main window
    TChildKind Active = TChildKind::None;
    bool ActiveCollective = false; // the active order window holds a ".S00" file
    bool SammelPanelVisible = false;
};

using TEnableMap = std::map<std::string, bool>;

// Enabled state per item name, as the rules of each panel give it.
TEnableMap AuftrMenuRules(const TMenuState& s);
TEnableMap MatMenuRules(const TMenuState& s);
TEnableMap KonfigMenuRules(const TMenuState& s);

// The print panel: which items are shown for the active child. An item is
// shown for keyword "0" always, "1" for a material window and "2" for an
// order window; with another kind of window active the items keep their
// state (Keep is then True and the map is empty).
struct TPrintPanelChoice {
    bool Keep = false;
    TEnableMap Shown;
};
TPrintPanelChoice PrintPanelRules(const TMenuState& s);
// The keyword of a print item ("0", "1" or "2").
std::string PrintItemKeyword(const std::string& Item);

// Whether the command behind an item exists in this build. Commands whose
// windows come with later work stay disabled whatever the rules say.
bool CommandBuilt(const std::string& Item);

} // namespace velto
