// The controls of the configuration dialog as one table: what each control
// is, its name, what it sits on and where, the language text it shows and
// the setting it edits. The dialog creates the controls in the table's order
// (which is also the order the Tab key takes), sets their texts and moves
// the settings in and out through the same rows.
#pragma once

#include "app/KonfigSettings.h"
#include "app/TextKey.h"

#include <QRect>

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTreeView;

namespace velto {

class TFormKonfig;
class TMmInch;
class TZEQCheckbox;
class TZEQRadioButton;
class TZEQRPanel;
class TZEQRPanelClickBm;
class TZEQSeite;
class TZEQSeiteControl;

// How a control looks and behaves beyond its class.
enum class TKonfigKind {
    PageControl, // pages in the page colour
    Page,        // a page of the page control it sits on
    Group,       // a framed group with a title
    Label,
    Picture,     // a label that scales its picture to its size
    Edit,        // a text field; Enter moves on to the next control
    Number,      // a number field with range and decimals
    Combo,       // an editable choice that adds no typed entries
    Button,      // a touch button
    ColorButton, // a button that shows a colour; the focus is a frame
    Check,
    Radio,
    Grid,        // the grid of the input options
    Panel,       // the raised panel of the folder picker
    FolderTree,  // the folder tree of the folder picker
};

// The member of the dialog that holds the control; its type is the
// control's class.
using TKonfigSlot = std::variant<TZEQSeiteControl**, TZEQSeite**, QGroupBox**, QLabel**, QLineEdit**, TMmInch**,
                                 QComboBox**, TZEQRPanelClickBm**, TZEQCheckbox**, TZEQRadioButton**, QTableWidget**,
                                 TZEQRPanel**, QTreeView**>;

// One of the ten material info texts (TKonfigSettings::Info).
struct TInfoText {
    std::size_t Index;
};

// The value a control edits: a text field a text, a check box a switch, a
// number field a length or a whole number, a group of radio buttons the
// index of the chosen one.
using TKonfigSetting = std::variant<std::monostate, std::string TKonfigSettings::*, bool TKonfigSettings::*,
                                    double TKonfigSettings::*, int TKonfigSettings::*, TInfoText>;

// Number fields: smallest and largest value, decimals. Text fields: Max is
// the longest text (0: no limit).
struct TKonfigLimits {
    double Min = 0;
    double Max = 0;
    int Decimals = 0;
};

struct TKonfigControl {
    TKonfigKind Kind;
    TKonfigSlot Slot;
    const char* Name;
    const char* Parent; // the name of the control it sits on; "" the dialog
    QRect Geometry;     // empty: its parent places it
    TTextKey Caption = {}; // the language text it shows; none without a key
    TKonfigSetting Setting = {};
    TKonfigLimits Limits = {};
};

// The rows of Form's controls, in the order they are created.
std::vector<TKonfigControl> KonfigControlTable(TFormKonfig& Form);

} // namespace velto
