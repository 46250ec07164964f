#include "app/MenuRules.h"

#include <set>

namespace velto {

TEnableMap AuftrMenuRules(const TMenuState& s)
{
    const bool anyOrder = s.AuftrForms > 0;
    const bool collectiveActive = s.Active == TChildKind::Order && s.ActiveCollective;
    return {
        // While the collective-order panel is open, orders are opened
        // through it only.
        {"MMAuftrNeu", !s.SammelPanelVisible},
        {"MMAuftrOffnen", !s.SammelPanelVisible},
        {"MMAMSammelauftrag", !anyOrder && !s.SammelPanelVisible},
        {"MMAMSOrdoffnen", !s.SammelPanelVisible},
        {"MMAuftrSave", anyOrder && !collectiveActive},
        {"MMAuftrSaveAs", anyOrder && !collectiveActive},
        {"MMAMAUFTRDISK", !anyOrder},
        {"MMAuftrImport", true},
        {"MMAuftrExit", anyOrder},
    };
}

TEnableMap MatMenuRules(const TMenuState& s)
{
    const bool canOpen = s.Office || s.AuftrForms == 0;
    const bool anyMat = s.MatForms > 0;
    return {
        {"MMMatNeu", canOpen},
        {"MMMatOffnen", canOpen},
        {"MMMatSave", anyMat},
        {"MMMatSaveAs", anyMat},
        {"MMMatExit", anyMat},
        {"MMMATSTAMM", s.MatStamm == 0},
        {"MMMatAkt", s.MatForms == 0 && s.AuftrForms == 0 && !s.KonfigOpen},
    };
}

TEnableMap KonfigMenuRules(const TMenuState& s)
{
    const bool noEditors = s.AuftrForms == 0 && s.MatForms == 0 && !s.KonfigOpen;
    return {
        {"MMKOnfigKOnfig", noEditors},
        {"MMKonfigSprach", noEditors && !s.InfoOpen},
        {"MMHilfeHandbuch", true},
        {"MMHilfeInfo", !s.InfoOpen},
        {"MMKonfigLoadTab", true},
        {"MMHillfeSaveTab", s.Active == TChildKind::Order || s.Active == TChildKind::Material},
        {"MMMDi", s.Children > 0},
    };
}

std::string PrintItemKeyword(const std::string& Item)
{
    if (Item == "DruckerSetup")
        return "0";
    if (Item == "MatMPPrint")
        return "1";
    return "2";
}

TPrintPanelChoice PrintPanelRules(const TMenuState& s)
{
    static const char* const Items[] = {"DruckerSetup", "MatMPPrint", "AMStuckl", "AMSchnitt",
                                        "AMMatverblist", "AMPressplanp", "AMfehlerlist"};
    TPrintPanelChoice c;
    std::string offered;
    if (s.Children == 0)
        offered = "";
    else if (s.Active == TChildKind::Order)
        offered = "2";
    else if (s.Active == TChildKind::Material)
        offered = "1";
    else {
        c.Keep = true;
        return c;
    }
    for (const char* item : Items) {
        const std::string k = PrintItemKeyword(item);
        c.Shown[item] = k == "0" || k == offered;
    }
    return c;
}

bool CommandBuilt(const std::string& Item)
{
    // The panels and windows of the main window itself: language, table
    // layouts, information window and window list.
    static const std::set<std::string> Built = {
        "MMKOnfigKOnfig", "MMKonfigSprach", "MMHilfeInfo", "MMKonfigLoadTab", "MMHillfeSaveTab", "MMMDi",
        // Material files and the material overview.
        "MMMatNeu", "MMMatOffnen", "MMMatSave", "MMMatSaveAs", "MMMatExit", "MMMATSTAMM",
        // Order files, the copy to a removable medium and the manual.
        "MMAuftrNeu", "MMAuftrOffnen", "MMAuftrSave", "MMAuftrSaveAs", "MMAuftrExit", "MMAMAUFTRDISK",
        "MMHilfeHandbuch",
        // The import of parts lists and the printer choice.
        "MMAuftrImport", "DruckerSetup",
        // The print commands of material and order windows.
        "MatMPPrint", "AMStuckl", "AMSchnitt", "AMMatverblist", "AMPressplanp", "AMfehlerlist",
        // Collective orders.
        "MMAMSammelauftrag", "MMAMSOrdoffnen",
    };
    return Built.count(Item) > 0;
}

} // namespace velto
