// The parts-list page's extra-data panel: the info fields of one row below
// the grid.
#include "order/StklPage.h"

#include "common/FieldText.h"
#include "common/QtText.h"
#include "order/StklModel.h"

#include <QLineEdit>
#include <QSplitter>

#include <algorithm>

namespace velto {

// ---------------------------------------------------------------- extra data

void TStklPage::PumZuInfClick()
{
    // The command toggles: with the panel already shown, it stores the fields and closes the panel
    // instead.
    if (!Zusatzdaten->isHidden()) {
        ZusatzdatenButton1Click();
        return;
    }
    if (doc_.CollectiveShown)
        return;
    HideCombo(Bezeichnung);
    HideCombo(Material);
    const int row = STKLGrid->currentRow();
    if (RowCount() == 0 || row < 0 || row >= RowCount())
        return;
    ShowExtraDataPanel(true);
    // The panel gets its kept height and the grid the rest: a 900-pixel splitter with 381 gives
    // 519 and 381; max(0) keeps the grid's size from going negative.
    Splitter5->setSizes({std::max(0, Splitter5->height() - zusatzHeight_), zusatzHeight_});
    // extraDataRow_ is 1-based, so cursor row 0 becomes 1.
    extraDataRow_ = row + 1;
    CloseEditor();
    ShowRowInfo();
    FillStklGrid();
    AuftrInfo->setFocus();
}

void TStklPage::ZusatzdatenButton1Click()
{
    // Fields are stored before the panel hides, because StoreRowInfo does nothing once it is
    // hidden.
    StoreRowInfo();
    ShowExtraDataPanel(false);
    // Without a cursor, the first column is used.
    const int col = std::max(0, STKLGrid->currentColumn());
    STKLGrid->setFocus();
    FillStklGrid();
    if (extraDataRow_ >= 1)
        STKLGrid->setCurrentCell(extraDataRow_ - 1, col);
}

void TStklPage::ShowExtraDataPanel(bool Shown)
{
    Zusatzdaten->setVisible(Shown);
    Splitter5->handle(1)->setVisible(Shown);
    // A hidden panel marks no row, passing -1.
    model_->SetMarkedRows(chosenErrorRow_, Shown ? extraDataRow_ : -1);
}

void TStklPage::ShowRowInfo()
{
    // Does nothing on an empty order or a row number past the rows.
    if (extraDataRow_ < 1 || extraDataRow_ > RowCount())
        return;
    const TSTKL& r = *doc_.Ord.Elemente[static_cast<std::size_t>(extraDataRow_ - 1)];
    AuftrInfo->setText(Q(r.Auftrag.str()));
    Zusatzinfo->setText(Q(r.Zusinfo.str()));
    Info1->setText(Q(r.TInfo1.str()));
    Info2->setText(Q(r.TInfo2.str()));
    Einzelauftragsnummer->setText(Q(r.AuftrName.str()));
}

void TStklPage::StoreRowInfo()
{
    // While hidden, the edits may still hold another row's texts, so nothing is written.
    if (Zusatzdaten->isHidden() || extraDataRow_ < 1 || extraDataRow_ > RowCount())
        return;
    TSTKL& r = *doc_.Ord.Elemente[static_cast<std::size_t>(extraDataRow_ - 1)];
    // Pasted line breaks are taken over as blanks: a field stays on its line.
    auto typed = [](const QLineEdit* Edit) { return SingleLineText(S(Edit->text())); };
    r.Auftrag = typed(AuftrInfo);
    r.Zusinfo = typed(Zusatzinfo);
    r.TInfo1 = typed(Info1);
    r.TInfo2 = typed(Info2);
    r.AuftrName = typed(Einzelauftragsnummer);
}

} // namespace velto
