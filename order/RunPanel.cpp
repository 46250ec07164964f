#include "order/RunPanel.h"

#include "common/Language.h"
#include "order/OrderWidgets.h"
#include "order/RunController.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

namespace velto {

TRunPanel::TRunPanel(TRunController& Run, QWidget* Window) : QFrame(Window), run_(Run)
{
    setObjectName(QStringLiteral("MatWahlOPtiPnl"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    resize(420, 460);
    OMaterialien = new QListWidget(this);
    OMaterialien->setObjectName(QStringLiteral("OMaterialien"));
    OMaterialien->setGeometry(10, 40, 400, 260);
    OptiBar = new QProgressBar(this);
    OptiBar->setObjectName(QStringLiteral("OptiBar"));
    OptiBar->setGeometry(10, 310, 400, 20);
    OptiBar->setRange(0, 100);
    OptiMeldung = new QLabel(this);
    OptiMeldung->setObjectName(QStringLiteral("OptiMeldung"));
    OptiMeldung->setGeometry(10, 335, 400, 40);
    OptiMeldung->setWordWrap(true);
    Button2 = MakeOrderButton(this, "Button2", QRect(10, 400, 95, 40));
    abwahl1 = MakeOrderButton(this, "abwahl1", QRect(110, 400, 95, 40));
    Button3 = MakeOrderButton(this, "Button3", QRect(210, 400, 95, 40));
    Button4 = MakeOrderButton(this, "Button4", QRect(315, 400, 95, 40));
    BindClick(Button2, [this] { Button2Click(); });
    BindClick(abwahl1, [this] { abwahl1Click(); });
    BindClick(Button3, [this] { Button3Click(); });
    BindClick(Button4, [this] { Button4Click(); });
    hide();

    connect(&run_, &TRunController::progress, this, [this](int p) { OptiBar->setValue(p); });
    connect(&run_, &TRunController::message, this, [this](const std::string& s, const std::string& k, bool err) {
        OptiMeldung->setText(OrderQ(LangText(s, k)));
        OptiMeldung->setStyleSheet(err ? QStringLiteral("color: red") : QString());
    });
    connect(&run_, &TRunController::runFinished, this,
            [this](bool ok, const std::string&, const std::string&) { OnRunFinished(ok); });
}

void TRunPanel::ApplyLanguageTexts()
{
    abwahl1->SetCaption(LangText("Auftr", "alleabwahlen"));
}

void TRunPanel::Open(const std::vector<std::string>& Materials)
{
    OptiBar->setValue(0);
    OptiMeldung->clear();
    Button3->SetCaption(LangText("Auftr", "Optimierens"));
    Button2->SetCaption(LangText("Auftr", "allewahlen"));
    Button4->SetCaption(LangText("FormMain", "cancel"));
    OMaterialien->clear();
    for (const std::string& m : Materials) {
        auto* it = new QListWidgetItem(OrderQ(m), OMaterialien);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Checked);
    }
    ShowCentred(this);
    Button2->setEnabled(true);
    Button3->setEnabled(true);
    Button3->setFocus();
}

void TRunPanel::Button2Click()
{
    for (int i = 0; i < OMaterialien->count(); ++i)
        OMaterialien->item(i)->setCheckState(Qt::Checked);
}

void TRunPanel::abwahl1Click()
{
    for (int i = 0; i < OMaterialien->count(); ++i)
        OMaterialien->item(i)->setCheckState(Qt::Unchecked);
}

void TRunPanel::Button3Click()
{
    if (run_.Running())
        return;
    std::vector<std::string> ticked;
    for (int i = 0; i < OMaterialien->count(); ++i)
        if (OMaterialien->item(i)->checkState() == Qt::Checked)
            ticked.push_back(OrderS(OMaterialien->item(i)->text()));
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    emit startRequested(ticked);
}

void TRunPanel::Button4Click()
{
    if (run_.Running()) {
        run_.Cancel();
        return;
    }
    run_.Close();
    hide();
    emit closed();
}

void TRunPanel::OnRunFinished(bool Success)
{
    Button2->setEnabled(true);
    Button3->setEnabled(true);
    if (!Success) {
        if (!run_.ErrorList.empty())
            emit failedWithErrors();
        return;
    }
    hide();
    emit finished();
}

} // namespace velto
