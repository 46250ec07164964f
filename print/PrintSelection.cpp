/*
 * Builds the material selection panel over the order window, plus the print buttons it adds to
 * that window's error panel and results page. Each print command sets a report type through
 * OpenPanel, which fills Pmaterialien with ticked material names. Button1Click then reads the
 * ticks through Choices, opens a fresh preview window and runs the report that PrintType names
 * into it. The faulty-elements print skips the panel and prints at once. The order, errors and
 * colours are fetched from the host at each print, so the panel keeps no copy of them.
 */
#include "print/PrintSelection.h"

#include "common/Language.h"
#include "common/LineReader.h"
#include "common/QtText.h"
#include "controls/GridKeys.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/TouchStyle.h"
#include "order/run/Consumption.h"
#include "print/PPreview.h"
#include "print/PlanReports.h"
#include "print/TimeReport.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>

#include <cmath>

namespace velto {

namespace {

// Every button gets the same colour, white bold 15-pixel Arial and the touch convention; callers
// choose only parent, object name and geometry.
TZEQRPanelClickBm* MakeButton(QWidget* parent, const char* name, QRect geo)
{
    auto* b = new TZEQRPanelClickBm(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geo);
    b->SetColor(ButtonColor);
    b->FontColor = clWhite;
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(15);
    b->setFont(f);
    ApplyTouchButtonConvention(b, true);
    return b;
}

// A light board surface: fine grain lines along the picture (Across false)
// or across it, or an even speckle for a plain surface. The plan drawing
// stretches it over the board, so the parts stand out against the board
// that is left over.
QImage SurfacePicture(int Kind)
{
    // At 480 by 240, grain along (Kind 0) draws 240 / 6 = 40 lines, each sampled every 8 pixels
    // over 480, so 61 points; grain across (Kind 1) draws 480 / 6 = 80 lines over 240.
    const int w = 480, h = 240;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Kind == 2 ? QColor(236, 236, 232) : QColor(240, 226, 198));
    QPainter p(&img);
    if (Kind == 2) {
        p.setPen(QColor(214, 214, 208));
        // Every third row gets one dot every 5 pixels, starting at (y * 7) % 5: row 1 starts at 2,
        // row 4 at 3, row 7 at 4. This keeps the dots from lining up in columns.
        for (int y = 1; y < h; y += 3)
            for (int x = (y * 7) % 5; x < w; x += 5)
                p.drawPoint(x, y);
    } else {
        p.setPen(QPen(QColor(214, 190, 150), 1));
        const bool across = Kind == 1;
        const int lines = across ? w / 6 : h / 6;
        const int length = across ? h : w;
        for (int i = 0; i < lines; ++i) {
            QPolygonF line;
            for (int t = 0; t <= length; t += 8) {
                const double wave = 2.0 * std::sin(t / 37.0 + i * 1.3) + std::sin(t / 11.0 + i * 0.7);
                // The two sines add up to at most 3 either way, so line i wanders within 3 pixels
                // of its centre i * 6 + 3; neighbours can touch but never cross.
                const double at = i * 6 + 3 + wave;
                line << (across ? QPointF(at, t) : QPointF(t, at));
            }
            p.drawPolyline(line);
        }
    }
    // The painter must end before the conversion, since until then it still draws into img.
    p.end();
    return img.convertToFormat(QImage::Format_RGB16);
}

// The sender passed to OnClick is dropped, and a null button is left unbound.
void Bind(TZEQRPanelClickBm* b, std::function<void()> f)
{
    if (b)
        b->OnClick = [f](QObject*) { f(); };
}

// Gives one flag per slot of Order.Materialien, with null slots as false, so a flag's index
// matches its material's index.
std::vector<bool> PerRecord(const TOrdDat& Order, const TPrintChoices& Choices)
{
    std::vector<bool> r;
    for (const auto& m : Order.Materialien)
        r.push_back(m && ChoiceChecked(Choices, m->Material.str()));
    return r;
}

} // namespace

