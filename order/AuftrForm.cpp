#include "order/AuftrForm.h"

#include "order/DeskGrid.h"
#include "common/Defaults.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQSeiten.h"
#include "platform/PathUtil.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velto {

struct TFormAuftr::Layouts {
    TGridLayout Stkl{"Auftrag", "STKL", 8, {}, {}};
    TGridLayout Mvl{"Auftrag", "MVL", 12, {}, {}};
};

TFormAuftr::TFormAuftr(QWidget* Owner) : QWidget(Owner, Qt::Widget), layouts_(new Layouts)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ++AuftrFormCount;
    setObjectName(AuftrFormCount > 1 ? QStringLiteral("FormAuftr_%1").arg(AuftrFormCount - 1)
                                     : QStringLiteral("FormAuftr"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Page = new TZEQSeiteControl(this);
    Page->setObjectName(QStringLiteral("Page"));
    Page->setMinimumHeight(40);
    layout->addWidget(Page);
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->horizontalHeader()->setSectionsMovable(true);
    MVLGrid = new QTableWidget(this);
    MVLGrid->setObjectName(QStringLiteral("MVLGrid"));
    MVLGrid->horizontalHeader()->setSectionsMovable(true);
    layout->addWidget(Grid, 3);
    layout->addWidget(MVLGrid, 2);
    doc_.OrderFileName = UnbekanntName;
    setWindowTitle(QString::fromStdString(OrderCaption + " " + UnbekanntName));
    ReloadLayout();
}

TFormAuftr::~TFormAuftr()
{
    --AuftrFormCount;
    delete layouts_;
    if (MaximizeActiveChildHook)
        MaximizeActiveChildHook();
}

void TFormAuftr::SetOrderFileName(const std::string& FileName)
{
    fileName_ = FileName;
    doc_.OrderFileName = FileName;
    std::string name = fileNamePart(FileName);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    orderName_ = name;
    setWindowTitle(QString::fromStdString(OrderCaption + " " + orderName_));
    ReloadLayout();
}

void TFormAuftr::LoadOrderSettings()
{
    // The order's own settings record comes with the order window's work;
    // until then the order uses the configuration defaults.
    doc_.Ord.Param = DefOrdParam;
}

bool TFormAuftr::LoadOrderFile(std::string& FileName, bool Collective)
{
    return velto::LoadOrderFile(doc_, FileName, Collective, nullptr);
}

void TFormAuftr::CreateMissingMaterialFiles() {}

void TFormAuftr::OrderLoaded() {}

void TFormAuftr::NewOrder(const std::string& FileName)
{
    SetOrderFileName(FileName);
}

void TFormAuftr::GetOrderFileName(std::string& Name) const
{
    Name = fileName_.empty() ? UnbekanntName : fileName_;
}

bool TFormAuftr::IsCollective() const
{
    const std::string& f = fileName_.empty() ? doc_.OrderFileName : fileName_;
    return f.size() >= 4 && wildcardMatchNoCase(f.substr(f.size() - 4), ".S00");
}

void TFormAuftr::ReloadLayout()
{
    LoadGridLayout(*Grid, layouts_->Stkl, DesktopPfad);
    LoadGridLayout(*MVLGrid, layouts_->Mvl, DesktopPfad);
}

void TFormAuftr::SaveColumnLayout(const std::string& DeskFile)
{
    SaveGridLayout(*Grid, layouts_->Stkl, DeskFile);
    SaveGridLayout(*MVLGrid, layouts_->Mvl, DeskFile);
}

} // namespace velto
