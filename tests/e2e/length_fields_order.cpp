// The length fields of the order window, as rows of the length-field walk
// (LengthFields.h): the parts list's length and width, the settings page's
// lengths and kerf, and the margin and gap control of the run panel. The
// sample order's first row is 720.0 x 560.0 mm (28.347 x 22.047 in, as the
// grid converts them); its cut lengths are 2800.0
// and 2070.0 mm, the table 2800.0 mm, the kerf 4.40 mm; the margin control
// of its chipboard starts at the trim 10.0 mm and the kerf, without
// corrections.
#include "LengthFields.h"

#include "common/QtText.h"
#include "order/StklPage.h"

using namespace velto;

namespace velto::testing {

namespace {

using E = TLengthEnd;

TFormAuftr* Order(TLengthWalk& W) { return qobject_cast<TFormAuftr*>(W.Main()->ActiveChild()); }

void OpenSample(TLengthWalk& W) { ASSERT_NE(W.OpenOrder("Unterschrank.S01"), nullptr); }

void SaveOrder(TLengthWalk& W) { W.Menu(W.ui().MMAuftr, W.ui().MMAuftrSave); }

// The window closed through the menu; its question answered No.
void CloseOrder(TLengthWalk& W)
{
    W.Answers() = {IDNO};
    W.Menu(W.ui().MMAuftr, W.ui().MMAuftrExit);
    EXPECT_EQ(AuftrFormCount, 0);
}

// A tap on the parts list's cell of logical column n in the first row.
void TapCell(TLengthWalk& W, int n)
{
    TFormAuftr* w = Order(W);
    TStklGrid* g = Probe::STKLGrid(w);
    const QModelIndex i = g->model()->index(0, w->StklPage()->GridColumn(n));
    g->scrollTo(i);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
}

// A cell of the first row of the parts list: Enter moves on, a tap on the
// element number leaves it, the order is saved through the menu.
TLengthField PartsListCell(const char* Name, int n, std::vector<TLengthCase> MM, std::vector<TLengthCase> Inch)
{
    TLengthField f;
    f.Name = Name;
    f.CasesMM = std::move(MM);
    f.CasesInch = std::move(Inch);
    f.Open = OpenSample;
    f.Focus = [n](TLengthWalk& W) { TapCell(W, n); };
    f.End = [](TLengthWalk& W, TLengthEnd End) {
        if (End == E::Enter)
            TLengthWalk::Press(Qt::Key_Return);
        else if (End == E::Leave)
            TapCell(W, StklElnr);
    };
    f.Shown = [n](TLengthWalk& W) { return Order(W)->StklPage()->CellText(0, n); };
    f.Save = SaveOrder;
    f.Close = CloseOrder;
    return f;
}

// An edit of the settings page, the page chosen by its tab.
TLengthField SettingsEdit(const char* Name, TMmInch* (*Field)(const TFormAuftr*), std::vector<TLengthCase> MM,
                          std::vector<TLengthCase> Inch)
{
    auto open = [](TLengthWalk& W) {
        OpenSample(W);
        TFormAuftr* w = Order(W);
        ASSERT_NE(w, nullptr);
        Probe::Page(w)->SelectPage(w->SettingsPage());
    };
    return NumberEdit(Name, open, [Field](TLengthWalk& W) { return Field(Order(W)); }, SaveOrder, CloseOrder,
                      std::move(MM), std::move(Inch));
}

// An edit of the margin and gap control of the chipboard: opened from the
// run panel, stored with its OK button, the panel closed with the order.
TLengthField MarginEdit(const char* Name, TMmInch* (*Field)(const TFormAuftr*), std::vector<TLengthCase> MM,
                        std::vector<TLengthCase> Inch)
{
    auto open = [](TLengthWalk& W) {
        OpenSample(W);
        TFormAuftr* w = Order(W);
        ASSERT_NE(w, nullptr);
        TLengthWalk::Click(Probe::optibutton(w));
        ASSERT_FALSE(w->RunPanel()->isHidden());
        const auto found = Probe::OMaterialien(w)->findItems(QStringLiteral("Spanplatte 19"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        Probe::OMaterialien(w)->setCurrentItem(found.front());
        TLengthWalk::Click(Probe::ZEQRPanelClickBm3(w));
        ASSERT_FALSE(Probe::ContrPnl(w)->isHidden());
    };
    auto save = [](TLengthWalk& W) {
        TLengthWalk::Click(Probe::ZEQRPanelClickBm4(Order(W)));
        EXPECT_TRUE(Probe::ContrPnl(Order(W))->isHidden());
    };
    auto close = [](TLengthWalk& W) {
        TLengthWalk::Click(Probe::Button4(Order(W)));
        CloseOrder(W);
    };
    return NumberEdit(Name, open, [Field](TLengthWalk& W) { return Field(Order(W)); }, save, close, std::move(MM),
                      std::move(Inch));
}

} // namespace

std::vector<TLengthField> OrderLengthFields()
{
    return {
        // A cell left without Enter gets its value back; saved while typed,
        // it keeps what Enter would have kept.
        PartsListCell("parts list: length", StklZuslange,
                      {{"720,55", E::Enter, "720.6"},
                       {"720,4", E::Enter, "720.4"},
                       {"720,55", E::Leave, "720.0"},
                       {"720,55", E::Save, "720.6"}},
                      {{"31.4961", E::Enter, "31.496"},
                       {"110.236", E::Enter, "110.236"},
                       {"31.496", E::Leave, "28.347"},
                       {"110.236", E::Save, "110.236"}}),
        PartsListCell("parts list: width", StklZusbreite,
                      {{"560,45", E::Enter, "560.5"}, {"560,45", E::Leave, "560.0"}, {"560,45", E::Save, "560.5"}},
                      {{"81.496", E::Enter, "81.496"}, {"81.496", E::Leave, "22.047"}, {"22.0474", E::Save, "22.047"}}),
        // The order file holds tenths of a millimetre (the kerf hundredths):
        // 110.2 in is 2799.08 mm, kept as 2799.1 mm.
        SettingsEdit("settings: max. cut length", Probe::maxSchnittlange,
                     {{"2799,9", E::Enter, "2799.9"}, {"2799,9", E::Leave, "2800.0"}},
                     {{"110.2", E::Enter, "110.201"}, {"110.2", E::Leave, "110.236"}}),
        SettingsEdit("settings: max. cut width", Probe::maxSchnittbreite, {{"2070,5", E::Enter, "2070.5"}},
                     {{"81.48", E::Enter, "81.480"}}),
        SettingsEdit("settings: table length", Probe::aussenlange, {{"2799,9", E::Enter, "2799.9"}},
                     {{"110.2", E::Enter, "110.201"}}),
        SettingsEdit("settings: kerf", Probe::Sageblattstarke, {{"4,45", E::Enter, "4.45"}},
                     {{"0.175", E::Enter, "0.175"}}),
        // The material file keeps the corrections to the trim and the kerf
        // in tenths of a millimetre.
        MarginEdit("margin control: margin", Probe::MmInch1,
                   {{"10,55", E::Enter, "10.60"}, {"10,4", E::Enter, "10.40"}, {"10,55", E::Leave, "10.00"}},
                   {{"0.417", E::Enter, "0.417"}, {"0.417", E::Leave, "0.394"}}),
        MarginEdit("margin control: gap", Probe::MmInch5, {{"4,65", E::Enter, "4.70"}},
                   {{"0.185", E::Enter, "0.185"}}),
    };
}

} // namespace velto::testing
