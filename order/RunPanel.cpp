/*
 * Builds the order window's run panel and relays the run controller's progress, messages, current
 * material, elapsed time and end of run into its widgets. The user ticks materials and presses
 * start, which emits the ticked names. The cancel button stops a running run, or otherwise closes
 * the controller and hides the panel. The margin and gap frame (ContrPnl) lies over the top of the
 * panel: opening it fills margin_ from the highlighted material's file, and its OK button writes
 * the edited values back. Place fits the panel to the window from the design geometry the
 * constructor records, so Open or start must run Place before the panel is seen.
 */
#include "order/RunPanel.h"

#include "common/Language.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "controls/GridKeys.h"
#include "controls/MmInch.h"
#include "order/OrderButtonPictures.h"
#include "order/files/OrderMaterials.h"
#include "order/OrderWidgets.h"
#include "order/run/RunController.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

#include <algorithm>

namespace velto {

namespace {

// The message line's colours: normal, and the error colours.
constexpr TColor MessageColour = 14732476;

// Creates a child label in the standard font, bold on request; the Qt parent owns and deletes it.
QLabel* MakeLabel(QWidget* Parent, const char* Name, QRect Geo, bool Bold = false)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(QLatin1String(Name));
    l->setGeometry(Geo);
    QFont f(Q(StdFont));
    f.setBold(Bold);
    l->setFont(f);
    return l;
}

// Creates a millimetre/inch edit with two millimetre decimals and a maximum of 999, shown in the
// configured display unit.
TMmInch* MakeEdit(QWidget* Parent, const char* Name, QRect Geo)
{
    auto* e = new TMmInch(Parent);
    e->setObjectName(QLatin1String(Name));
    e->setGeometry(Geo);
    e->SetValDezMM(2);
    e->SetMaxValue(999);
    ShowInDisplayUnit(*e);
    return e;
}

// The millimetres an edit holds, whatever unit it shows.
Currency Millimetres(const TMmInch* e) { return Currency::fromDouble(e->Value()); }

} // namespace

