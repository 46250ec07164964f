#include "print/PPreview.h"

#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"

namespace velto {

TPPForm::TPPForm(QWidget* Owner) : QWidget(Owner, Qt::Window)
{
    setObjectName(QStringLiteral("PPForm"));
    setWindowTitle(QStringLiteral("Print Preview"));
    DruckPanel = new TZEQRPanel(this);
    DruckPanel->setObjectName(QStringLiteral("DruckPanel"));
    DruckPanel->setGeometry(0, 0, 300, 60);
    DruckPanel->hide();
    DruckBar = new TZEQProgressBar(DruckPanel);
    DruckBar->setObjectName(QStringLiteral("DruckBar"));
    DruckBar->setGeometry(10, 20, 280, 20);
    resize(800, 600);
    show();
}

TPPForm::~TPPForm() = default;

} // namespace velto