TPrintSelection::TPrintSelection(TOrderPrintHost Host) : QFrame(Host.Window), host_(std::move(Host))
{
    setObjectName(QStringLiteral("Matwahlpnl"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(TouchPanelColor));
    setPalette(pal);
    resize(488, 238);
    Label22 = new QLabel(this);
    Label22->setObjectName(QStringLiteral("Label22"));
    Label22->setGeometry(8, 4, 300, 20);
    Pmaterialien = new QListWidget(this);
    Pmaterialien->setObjectName(QStringLiteral("Pmaterialien"));
    Pmaterialien->setGeometry(8, 26, 300, 204);
    QFont lf(QStringLiteral("Arial"));
    lf.setBold(true);
    lf.setPixelSize(15);
    Pmaterialien->setFont(lf);
    Pmaterialien->installEventFilter(this);
    Button5 = MakeButton(this, "Button5", QRect(318, 26, 162, 36));
    abwahlb = MakeButton(this, "abwahlb", QRect(318, 68, 162, 36));
    Button6 = MakeButton(this, "Button6", QRect(318, 110, 162, 36));
    Button1 = MakeButton(this, "Button1", QRect(318, 170, 162, 60));
    Bind(Button5, [this] { Button5Click(); });
    Bind(abwahlb, [this] { abwahlbClick(); });
    Bind(Button6, [this] { Button6Click(); });
    Bind(Button1, [this] { Button1Click(); });
    hide();

    // Its pictures are drawn when cutting plans are first printed.
    Oberflachenarr = new TZEQBmp16Array(this);

    // The parts-list page's own print command opens the panel with every material.
    host_.SetPartsListPrint([this] { AMStucklClick(); });
    Button9 = MakeButton(host_.ErrorPanel, "Button9", QRect(195, 370, 150, 40));
    Button9->SetCaption(LangText("Auftr", "Fehlerlistedrucken"));
    Bind(Button9, [this] { AMfehlerlistClick(); });
    // The results page's print buttons sit in its head row.
    QWidget* results = host_.ResultsPage;
    // This geometry is only a start: the buttons are added to ResultsButtons below, whose layout
    // places them with a minimum size of 140 by 36.
    ZEQRPanelClickBm2 = MakeButton(results, "ZEQRPanelClickBm2", QRect(0, 0, 140, 36));
    ZEQRPanelClickBm5 = MakeButton(results, "ZEQRPanelClickBm5", QRect(0, 0, 140, 36));
    ZEQRPanelClickBm110 = MakeButton(results, "ZEQRPanelClickBm110", QRect(0, 0, 140, 36));
    // Their captions say that they print: beside them the page's own
    // buttons show the cutting plans and the consumption.
    ZEQRPanelClickBm2->SetCaption(LangText("Auftr", "SchnittplanDrucken"));
    ZEQRPanelClickBm5->SetCaption(LangText("Auftr", "PressplanDrucken"));
    ZEQRPanelClickBm110->SetCaption(LangText("Auftr", "MatverbrauchDrucken"));
    for (TZEQRPanelClickBm* b : {ZEQRPanelClickBm2, ZEQRPanelClickBm5, ZEQRPanelClickBm110}) {
        b->setMinimumSize(140, 36);
        host_.ResultsButtons->addWidget(b);
    }
    Bind(ZEQRPanelClickBm2, [this] { AMschnittClick(); });
    Bind(ZEQRPanelClickBm5, [this] { ZEQRPanelClickBm5Click(); });
    Bind(ZEQRPanelClickBm110, [this] { AMMatverblistClick(); });
}

void TPrintSelection::OpenPanel(int Type, bool AllRecords)
{
    PrintType = Type;
    QWidget* w = host_.Window;
    // Centres the panel on the host window; for example, a 1024 by 768 window puts the 488 by 238
    // panel at (268, 265).
    move((w->width() - width()) / 2, (w->height() - height()) / 2);
    show();
    raise();
    Label22->setText(Q(LangText("Auftr", "Mat")));
    Button5->SetCaption(LangText("Auftr", "allewahlen"));
    abwahlb->SetCaption(LangText("Auftr", "alleabwahlen"));
    Button6->SetCaption(LangText("FormMain", "cancel"));
    Button1->show();
    Button1->SetCaption(LangText("Auftr", "Drucken"));
    Button1->setFocus();

    // With AllRecords false, a material is listed only when some element's Plakb matches its name
    // by SameTextTrim. Every listed entry starts ticked, and a name present twice in Materialien
    // is listed twice.
    Pmaterialien->clear();
    const TOrdDat& order = host_.Order();
    for (const auto& m : order.Materialien) {
        if (!m)
            continue;
        bool listed = AllRecords;
        if (!listed)
            for (const auto& e : order.Elemente)
                if (e && SameTextTrim(e->Plakb.str(), m->Material.str())) {
                    listed = true;
                    break;
                }
        if (!listed)
            continue;
        auto* it = new QListWidgetItem(Q(m->Material.str()), Pmaterialien);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Checked);
        it->setSizeHint(QSize(0, 18));
    }
}

void TPrintSelection::AMStucklClick()
{
    OpenPanel(4, true);
}

void TPrintSelection::AMschnittClick()
{
    // The cutting plans are shown on the results page before the panel opens.
    host_.ShowCuttingPlans();
    OpenPanel(1, false);
}