// The widgets are placed for a 520 by 560 panel. ContrPnl is added last, so it sits above the list
// it overlaps, and it stays hidden until the margin control is opened.
TRunPanel::TRunPanel(TRunController& Run, QWidget* Window)
    : QFrame(Window), run_(Run), margin_(std::make_unique<TMarginGap>())
{
    setObjectName(QStringLiteral("MatWahlOPtiPnl"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    resize(520, 560);
    Label28 = MakeLabel(this, "Label28", QRect(10, 6, 500, 22), true);
    Label29 = MakeLabel(this, "Label29", QRect(10, 28, 500, 22), true);
    Label29->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    OMaterialien = new QListWidget(this);
    OMaterialien->setObjectName(QStringLiteral("OMaterialien"));
    OMaterialien->setGeometry(10, 54, 500, 250);
    // Routes the list's key presses through eventFilter.
    OMaterialien->installEventFilter(this);
    OptiAktMat = MakeLabel(this, "OptiAktMat", QRect(10, 310, 390, 22), true);
    Label134 = MakeLabel(this, "Label134", QRect(400, 310, 110, 22), true);
    Label134->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    OptiBar = new QProgressBar(this);
    OptiBar->setObjectName(QStringLiteral("OptiBar"));
    OptiBar->setGeometry(10, 336, 500, 22);
    OptiBar->setRange(0, 100);
    OptiMeldung = MakeLabel(this, "OptiMeldung", QRect(10, 364, 500, 44));
    OptiMeldung->setWordWrap(true);
    OptiMeldung->setAutoFillBackground(true);
    OptiMeldung->setContentsMargins(6, 2, 6, 2);
    ZEQRPanelClickBm3 = MakeOrderButton(this, "ZEQRPanelClickBm3", QRect(10, 416, 500, 40));
    Button2 = MakeOrderButton(this, "Button2", QRect(10, 506, 118, 44));
    abwahl1 = MakeOrderButton(this, "abwahl1", QRect(136, 506, 118, 44));
    Button3 = MakeOrderButton(this, "Button3", QRect(262, 506, 118, 44));
    Button4 = MakeOrderButton(this, "Button4", QRect(388, 506, 122, 44));
    BindClick(Button2, [this] { Button2Click(); });
    BindClick(abwahl1, [this] { abwahl1Click(); });
    BindClick(Button3, [this] { Button3Click(); });
    BindClick(Button4, [this] { Button4Click(); });
    BindClick(ZEQRPanelClickBm3, [this] { ZEQRPanelClickBm3Click(); });

    ContrPnl = new QFrame(this);
    ContrPnl->setObjectName(QStringLiteral("ContrPnl"));
    ContrPnl->setFrameShape(QFrame::Box);
    ContrPnl->setAutoFillBackground(true);
    ContrPnl->setGeometry(6, 6, 508, 260);
    Label20 = MakeLabel(ContrPnl, "Label20", QRect(10, 8, 488, 22), true);
    Label27 = MakeLabel(ContrPnl, "Label27", QRect(10, 34, 488, 22));
    Label11 = MakeLabel(ContrPnl, "Label11", QRect(10, 70, 220, 30));
    MmInch1 = MakeEdit(ContrPnl, "MmInch1", QRect(240, 70, 120, 30));
    Label18 = MakeLabel(ContrPnl, "Label18", QRect(370, 70, 60, 30));
    Label19 = MakeLabel(ContrPnl, "Label19", QRect(10, 110, 220, 30));
    MmInch5 = MakeEdit(ContrPnl, "MmInch5", QRect(240, 110, 120, 30));
    Label10 = MakeLabel(ContrPnl, "Label10", QRect(370, 110, 60, 30));
    deltarand = MakeLabel(ContrPnl, "deltarand", QRect(440, 70, 60, 30));
    deltazwischenraum = MakeLabel(ContrPnl, "deltazwischenraum", QRect(440, 110, 60, 30));
    deltarand->hide();
    deltazwischenraum->hide();
    // A typed margin or gap is kept as the material file keeps it, and the
    // edit shows what it kept.
    MmInch1->OnNewValue = [this](QObject*) { KeepCorrection(MmInch1, run_.Rand()); };
    // The gap is corrected against the order's saw blade thickness, and the margin against the
    // run's Rand.
    MmInch5->OnNewValue = [this](QObject*) { KeepCorrection(MmInch5, run_.Doc().Ord.Param.Sageblattstarke); };
    ZEQRPanelClickBm4 = MakeOrderButton(ContrPnl, "ZEQRPanelClickBm4", QRect(378, 200, 120, 44));
    SetOrderButtonCaption(ZEQRPanelClickBm4, "OK");
    BindClick(ZEQRPanelClickBm4, [this] { ZEQRPanelClickBm4Click(); });
    ContrPnl->hide();
    hide();
    // The layout for a window tall enough for the whole list, and what
    // moves up when the list is made shorter.
    designHeight_ = height();
    designList_ = OMaterialien->geometry();
    // These are the controls Place moves up by the amount the list shrinks; each keeps its design
    // y.
    for (QWidget* w : std::initializer_list<QWidget*>{OptiAktMat, Label134, OptiBar, OptiMeldung, ZEQRPanelClickBm3,
                                                      Button2, abwahl1, Button3, Button4})
        belowList_.push_back({w, w->y()});

    // Each connection uses this panel as context, so the lambdas are disconnected when the panel
    // is destroyed.
    connect(&run_, &TRunController::progress, this, [this](int p) { OptiBar->setValue(p); });
    // The run reports a language section and key, which are translated here; the error flag picks
    // the colours.
    connect(&run_, &TRunController::message, this, [this](const std::string& s, const std::string& k, bool err) {
        ShowMessage(LangText(s, k), err);
    });
    connect(&run_, &TRunController::materialStarted, this, [this](const std::string& m) {
        OptiAktMat->setText(Q(LangText("OPTI", "Fortschritt") + ": " + m));
    });
    connect(&run_, &TRunController::secondsChanged, this,
            [this](int s) { Label134->setText(Q(SecondsToHMS(s))); });
    // The run's second text is ignored; only the key decides the current-material line.
    connect(&run_, &TRunController::runFinished, this,
            [this](bool ok, const std::string&, const std::string& k) { OnRunFinished(ok, k); });
    ShowMessage({}, false);
}

TRunPanel::~TRunPanel() = default;

// Only key presses on the material list are filtered. When TickKey handles the key, returning true
// consumes it; everything else goes to the default handling.
bool TRunPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == OMaterialien && Event->type() == QEvent::KeyPress
        && TickKey(OMaterialien, static_cast<QKeyEvent*>(Event)))
        return true;
    return QFrame::eventFilter(Watched, Event);
}

