// The main window's drop-down panels: their items' look and keys, opening
// and closing them, the enable rules applied to their items, the print
// panel, the window list, the items' commands handled by the window itself
// and the 500 ms housekeeping timer (clock, child maximising, panel
// auto-hide, restart).
#include "app/MainForm.h"

#include "app/HilfeForm.h"
#include "app/KonfigForm.h"
#include "app/OrderPrint.h"
#include "common/AppState.h"
#include "common/LineReader.h"
#include "common/QtText.h"
#include "controls/ZEQPages.h"
#include "order/AuftrForm.h"
#include "print/PPreview.h"
#include "print/PrintSelection.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTime>

#include <algorithm>
#include <array>

namespace velto {

namespace {

// The system's time format without the time-zone part.
QString ClockText()
{
    QString fmt = QLocale::system().timeFormat(QLocale::LongFormat);
    // In a Qt time format 't' is the time zone; removing it and trimming turns a format like
    // "HH:mm:ss t" into "HH:mm:ss".
    fmt.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), fmt.trimmed());
}

} // namespace

std::array<TZEQRPanelClickBm*, 5> TFormMain::MenuPanels() const
{
    // These five panels, in this order, are the ones MenuExit hides and ToggleMenuPanel keeps
    // exclusive.
    return {ui_.AuftrMenu, ui_.MatMenu, ui_.KonfigMenu, ui_.FenstMenu, ui_.MDIMenu};
}

bool TFormMain::IsMenuPanel(const QWidget* w) const
{
    const auto panels = MenuPanels();
    return w && std::find(panels.begin(), panels.end(), w) != panels.end();
}

void TFormMain::SetupItem(TZEQRPanelClickBm* item)
{
    // An existing mouse-up handler is kept and runs first; the item's panel is closed only after
    // it.
    auto up = item->OnMouseUp;
    item->OnMouseUp = [this, item, up](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        if (up)
            up(s, b, m, x, y);
        // The window-list item keeps its panel open.
        if (item != ui_.MMMDi && item->isVisible() && IsMenuPanel(item->parentWidget()))
            item->parentWidget()->hide();
    };
    // listItem is fixed when SetupItem runs, so the item must already sit on its panel by then.
    // Items of the window list also close the configuration panel, next to which MMMDiClick places
    // that list.
    const bool listItem = item->parentWidget() == ui_.MDIMenu;
    item->OnKeyPress = [this, item, listItem](QObject*, char32_t& key) {
        QWidget* parent = item->parentWidget();
        // 13 is the carriage-return key code. Keys reaching an item whose panel is hidden are
        // ignored.
        if (key != 13 || !parent || !parent->isVisible())
            return;
        item->Click();
        // MMMDi toggles the window list, so its own panel stays open.
        if (item == ui_.MMMDi)
            return;
        parent->hide();
        if (listItem)
            ui_.KonfigMenu->hide();
    };
    item->OnKeyDown = [this, item, listItem](QObject*, int& key, Qt::KeyboardModifiers) {
        QWidget* parent = item->parentWidget();
        if (key != Qt::Key_Escape || !parent || !parent->isVisible())
            return;
        if (item == ui_.MMMDi) {
            ui_.KonfigMenu->hide();
            return;
        }
        parent->hide();
        if (listItem)
            ui_.KonfigMenu->hide();
    };
}

void TFormMain::MenuExit()
{
    for (TZEQRPanelClickBm* p : MenuPanels())
        p->hide();
}

void TFormMain::ApplyRules(const TEnableMap& rules)
{
    for (const auto& [name, enabled] : rules) {
        // Items are found by object name anywhere under Client; rule names with no such item are
        // skipped.
        auto* item = ui_.Client->findChild<TZEQRPanelClickBm*>(Q(name));
        if (!item)
            continue;
        // An item is enabled only if its rule allows it and CommandBuilt reports the command.
        // Disabled items get grey text.
        const bool on = enabled && CommandBuilt(name);
        item->setEnabled(on);
        item->FontColor = on ? clWhite : clGray;
        item->update();
    }
}

void TFormMain::StackItems(TZEQRPanelClickBm* panel, bool OnlyVisible)
{
    int y = 0;
    // Direct children are stacked in creation order. Three visible items of height 30 land at 0,
    // 30 and 60, and the panel becomes 90 high. With no item, the height is 1, never 0.
    for (auto* item : panel->findChildren<TZEQRPanelClickBm*>(Qt::FindDirectChildrenOnly)) {
        if (OnlyVisible && !item->isVisibleTo(panel))
            continue;
        item->setGeometry(0, y, panel->width(), MainItemHeight);
        y += MainItemHeight;
    }
    panel->resize(panel->width(), std::max(y, 1));
}

namespace {

// Focus to the first enabled (and visible) item in creation order; the
// panel itself when none can take it.
void FocusFirstItem(QWidget* panel)
{
    for (auto* item : panel->findChildren<TZEQRPanelClickBm*>(Qt::FindDirectChildrenOnly))
        if (item->isEnabled() && item->isVisibleTo(panel)) {
            item->setFocus(Qt::OtherFocusReason);
            return;
        }
    panel->setFocus(Qt::OtherFocusReason);
}

} // namespace