void TPrintSelection::AMMatverblistClick()
{
    TOrdDat& order = host_.Order();
    // Collects the names first, so the consumption is computed only after the walk over
    // Materialien has finished.
    std::vector<std::string> names;
    for (const auto& m : order.Materialien)
        if (m)
            names.push_back(m->Material.str());
    for (const std::string& n : names)
        MaterialConsumption(order, n);
    OpenPanel(2, false);
}

void TPrintSelection::AMSchnittzeitClick() { OpenPanel(3, false); }

void TPrintSelection::ZEQRPanelClickBm5Click() { OpenPanel(5, false); }

void TPrintSelection::AMkantlistClick()
{
    TOrdDat& order = host_.Order();
    std::vector<std::string> names;
    for (const auto& m : order.Materialien)
        if (m)
            names.push_back(m->Material.str());
    // Each material gets its material consumption before its edge consumption.
    for (const std::string& n : names) {
        MaterialConsumption(order, n);
        EdgeConsumption(order, n);
    }
    OpenPanel(0, false);
}

TPrintChoices TPrintSelection::Choices() const
{
    // Returns every entry in list order, ticked or not, named by its displayed text.
    TPrintChoices r;
    for (int i = 0; i < Pmaterialien->count(); ++i) {
        const QListWidgetItem* it = Pmaterialien->item(i);
        r.push_back({it->text().toStdString(), it->checkState() == Qt::Checked});
    }
    return r;
}

TPPForm* TPrintSelection::NewPreview()
{
    auto* preview = TPPForm::OpenForPrinting(host_.Window);
    // Keeping the pointer lets LastPreview report the window of the latest print, error-list
    // prints included.
    lastPreview_ = preview;
    return preview;
}

void TPrintSelection::FinishPreview(TPPForm* Preview)
{
    Preview->PrintingDone();
}

void TPrintSelection::Button1Click()
{
    // Hiding keeps the list's entries, so Choices below still reads the ticks.
    hide();
    TPPForm* preview = NewPreview();
    TOrdDat& order = host_.Order();
    const TPrintChoices choices = Choices();
    TZEQProgressBar* bar = preview->ProgressBar();
    const TErrorArray& errors = host_.Errors();
    const TBoardColours colours = host_.Colours();
    switch (PrintType) {
    case 1:
        // The three surface pictures are drawn once, in kind order 0, 1, 2, so each picture's
        // index is its kind.
        if (Oberflachenarr->BitMaps.Count() == 0)
            for (int kind = 0; kind < 3; ++kind)
                Oberflachenarr->BitMaps.BitMapAdd(SurfacePicture(kind));
        // Cutting and press plans take per-slot flags from PerRecord; the list reports take the
        // choices by name.
        PrintCuttingPlans("SPLAN", order, Oberflachenarr, colours.Element, colours.Block, colours.Fullteil,
                          colours.Rest, PerRecord(order, choices), bar);
        break;
    case 2: PrintMvlOrErrorList("MVL", order, errors, choices, bar); break;
    case 3: PrintCuttingTime("SZB", order, choices, bar); break;
    case 4: PrintStklList("STKL", order, choices, bar); break;
    case 5: PrintPressPlans("SPLNX", order, PerRecord(order, choices), bar); break;
    default: break; // the edge list has no report
    }
    FinishPreview(preview);
}

void TPrintSelection::AMfehlerlistClick()
{
    // Uses whatever Pmaterialien last held, which is nothing if the panel was never opened.
    TPPForm* preview = NewPreview();
    const TErrorArray& errors = host_.Errors();
    PrintMvlOrErrorList("ERR", host_.Order(), errors, Choices(), preview->ProgressBar());
    FinishPreview(preview);
}

void TPrintSelection::Button5Click()
{
    for (int i = 0; i < Pmaterialien->count(); ++i)
        Pmaterialien->item(i)->setCheckState(Qt::Checked);
}

void TPrintSelection::abwahlbClick()
{
    // With every entry unticked, Button1 prints with no material chosen.
    for (int i = 0; i < Pmaterialien->count(); ++i)
        Pmaterialien->item(i)->setCheckState(Qt::Unchecked);
}

void TPrintSelection::Button6Click() { hide(); }

bool TPrintSelection::eventFilter(QObject* o, QEvent* e)
{
    // Only key presses on Pmaterialien go to TickKey. When it returns true the key is consumed and
    // the list never sees it; everything else takes the normal route.
    if (e->type() == QEvent::KeyPress) {
        auto* list = qobject_cast<QListWidget*>(o);
        if (list == Pmaterialien && TickKey(list, static_cast<QKeyEvent*>(e)))
            return true;
    }
    return QFrame::eventFilter(o, e);
}

} // namespace velto
