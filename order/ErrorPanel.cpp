#include "order/ErrorPanel.h"

#include "common/Language.h"
#include "common/LineReader.h"
#include "controls/TouchScrollStrip.h"
#include "order/OrderButtonPictures.h"
#include "order/files/OrderLoadFixups.h"
#include "order/OrderWidgets.h"
#include "order/run/RunController.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace velto {

namespace {

// Faults of code 23 and above concern a block, those below a row.
constexpr int FirstBlockFault = 23;

// The position of the first parts-list row that is a member of Block, -1
// when none is.
int FirstMemberRow(const TOrdDat& Ord, const TBlock& Block)
{
    for (std::size_t i = 0; i < Ord.Elemente.size(); ++i)
        if (IsBlockMember(Block, *Ord.Elemente[i]))
            return static_cast<int>(i);
    return -1;
}

} // namespace

TErrorPanel::TErrorPanel(const TRunController& Run, QWidget* Window) : QFrame(Window), run_(Run)
{
    setObjectName(QStringLiteral("Errorpnl"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    resize(540, 430);
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(10, 6, 520, 22);
    QFont bold(Q(StdFont));
    bold.setBold(true);
    Label5->setFont(bold);
    ErrorGrid = new QTableWidget(this);
    ErrorGrid->setObjectName(QStringLiteral("ErrorGrid"));
    ErrorGrid->setGeometry(10, 30, 520, 330);
    ErrorGrid->setColumnCount(4);
    ErrorGrid->setRowCount(1);
    ErrorGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ErrorGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ErrorGrid->verticalHeader()->hide();
    // Messages are wrapped in their column, which takes the rest of the
    // grid's width; each row grows to show its whole message.
    ErrorGrid->setWordWrap(true);
    ErrorGrid->setTextElideMode(Qt::ElideNone);
    ErrorGrid->horizontalHeader()->setStretchLastSection(true);
    ErrorGrid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FitErrorColumns();
    // The chosen cell: the window colour while the grid has the focus, the
    // grid's own colour otherwise; the text stays readable in both.
    QPalette pal = ErrorGrid->palette();
    pal.setColor(QPalette::Active, QPalette::Highlight, ToQColor(OrderFormColor));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Base));
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Text));
    ErrorGrid->setPalette(pal);
    ErrorGrid->installEventFilter(this);
    strips_ = TTouchScrollStrips::Attach(ErrorGrid, QStringLiteral("Gauge23"), QStringLiteral("Gauge24"));
    Button7 = MakeOrderButton(this, "Button7", QRect(10, 372, 170, 44));
    Button8 = MakeOrderButton(this, "Button8", QRect(380, 372, 150, 44));
    BindClick(Button7, [this] { Button7Click(); });
    BindClick(Button8, [this] { hide(); });
    connect(ErrorGrid, &QTableWidget::cellDoubleClicked, this, [this] { Button7Click(); });
    hide();
}

void TErrorPanel::ApplyLanguageTexts()
{
    auto t = [](const char* s, const char* k) { return Q(LangText(s, k)); };
    Label5->setText(t("Auftr", "Fehlerliste"));
    ErrorGrid->setHorizontalHeaderLabels({t("Auftr", "IndexNr"), t("Konfig", "STKL2"), t("Konfig", "F2"),
                                          t("ERROR", "Meldung")});
    SetOrderButtonCaption(Button7, LangText("Auftr", "zeigeElement"));
    SetOrderButtonCaption(Button8, LangText("FormMain", "cancel"));
    Button8->move(width() - 10 - Button8->width(), Button8->y());
    FitErrorColumns();
}

void TErrorPanel::FitErrorColumns()
{
    // The first three columns are at least as wide as the layout gives them
    // and as their titles need; the message column gets what is left.
    const int widths[3] = {60, 80, 80};
    const QHeaderView* h = ErrorGrid->horizontalHeader();
    const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 8;
    // The title of the chosen cell's column is drawn bold.
    QFont bold = h->font();
    bold.setBold(true);
    const QFontMetrics titles(bold);
    for (int i = 0; i < 3; ++i) {
        const QTableWidgetItem* title = ErrorGrid->horizontalHeaderItem(i);
        const int need = title ? titles.horizontalAdvance(title->text()) + margin : 0;
        ErrorGrid->setColumnWidth(i, std::max(widths[i], need));
    }
    // The message column stretches over the rest (it is the last section).
}

void TErrorPanel::UpdateScrollGauges() { strips_->Update(); }

void TErrorPanel::FillErrorGrid()
{
    const auto& list = run_.ErrorList();
    ErrorGrid->clearContents();
    // One row per fault and an empty row after them.
    ErrorGrid->setRowCount(static_cast<int>(list.size()) + 1);
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const TError& e = list[static_cast<std::size_t>(i)];
        // Under "Pos. no." the row's position text, under "Designation" the
        // element's label, as the printed list has them.
        const std::string cells[4] = {std::to_string(e.Id), e.Name, e.Info, e.Text};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(Q(cells[c]));
            // The whole text also as a hint, for a cell narrower than it.
            item->setToolTip(item->text());
            ErrorGrid->setItem(i, c, item);
        }
    }
}

void TErrorPanel::ShowErrors()
{
    FillErrorGrid();
    // The fonts are final now (the language's font is set after the texts).
    FitErrorColumns();
    FitOrderButtonCaptions(this);
    ShowCentred(this, FreeTop ? FreeTop() : 0);
    ErrorGrid->setFocus();
}

void TErrorPanel::Button7Click()
{
    const int r = ErrorGrid->currentRow();
    if (r < 0)
        return;
    chosenErrorBlock_ = -1;
    const auto& list = run_.ErrorList();
    if (r >= static_cast<int>(list.size())) {
        emit emptyRowChosen();
        return;
    }
    const TError& e = list[static_cast<std::size_t>(r)];
    if (e.Code < FirstBlockFault && e.BlockIndex < 0) {
        hide();
        emit elementChosen(e.Id);
        return;
    }
    const QTableWidgetItem* idCell = ErrorGrid->item(r, 0);
    const int number = StrToIntStrict(idCell ? S(idCell->text()) : std::string());
    const TOrdDat& ord = run_.Doc().Ord;
    int memberRow = -1;
    // The faulty block itself where the fault says which it is: blocks of
    // one number (an import makes one for each of its rows) are others.
    const bool placed = e.BlockIndex >= 0 && static_cast<std::size_t>(e.BlockIndex) < ord.Blocke.size()
        && ord.Blocke[static_cast<std::size_t>(e.BlockIndex)]->Nr == number;
    for (std::size_t i = placed ? static_cast<std::size_t>(e.BlockIndex) : 0; i < ord.Blocke.size(); ++i)
        if (ord.Blocke[i]->Nr == number) {
            chosenErrorBlock_ = static_cast<int>(i) + 1;
            memberRow = FirstMemberRow(ord, *ord.Blocke[i]);
            break;
        }
    hide();
    emit blockChosen(chosenErrorBlock_, memberRow);
}

bool TErrorPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ErrorGrid && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Escape) {
            hide();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button7Click();
            return true;
        }
    }
    return QFrame::eventFilter(Watched, Event);
}

} // namespace velto
