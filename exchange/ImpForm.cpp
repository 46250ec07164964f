#include "exchange/ImpForm.h"

#include "order/AuftrForm.h"

namespace velto {

TFormImp::TFormImp(QWidget* Owner) : QWidget(Owner, Qt::Widget)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormImp"));
}

TFormImp::~TFormImp()
{
    if (MaximizeActiveChildHook)
        MaximizeActiveChildHook();
}

void TFormImp::ImportFiles(const std::string& DriverFile, QStringList& Files)
{
    // The driver run comes with the import work; nothing is read or written.
    (void)DriverFile;
    (void)Files;
}

} // namespace velto
