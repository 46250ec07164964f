#include "exchange/ExportForm.h"

#include "controls/ZeqGrundEl.h"
#include "order/AuftrForm.h"

namespace velto {

TFormExport::TFormExport(QWidget* Owner) : QWidget(Owner, Qt::Widget)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormExport"));
    linksbund = new TKeyCheckBox(this);
    linksbund->setObjectName(QStringLiteral("linksbund"));
    allgross = new TKeyCheckBox(this);
    allgross->setObjectName(QStringLiteral("allgross"));
    allklein = new TKeyCheckBox(this);
    allklein->setObjectName(QStringLiteral("allklein"));
    linksbund->hide();
    allgross->hide();
    allklein->hide();
}

TFormExport::~TFormExport()
{
    if (MaximizeActiveChildHook)
        MaximizeActiveChildHook();
}

} // namespace velto
