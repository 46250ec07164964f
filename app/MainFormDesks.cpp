// The main window's table-layout panels: the save panel stores the active
// order or material window's column layout under a name, the load panel
// makes a stored layout the current one; both delete stored layouts.
#include "app/MainForm.h"

#include "app/DeskLayout.h"
#include "app/MatForm.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "order/AuftrForm.h"
#include "platform/PathUtil.h"

#include <QComboBox>
#include <QKeyEvent>

namespace velto {

// Both name boxes are cleared and refilled from the same ListLayoutNames call, in its order, so
// the save and the load panel offer the same names.
void TFormMain::FillDeskBoxes()
{
    ui_.ComboBox1->clear();
    ui_.ComboBox2->clear();
    for (const std::string& name : ListLayoutNames()) {
        ui_.ComboBox1->addItem(Q(name));
        ui_.ComboBox2->addItem(Q(name));
    }
}

void TFormMain::OpenDeskPanel(TZEQRPanel* Panel, QComboBox* Box, bool Refill)
{
    if (Refill)
        FillDeskBoxes();
    // The current layout is the base name of DesktopPfad. The first entry matching it under
    // SameTextTrim is selected. With no match, the box keeps whatever index it had.
    const std::string current = baseNamePart(DesktopPfad);
    for (int i = 0; i < Box->count(); ++i)
        if (SameTextTrim(S(Box->itemText(i)), current)) {
            Box->setCurrentIndex(i);
            break;
        }
    // Horizontal centring uses the client area's width, but vertical centring uses the whole
    // window's height. For example, a client 800 wide and a panel 300 wide give x = 400 - 150 =
    // 250.
    Panel->move(static_cast<int>(ui_.Client->width() / 2.0 - Panel->width() / 2.0),
                static_cast<int>(height() / 2.0 - Panel->height() / 2.0));
    Panel->show();
    Panel->raise();
    // The name box gets the focus so a name can be typed or picked, and Enter or Escape pressed,
    // without clicking.
    Box->setFocus(Qt::OtherFocusReason);
}

void TFormMain::MMHilfeParaubernahmeClick()
{
    MenuExit();
    const TChildKind kind = ChildKind(ActiveChild());
    // The save panel only opens over an order or material window; with any other active child, or
    // none, only the menus close. Its boxes are always refilled.
    if (kind != TChildKind::Order && kind != TChildKind::Material)
        return;
    OpenDeskPanel(ui_.Panel2, ui_.ComboBox1, true);
}

void TFormMain::MMKonfigLoadTabClick()
{
    MenuExit();
    // The boxes are refilled only when ListLayoutNames returns at least one name; otherwise they
    // keep their earlier contents.
    OpenDeskPanel(ui_.Panel3, ui_.ComboBox2, !ListLayoutNames().empty());
}

void TFormMain::ZEQRPanelClickBm3Click()
{
    ui_.Panel2->hide();
    // The panel is hidden before validation, so an invalid name closes it as well.
    const std::string name = S(ui_.ComboBox1->currentText());
    if (!IsValidLayoutName(name)) {
        // A layout name becomes a file name in the data folder.
        ui_.ZEQBox1->MessageBox(LangText("FormMain", "DesknameUngueltig"), "VELTO-PLAN", MB_ICONERROR);
        return;
    }
    // DesktopPfad is read only after PrepareLayoutSave has succeeded; when it returns false,
    // nothing is written.
    if (!PrepareLayoutSave(name))
        return;
    // If the active child is neither an order nor a material window, nothing is saved.
    QWidget* active = ActiveChild();
    if (auto* order = qobject_cast<TFormAuftr*>(active))
        order->SaveColumnLayout(DesktopPfad);
    else if (auto* mat = qobject_cast<TFormMat*>(active))
        mat->SaveLayout(DesktopPfad);
}

void TFormMain::ZEQRPanelClickBm6Click()
{
    ui_.Panel3->hide();
    // Unlike saving, the chosen text goes to SelectLayout unchecked. Afterwards the active order
    // or material window rereads the layout.
    SelectLayout(S(ui_.ComboBox2->currentText()));
    if (auto* order = qobject_cast<TFormAuftr*>(ActiveChild()))
        order->ReloadLayout();
    else if (auto* mat = qobject_cast<TFormMat*>(ActiveChild()))
        mat->LoadLayout();
}

// The delete button of both panels comes here with its own box. The name is checked, the user
// confirms, and the file is deleted. Only then is the entry removed from this box; the other box
// keeps it until the next FillDeskBoxes.
void TFormMain::DeleteDeskLayout(QComboBox* Box)
{
    const std::string name = S(Box->currentText());
    if (!IsValidLayoutName(name)) {
        ui_.ZEQBox1->MessageBox(LangText("FormMain", "DesknameUngueltig"), "VELTO-PLAN", MB_ICONERROR);
        return;
    }
    // The reply is compared with IDYES; any other answer ends the delete without touching the
    // file.
    if (ui_.ZEQBox1->MessageBox(LangText("FormMain", "Dateiloschen1") + " " + name, "VELTO-PLAN", 52) != IDYES)
        return;
    if (!DeleteLayoutFile(name))
        return;
    // Qt's MatchFixedString compares without regard to case. A name typed in but not in the list
    // gives -1, so only the edit text is cleared.
    const int index = Box->findText(Q(name), Qt::MatchFixedString);
    Box->setEditText(QString());
    if (index >= 0)
        Box->removeItem(index);
    // The text is cleared again because removing the current item makes the box show another
    // entry's text.
    Box->setEditText(QString());
}

void TFormMain::ZEQRPanelClickBm11Click()
{
    DeleteDeskLayout(ui_.ComboBox1);
}

void TFormMain::ZEQRPanelClickBm10Click()
{
    DeleteDeskLayout(ui_.ComboBox2);
}

void TFormMain::bmpnlescClick()
{
    ui_.Panel2->hide();
}

void TFormMain::ZEQRPanelClickBm7Click()
{
    ui_.Panel3->hide();
}

// In a name box Escape closes its panel and Enter acts as the panel's first
// button.
std::optional<bool> TFormMain::DeskBoxEvent(QObject* o, QEvent* e)
{
    if (o != ui_.ComboBox1 && o != ui_.ComboBox2)
        return std::nullopt;
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            (o == ui_.ComboBox1 ? ui_.Panel2 : ui_.Panel3)->hide();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter saves in the save panel's box and loads in the load panel's box, just as their
            // first buttons do.
            o == ui_.ComboBox1 ? ZEQRPanelClickBm3Click() : ZEQRPanelClickBm6Click();
            return true;
        }
    }
    // Other events on the boxes pass through to Qt; std::nullopt for other objects leaves them to
    // other handlers.
    return false;
}

} // namespace velto