void TRunPanel::ApplyLanguageTexts()
{
    // The start, tick-all and cancel captions are set in Open instead, so they are refreshed each
    // time the panel opens.
    SetOrderButtonCaption(abwahl1, LangText("Auftr", "alleabwahlen"));
    SetOrderButtonCaption(ZEQRPanelClickBm3, LangText("Auftr", "RandZwKontrolle"));
    Label20->setText(Q(LangText("Auftr", "RandZwKontrolleoMat")));
    Label11->setText(Q(LangText("konfig", "Besaumung")));
    Label19->setText(Q(LangText("konfig", "Sageblattstarke")));
    Label18->setText(Q(MassText));
    Label10->setText(Q(MassText));
}

// The background colour only shows because the constructor turned on the message label's
// autoFillBackground. Text is white on red for an error; otherwise it takes the panel's own text
// colour on MessageColour.
void TRunPanel::ShowMessage(const std::string& Text, bool Error)
{
    OptiMeldung->setText(Q(Text));
    QPalette pal = OptiMeldung->palette();
    pal.setColor(QPalette::Window, Error ? QColor(Qt::red) : ToQColor(MessageColour));
    pal.setColor(QPalette::WindowText, Error ? QColor(Qt::white) : palette().color(QPalette::WindowText));
    OptiMeldung->setPalette(pal);
}

// Shows or hides the message, current material, progress bar and elapsed time together.
void TRunPanel::ShowRunLines(bool Shown)
{
    for (QWidget* w : std::initializer_list<QWidget*>{OptiMeldung, OptiAktMat, OptiBar, Label134})
        w->setVisible(Shown);
}

// Resets everything a previous run left behind. The run lines stay hidden until start, and every
// material is listed checkable and ticked.
void TRunPanel::Open(const std::vector<std::string>& Materials)
{
    OptiBar->setValue(0);
    ShowMessage({}, false);
    OptiAktMat->clear();
    Label134->clear();
    ShowRunLines(false);
    ContrPnl->hide();
    Label28->setText(Q(LangText("Auftr", "Materiallisten")));
    Label29->setText(Q(LangText("Auftr", "Optiauswahl")));
    SetOrderButtonCaption(Button3, LangText("Auftr", "Optimierens"));
    SetOrderButtonCaption(Button2, LangText("Auftr", "allewahlen"));
    SetOrderButtonCaption(Button4, LangText("FormMain", "cancel"));
    OMaterialien->clear();
    for (const std::string& m : Materials) {
        auto* it = new QListWidgetItem(Q(m), OMaterialien);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Checked);
    }
    // Captions are fitted only after all of them are set, and before Place sizes and shows the
    // panel.
    FitOrderButtonCaptions(this);
    Place();
    // Re-enables tick-all and start even if an earlier run ended with them disabled.
    Button2->setEnabled(true);
    Button3->setEnabled(true);
    Button3->setFocus();
}

// Example with the design height of 560 and a 250 high list (at most 150 to give up): window 500
// high with FreeTop 30 gives room 466, shrink 94, list 156 and panel 466. A window 300 high gives
// room 266, but the shrink is capped at 150, so the panel is 410 and taller than the room. Without
// a parent the shrink is 0.
void TRunPanel::Place()
{
    // In a low window the material list gives up height (down to a few
    // entries), so that the panel keeps the page control's tab row free.
    constexpr int MinListHeight = 100;
    const int top = FreeTop ? FreeTop() : 0;
    const int room = parentWidget() ? parentWidget()->height() - top - 4 : designHeight_;
    const int shrink = std::clamp(designHeight_ - room, 0, designList_.height() - MinListHeight);
    OMaterialien->setGeometry(designList_.adjusted(0, 0, 0, -shrink));
    for (const auto& [w, y] : belowList_)
        w->move(w->x(), y - shrink);
    resize(width(), designHeight_ - shrink);
    // Shows the panel centred, keeping top free above it.
    ShowCentred(this, top);
}

// Ticks every listed material.
void TRunPanel::Button2Click()
{
    for (int i = 0; i < OMaterialien->count(); ++i)
        OMaterialien->item(i)->setCheckState(Qt::Checked);
}