void TFormMain::FocusActivePage()
{
    // With no child windows there is nothing to focus. A material window's focus goes to its
    // PageControl1, when it has one.
    if (ui_.MDIClient->subWindowList().isEmpty())
        return;
    QWidget* active = ActiveChild();
    if (auto* order = qobject_cast<TFormAuftr*>(active)) {
        order->FocusPages();
    } else if (ChildKind(active) == TChildKind::Material) {
        if (auto* page = active->findChild<QWidget*>(QStringLiteral("PageControl1")))
            page->setFocus(Qt::OtherFocusReason);
    }
}

void TFormMain::ToggleMenuPanel(TZEQRPanelClickBm* Panel, TEnableMap (*Rules)(const TMenuState&), bool Stack)
{
    // Visibility is flipped first. Closing returns the focus to the active page; opening hides the
    // other panels, applies Rules to the current MenuState and focuses the first usable item.
    Panel->setVisible(!Panel->isVisible());
    if (!Panel->isVisible()) {
        FocusActivePage();
        return;
    }
    for (TZEQRPanelClickBm* other : MenuPanels())
        if (other != Panel)
            other->hide();
    Panel->raise();
    ApplyRules(Rules(MenuState()));
    // Only with Stack are hidden items taken out of the column. The configuration panel passes
    // false and keeps its own item positions.
    if (Stack)
        StackItems(Panel, true);
    FocusFirstItem(Panel);
}

void TFormMain::MMAuftrClick()
{
    ToggleMenuPanel(ui_.AuftrMenu, AuftrMenuRules, true);
}

void TFormMain::MMMatClick()
{
    ToggleMenuPanel(ui_.MatMenu, MatMenuRules, true);
}

void TFormMain::MMKonfigClick()
{
    // The window list hangs off the configuration panel and is closed first.
    ui_.MDIMenu->hide();
    ToggleMenuPanel(ui_.KonfigMenu, KonfigMenuRules, false);
}

void TFormMain::MMFenstClick()
{
    ui_.AuftrMenu->hide();
    ui_.MatMenu->hide();
    ui_.KonfigMenu->hide();
    ui_.MDIMenu->hide();
    if (ui_.FenstMenu->isVisible()) {
        ui_.FenstMenu->hide();
    } else {
        const TPrintPanelChoice choice = PrintPanelRules(MenuState());
        if (!choice.Keep) {
            // Unlike ApplyRules, this hides the items that are not shown, besides disabling the
            // ones whose command is missing.
            for (const auto& [name, shown] : choice.Shown) {
                auto* item = ui_.FenstMenu->findChild<TZEQRPanelClickBm*>(Q(name));
                const bool on = shown && CommandBuilt(name);
                item->setVisible(shown);
                item->setEnabled(on);
                item->SetTabStop(on);
                item->FontColor = on ? clWhite : clGray;
            }
            StackItems(ui_.FenstMenu, true);
        } else {
            // Only the first row of the panel shows.
            ui_.FenstMenu->resize(ui_.FenstMenu->width(), MainItemHeight);
        }
        // One pixel is added to the height in both cases. For example, three stacked items of 30
        // give 91.
        ui_.FenstMenu->resize(ui_.FenstMenu->width(), ui_.FenstMenu->height() + 1);
        ui_.FenstMenu->show();
        ui_.FenstMenu->raise();
    }
    if (ui_.FenstMenu->isVisible())
        FocusFirstItem(ui_.FenstMenu);
    else
        FocusActivePage();
}

void TFormMain::MMMDiClick()
{
    // The list sits right of the configuration panel. With no child window it stays hidden.
    ui_.MDIMenu->move(ui_.KonfigMenu->x() + ui_.KonfigMenu->width(), ui_.MDIMenu->y());
    const std::vector<QWidget*> children = ChildWindows();
    if (children.empty()) {
        ui_.MDIMenu->hide();
        return;
    }
    ui_.MDIMenu->setVisible(!ui_.MDIMenu->isVisible());
    if (!ui_.MDIMenu->isVisible())
        return;
    ui_.AuftrMenu->hide();
    ui_.MatMenu->hide();
    ui_.FenstMenu->hide();
    for (TZEQRPanelClickBm* item : ui_.f)
        item->hide();
    int height = 0;
    // At most 8 children are listed in the f slots. Each child gets its slot number 1 to 8 as
    // property Tag, which f1Click compares.
    for (int i = 0; i < 8 && i < static_cast<int>(children.size()); ++i) {
        QWidget* child = children[static_cast<std::size_t>(i)];
        ui_.f[i]->SetCaption(S(child->windowTitle()));
        ui_.f[i]->setGeometry(0, height, ui_.MDIMenu->width(), MainItemHeight);
        ui_.f[i]->setEnabled(true);
        ui_.f[i]->FontColor = clWhite;
        ui_.f[i]->show();
        child->setProperty("Tag", i + 1);
        height += ui_.f[0]->height();
    }
    ui_.MDIMenu->resize(ui_.MDIMenu->width(), height);
    // The list's bottom lines up with the configuration panel's bottom. For example, with that
    // panel at y 30 and 240 high, three items of 30 give height 90 and y = 30 + 240 - 90 = 180.
    ui_.MDIMenu->move(ui_.MDIMenu->x(), ui_.KonfigMenu->y() + ui_.KonfigMenu->height() - height);
    ui_.MDIMenu->raise();
    if (ui_.f[0]->isVisibleTo(ui_.MDIMenu))
        ui_.f[0]->setFocus(Qt::OtherFocusReason);
}

