/*
 * Finds the order window's print selection among its direct children, or builds a new one from a
 * host whose callbacks reach back into the window. The callbacks look the order, faults and
 * colours up when they are called, not when the host is built, so the print always sees the
 * window's current state.
 */
#include "app/OrderPrint.h"

#include "order/AuftrForm.h"
#include "order/ErrorPanel.h"
#include "order/ResultsPage.h"
#include "order/StklPage.h"
#include "order/run/RunController.h"
#include "print/PrintSelection.h"

namespace velto {

TPrintSelection* PrintSelectionOf(TFormAuftr* Form)
{
    if (!Form)
        return nullptr;
    if (auto* s = Form->findChild<TPrintSelection*>(QString(), Qt::FindDirectChildrenOnly))
        return s;
    // The selection is a child of the window: the window outlives it.
    TOrderPrintHost host;
    host.Window = Form;
    host.ErrorPanel = Form->ErrorPanel();
    host.ResultsPage = Form->ResultsPage();
    host.ResultsButtons = Form->ResultsPage()->HeadButtonRow();
    host.SetPartsListPrint = [Form](std::function<void()> Command) {
        Form->StklPage()->SetPrintCommand(std::move(Command));
    };
    host.Order = [Form]() -> TOrdDat& { return Form->Doc().Ord; };
    host.Errors = [Form]() -> const TErrorArray& {
        // A static empty list, so that the returned reference stays valid when the window has no
        // run.
        static const TErrorArray noErrors;
        return Form->Run() ? Form->Run()->ErrorList() : noErrors;
    };
    host.Colours = [Form] { return Form->BoardColours(); };
    host.ShowCuttingPlans = [Form] { Form->ButtonSPlanClick(); };
    return new TPrintSelection(std::move(host));
}

} // namespace velto
