#include "order/ErrorPanel.h"

#include "common/Language.h"
#include "order/OrderWidgets.h"
#include "order/RunController.h"

#include <QHeaderView>
#include <QTableWidget>

namespace velto {

TErrorPanel::TErrorPanel(const TRunController& Run, QWidget* Window) : QFrame(Window), run_(Run)
{
    setObjectName(QStringLiteral("Errorpnl"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    resize(540, 420);
    ErrorGrid = new QTableWidget(this);
    ErrorGrid->setObjectName(QStringLiteral("ErrorGrid"));
    ErrorGrid->setGeometry(10, 30, 520, 330);
    ErrorGrid->setColumnCount(4);
    ErrorGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ErrorGrid->verticalHeader()->hide();
    const int widths[4] = {60, 80, 80, 280};
    for (int i = 0; i < 4; ++i)
        ErrorGrid->setColumnWidth(i, widths[i]);
    Button7 = MakeOrderButton(this, "Button7", QRect(10, 370, 150, 40));
    Button8 = MakeOrderButton(this, "Button8", QRect(380, 370, 150, 40));
    BindClick(Button7, [this] { Button7Click(); });
    BindClick(Button8, [this] { hide(); });
    connect(ErrorGrid, &QTableWidget::cellDoubleClicked, this, [this] { Button7Click(); });
    hide();
}

void TErrorPanel::ApplyLanguageTexts()
{
    auto t = [](const char* s, const char* k) { return OrderQ(LangText(s, k)); };
    ErrorGrid->setHorizontalHeaderLabels({t("Auftr", "IndexNr"), t("Konfig", "STKL2"), t("Konfig", "F2"),
                                          t("ERROR", "Meldung")});
    Button7->SetCaption(LangText("Auftr", "zeigeElement"));
    Button8->SetCaption(LangText("FormMain", "cancel"));
}

void TErrorPanel::FillErrorGrid()
{
    const auto& list = run_.ErrorList;
    ErrorGrid->setRowCount(static_cast<int>(list.size()));
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const TError& e = list[static_cast<std::size_t>(i)];
        const std::string cells[4] = {std::to_string(e.Id), e.Info, e.Name, e.Text};
        for (int c = 0; c < 4; ++c)
            ErrorGrid->setItem(i, c, new QTableWidgetItem(OrderQ(cells[c])));
    }
}

void TErrorPanel::ShowErrors()
{
    FillErrorGrid();
    ShowCentred(this);
    ErrorGrid->setFocus();
}

void TErrorPanel::Button7Click()
{
    const int r = ErrorGrid->currentRow();
    if (r < 0 || r >= static_cast<int>(run_.ErrorList.size()))
        return;
    const int id = run_.ErrorList[static_cast<std::size_t>(r)].Id;
    hide();
    emit elementChosen(id);
}

} // namespace velto