void TFormMain::f1Click(TZEQRPanelClickBm* Item)
{
    MenuExit();
    const std::string caption = Item->Caption();
    const int tag = Item->property("Tag").toInt();
    for (QWidget* child : ChildWindows()) {
        // Title and Tag must both match, which tells apart windows with the same title. The search
        // ends at the first match, even if that child is not inside a QMdiSubWindow.
        if (SameTextTrim(S(child->windowTitle()), caption) && child->property("Tag").toInt() == tag) {
            if (auto* sw = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
                ui_.MDIClient->setActiveSubWindow(sw);
                sw->show();
            }
            return;
        }
    }
}

void TFormMain::Timer1Timer()
{
    // A restart request waits for RestartTicks to reach 1. From 0, the first tick raises it and
    // the next runs RestartHook, skipping the rest of that tick.
    if (RestartRequest) {
        if (RestartTicks == 1) {
            RestartRequest = false;
            restartPending_ = true;
            if (RestartHook)
                RestartHook();
            return;
        }
        ++RestartTicks;
    }
    ui_.Label3->setText(ClockText());
    // Each tick maximises the active child unless it is an import window, and shows its title in
    // InfLbl.
    if (QWidget* active = ActiveChild(); active && !ui_.MDIClient->subWindowList().isEmpty()) {
        if (ChildKind(active) != TChildKind::Import)
            MaximizeActiveChild();
        ui_.InfLbl->setText(active->windowTitle());
    } else {
        ui_.InfLbl->setText(QString());
    }
    // The window list is not part of this check. An open panel closes as soon as the focus is
    // neither a panel nor an item directly on one, for example after a click into a child window.
    const bool anyOpen = ui_.AuftrMenu->isVisible() || ui_.MatMenu->isVisible() || ui_.KonfigMenu->isVisible()
                         || ui_.FenstMenu->isVisible();
    if (anyOpen) {
        QWidget* focus = QApplication::focusWidget();
        const bool onItem = focus && (IsMenuPanel(focus->parentWidget()) || IsMenuPanel(focus));
        if (!onItem)
            MenuExit();
    }
}

void TFormMain::MMKonfigKonfigClick()
{
    // The configuration dialog, unless it is open already.
    MenuExit();
    if (!KonfigOpen)
        AddChild(new TFormKonfig(this));
}

void TFormMain::DruckerSetupClick()
{
    MenuExit();
    RunPrinterSetup(this);
}

// The order reports run on the active order window's print selection.
void TFormMain::RunOrderReport(void (TPrintSelection::*Report)())
{
    MenuExit();
    // Nothing happens when the active child is not an order window or has no print selection;
    // otherwise the given report member runs on that selection.
    if (auto* order = qobject_cast<TFormAuftr*>(ActiveChild()))
        if (TPrintSelection* sel = PrintSelectionOf(order))
            (sel->*Report)();
}

void TFormMain::MMHilfeInfoClick()
{
    MenuExit();
    if (InfoOpen)
        return;
    AddChild(new TFormHilfe(this));
}

void TFormMain::MenuTasteClick()
{
    PostTab(false);
}

std::optional<bool> TFormMain::MenuPanelEvent(QObject* o, QEvent* e)
{
    auto* panel = qobject_cast<QWidget*>(o);
    // Returning std::nullopt leaves non-panel objects to other handlers. false lets Qt go on with
    // the event; true consumes Escape.
    if (!panel || !IsMenuPanel(panel))
        return std::nullopt;
    switch (e->type()) {
    case QEvent::Hide: {
        // A panel that hides with the focus would hand it to the next widget
        // in the chain, which may lie in another child window and make that
        // one active: the focus goes back to the child the user worked in.
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == panel || panel->isAncestorOf(focus)))
            if (QWidget* active = ActiveChild())
                (active->focusWidget() ? active->focusWidget() : active)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    case QEvent::FocusOut: {
        // Only the order panel closes when it loses the focus; the other panels return
        // std::nullopt here.
        if (panel != ui_.AuftrMenu)
            return std::nullopt;
        // AuftrMenuExit: the focus left the order panel for good.
        QWidget* focus = QApplication::focusWidget();
        // A FocusOut while the focus moves onto one of the panel's own items leaves the panel
        // open.
        if (!focus || (focus != ui_.AuftrMenu && !ui_.AuftrMenu->isAncestorOf(focus)))
            ui_.AuftrMenu->hide();
        return false;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            panel->hide();
            return true;
        }
        return false;
    default: return std::nullopt;
    }
}

} // namespace velto