// Unticks every listed material.
void TRunPanel::abwahl1Click()
{
    for (int i = 0; i < OMaterialien->count(); ++i)
        OMaterialien->item(i)->setCheckState(Qt::Unchecked);
}

// Ignored while a run is going. The ticked names are collected in list order, and an empty
// selection is still emitted.
void TRunPanel::Button3Click()
{
    if (run_.Running())
        return;
    std::vector<std::string> ticked;
    for (int i = 0; i < OMaterialien->count(); ++i)
        if (OMaterialien->item(i)->checkState() == Qt::Checked)
            ticked.push_back(S(OMaterialien->item(i)->text()));
    ContrPnl->hide();
    ShowRunLines(true);
    Place();
    Label134->setText(Q(SecondsToHMS(0)));
    OptiAktMat->clear();
    ShowMessage({}, false);
    OptiBar->setValue(0);
    // Tick-all and start stay disabled until OnRunFinished; the tick-none button stays usable.
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    emit startRequested(ticked);
}

// While a run is going this only asks it to cancel: the panel stays open, and the end arrives
// through runFinished.
void TRunPanel::Button4Click()
{
    if (run_.Running()) {
        run_.Cancel();
        return;
    }
    run_.Close();
    ContrPnl->hide();
    hide();
    emit closed();
}

// A failure leaves the panel open with its message. failedWithErrors is emitted only when the
// run's error list holds entries; a failure with an empty list emits nothing.
void TRunPanel::OnRunFinished(bool Success, const std::string& Key)
{
    Button2->setEnabled(true);
    Button3->setEnabled(true);
    // At the end of the material list no material is being optimised.
    if (Key == "OptiFertig" || Key == "OptiElem")
        OptiAktMat->setText(Q(LangText("OPTI", "Fortschritt") + ": "));
    if (!Success) {
        if (!run_.ErrorList().empty())
            emit failedWithErrors();
        return;
    }
    // Only a successful run hides the panel and emits finished.
    hide();
    emit finished();
}

// margin_ is reset first, so a refused or failed open leaves no previous material's values behind.
// The first selected item is used, else the current one, but it must be selected and no run may be
// going.
void TRunPanel::ZEQRPanelClickBm3Click()
{
    *margin_ = TMarginGap();
    const QList<QListWidgetItem*> chosen = OMaterialien->selectedItems();
    QListWidgetItem* item = !chosen.isEmpty() ? chosen.front() : OMaterialien->currentItem();
    if (!item || !item->isSelected() || run_.Running())
        return;
    const Currency kerf = run_.Doc().Ord.Param.Sageblattstarke;
    // When OpenMarginGap fails, the control is not shown.
    if (!OpenMarginGap(S(item->text()), kerf, run_.Rand(), *margin_, run_.Ui()))
        return;
    Label27->setText(Q(margin_->Material));
    deltarand->setText(Q(FormatStoredLength(margin_->Rand)));
    deltazwischenraum->setText(Q(FormatStoredLength(margin_->Zwischenraum)));
    MmInch1->SetValue(margin_->MmInch1.toDouble());
    MmInch5->SetValue(margin_->MmInch5.toDouble());
    ContrPnl->show();
    // Raised so the frame covers the material list it overlaps.
    ContrPnl->raise();
    MmInch1->setFocus();
}

void TRunPanel::KeepCorrection(TMmInch* Edit, Currency Base)
{
    const Currency kept = KeptMarginGap(Millimetres(Edit), Base, Currency::fromDouble(Edit->MinValue()),
                                        Currency::fromDouble(Edit->MaxValue()));
    // Writes the kept value back and redraws, so the field shows what the material file will hold.
    Edit->SetValue(kept.toDouble());
    Edit->RefreshText();
}

void TRunPanel::ZEQRPanelClickBm4Click()
{
    // The edits' millimetre values go to StoreMarginGap with the same kerf and Rand bases the
    // edits were corrected against.
    const Currency kerf = run_.Doc().Ord.Param.Sageblattstarke;
    // A file that could not be written keeps the control open.
    if (!StoreMarginGap(*margin_, Millimetres(MmInch1), Millimetres(MmInch5), kerf, run_.Rand(), run_.Ui()))
        return;
    ContrPnl->hide();
}

} // namespace velto
