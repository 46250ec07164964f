// The main window's children: adding a window to the MDI area, the list of
// children in the window list's order, the active child (which the menu
// commands act on), the kind of a child and the menu state the enable rules
// read, and the order window as the main window wires it.
#include "app/MainForm.h"

#include "app/MatForm.h"
#include "app/OrderPrint.h"
#include "common/AppState.h"
#include "controls/LanguageFont.h"
#include "controls/ZEQPages.h"
#include "exchange/ImpForm.h"
#include "order/AuftrForm.h"
#include "print/PrintSelection.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace velto {

namespace {

bool StartsNoCase(const QString& name, const QString& prefix)
{
    return name.trimmed().left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

} // namespace

QMdiSubWindow* TFormMain::AddChild(QWidget* Child)
{
    Child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sw = ui_.MDIClient->addSubWindow(Child, Qt::FramelessWindowHint);
    sw->setAttribute(Qt::WA_DeleteOnClose);
    ApplyLanguageFont(Child);
    if (qobject_cast<TFormImp*>(Child)) {
        sw->move(0, 0);
        sw->show();
    } else {
        sw->showMaximized();
    }
    ui_.MDIClient->setActiveSubWindow(sw);
    // When a child goes (also by its own close button, which closes the
    // child and not its frame), its empty frame goes with it, and the one
    // that becomes active is shown maximised.
    connect(Child, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            for (QMdiSubWindow* frame : ui_.MDIClient->subWindowList())
                if (!frame->widget())
                    delete frame;
            if (!ui_.MDIClient->activeSubWindow() && !ui_.MDIClient->subWindowList().isEmpty())
                ui_.MDIClient->setActiveSubWindow(ui_.MDIClient->subWindowList(QMdiArea::StackingOrder).last());
            MaximizeActiveChild();
        });
    });
    return sw;
}

std::vector<QWidget*> TFormMain::ChildWindows() const
{
    std::vector<QWidget*> list;
    const QList<QMdiSubWindow*> stack = ui_.MDIClient->subWindowList(QMdiArea::StackingOrder);
    QWidget* current = ActiveChild();
    if (current)
        list.push_back(current);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if ((*it)->widget() != current && (*it)->widget())
            list.push_back((*it)->widget());
    return list;
}

QWidget* TFormMain::ActiveChild() const
{
    // The current sub-window stays current while a message box or dialog
    // is active, which the commands and the timer need.
    QMdiSubWindow* sw = ui_.MDIClient->currentSubWindow();
    const auto list = ui_.MDIClient->subWindowList(QMdiArea::StackingOrder);
    if (!sw && lastActive_ && list.contains(lastActive_.data()))
        sw = lastActive_.data();
    if (!sw && !list.isEmpty())
        sw = list.last();
    return sw ? sw->widget() : nullptr;
}

TChildKind TFormMain::ChildKind(const QWidget* Child) const
{
    if (!Child)
        return TChildKind::None;
    if (StartsNoCase(Child->objectName(), QStringLiteral("FormAuftr")))
        return TChildKind::Order;
    if (StartsNoCase(Child->objectName(), QStringLiteral("Formmat")))
        return TChildKind::Material;
    if (qobject_cast<const TFormImp*>(Child))
        return TChildKind::Import;
    return TChildKind::Other;
}

TMenuState TFormMain::MenuState() const
{
    TMenuState s;
    s.AuftrForms = AuftrFormCount;
    s.MatForms = MatFormCount;
    s.MatStamm = MatStammCount;
    s.KonfigOpen = KonfigOpen;
    s.InfoOpen = InfoOpen;
    s.Office = OfficeMode;
    s.Children = static_cast<int>(ui_.MDIClient->subWindowList().size());
    QWidget* active = ActiveChild();
    s.Active = ChildKind(active);
    if (auto* order = qobject_cast<TFormAuftr*>(active))
        s.ActiveCollective = order->IsCollective();
    s.SammelPanelVisible = !ui_.pnlSammelOrder->isHidden();
    return s;
}

TFormAuftr* TFormMain::CreateOrderWindow()
{
    auto* w = new TFormAuftr(this);
    w->SaveOrdDialog = [this](std::string& FileName) { return ChooseOrderSaveName(FileName); };
    // Closing with "Yes" saves as the Save command does.
    w->SaveOrderCommand = [this, w] { return SaveOrderWindow(w); };
    w->SharedRowClipboard = &RowClipboard;
    // The material command opens the row's material in a material window.
    w->OpenMaterialWindow = [this](const std::string& FileName, int Handle, bool ReadOnly) {
        TFormMat* m = CreateMaterialWindow();
        m->SetMaterialFileName(FileName);
        m->ReadMaterialFile(Handle, ReadOnly);
    };
    // The order reports and the window's print button.
    PrintSelectionOf(w);
    AddChild(w);
    return w;
}

void TFormMain::MaximizeActiveChild()
{
    if (ui_.MDIClient->subWindowList().isEmpty())
        return;
    QWidget* active = ActiveChild();
    if (auto* sw = active ? qobject_cast<QMdiSubWindow*>(active->parentWidget()) : nullptr; sw && !sw->isMaximized())
        sw->showMaximized();
}

} // namespace velto
