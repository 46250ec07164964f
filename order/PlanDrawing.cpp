/*
 * Draws a cutting plan: the board scaled into the widget with a surface pattern, the pieces filled
 * by kind, their label and size texts, and a tooltip hint for the piece under the mouse.
 * PlanGeometry fits the plan's length and width into the box with a 5-pixel margin on each side
 * and centres it. PieceRect maps plan coordinates through that scale, and painting, text placement
 * and hit testing all use it, so they agree. TPlanDrawing keeps its own copy of the plan and
 * recomputes the geometry from its current size on every paint and mouse move. TSurfacePreview
 * paints a single pattern in a small fixed box.
 */
#include "order/PlanDrawing.h"

#include "common/Language.h"
#include "common/QtText.h"
#include "common/Units.h"
#include "order/run/PlanLabels.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr TColor FormColor = TouchFocusColor;

// Kinds 2, 3 and 4 pick the block, Fullteil and rest colours; every other kind, 0 and 1 included,
// gets the element colour.
TColor KindColour(const TPlanColours& c, int Kind)
{
    switch (Kind) {
    case 2: return c.Block;
    case 3: return c.Fullteil;
    case 4: return c.Rest;
    default: return c.Element;
    }
}

// Puts CRLF between lines but not after the last one, so an empty list gives an empty string;
// UpdateHint turns these into plain newlines for the tooltip.
std::string HintLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) {
        if (!out.empty())
            out += "\r\n";
        out += l;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- geometry

TPlanGeometry PlanGeometry(const TSchnittplan& Plan, int BoxWidth, int BoxHeight)
{
    TPlanGeometry g;
    const Currency L = Plan.Lange, W = Plan.Breite;
    // A box of 10 pixels or less would leave nothing after the 10-pixel margin, so the geometry
    // stays invalid.
    if (L <= Currency() || W <= Currency() || BoxWidth <= 10 || BoxHeight <= 10)
        return g;
    // The plan's side ratio times 10000, rounded: the raw value of L / W.
    const std::int64_t ratio = Currency::div(L, W).raw;
    if (ratio <= 0)
        return g;
    // ratio >= BoxWidth / BoxHeight * 10000, compared without a division.
    if (ratio * BoxHeight >= static_cast<std::int64_t>(BoxWidth) * 10000) {
        g.W = BoxWidth - 10;
        g.H = static_cast<int>(static_cast<std::int64_t>(g.W) * 10000 / ratio);
        // One scale, pixels per plan unit along the binding side, serves both axes, so pieces keep
        // the board's proportions.
        g.Scale = Currency::div(Currency::fromInt(g.W), L);
    } else {
        g.H = BoxHeight - 10;
        g.W = static_cast<int>(ratio * g.H / 10000);
        g.Scale = Currency::div(Currency::fromInt(g.H), W);
    }
    // A very flat or very tall plan can round the other side down to zero; such geometry stays
    // invalid.
    if (g.W <= 0 || g.H <= 0)
        return g;
    g.X0 = (BoxWidth - g.W) / 2;
    g.Y0 = (BoxHeight - g.H) / 2;
    g.Valid = true;
    return g;
}

QRect PieceRect(const TVTeil& Piece, const TPlanGeometry& G, int BoxHeight)
{
    // Plan coordinates are multiplied by the scale and converted to whole pixels, relative to the
    // board's top-left corner.
    auto px = [&](Currency v) { return static_cast<int>((v * G.Scale).toInt()); };
    const int x1 = px(Piece.X1), y1 = px(Piece.Y1), x2 = px(Piece.X2);
    // Only the bottom edge is limited, and it is limited to BoxHeight before Y0 is added.
    const int y2 = std::min(px(Piece.Y2), BoxHeight);
    QRect r;
    // setCoords treats right and bottom as inclusive, so the rect is one pixel wider and taller
    // than x2 - x1 and y2 - y1; paintEvent undoes this for drawing.
    r.setCoords(G.X0 + x1, G.Y0 + y1, G.X0 + x2, G.Y0 + y2);
    return r;
}

// ---------------------------------------------------------------- surface

int SurfacePatternIndex(int SurfaceKind, bool Turned)
{
    // Kind 1 is wood grain, along the board (0) or across it (3) when turned; kinds 2 and 3 map to
    // patterns 1 and 2; any other kind falls back to 0.
    switch (SurfaceKind) {
    case 1: return Turned ? 3 : 0;
    case 2:
    case 3: return SurfaceKind - 1;
    default: return 0;
    }
}

int SurfacePreviewIndex(int SurfaceKind, bool Turned)
{
    const int i = SurfacePatternIndex(SurfaceKind, Turned);
    // The preview never shows the crosswise grain: pattern 3 is shown as 0.
    return i == 3 ? 0 : i;
}

QImage SurfacePattern(int Index, QSize Size)
{
    // The size is raised to at least 1 x 1, so an empty size still yields a drawable image.
    QImage img(Size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(QColor(236, 226, 204));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = img.width(), h = img.height();
    // Stroke spacing is about a 24th of the shorter side but never below 4 pixels; a 48 x 32
    // preview gets 4.
    const int step = std::max(4, std::min(w, h) / 24);
    switch (Index) {
    case 1: {
        // A fine structured surface: short diagonal strokes.
        p.setPen(QPen(QColor(196, 180, 150), 1));
        // Starting at -h lets the 45-degree strokes also cover the left corner.
        for (int x = -h; x < w; x += step)
            p.drawLine(x, h, x + h, 0);
        break;
    }
    case 2: {
        // A smooth decor: a light cross hatch.
        p.setPen(QPen(QColor(200, 190, 170), 1));
        for (int x = 0; x < w; x += step * 2)
            p.drawLine(x, 0, x, h);
        for (int y = 0; y < h; y += step * 2)
            p.drawLine(0, y, w, y);
        break;
    }
    default: {
        // Wood grain along the board (pattern 0) or across it (pattern 3).
        const bool across = Index == 3;
        const int span = across ? w : h, run = across ? h : w;
        p.setPen(QPen(QColor(190, 160, 115), 1));
        // Each grain line is sampled every 4 pixels; the wave is at least 40 pixels long and the k
        // * 7 phase shift keeps neighbouring lines out of step.
        for (int k = step / 2; k < span; k += step) {
            QPainterPath path;
            const double amp = step / 4.0, wave = std::max(40, run / 3);
            for (int t = 0; t <= run; t += 4) {
                const double off = k + amp * std::sin((t + k * 7) * 6.2831853 / wave);
                const QPointF pt = across ? QPointF(off, t) : QPointF(t, off);
                if (t == 0)
                    path.moveTo(pt);
                else
                    path.lineTo(pt);
            }
            p.drawPath(path);
        }
        break;
    }
    }
    return img;
}

// ---------------------------------------------------------------- texts

std::string PlanFormatCaption(const TSchnittplan& Plan)
{
    // A PlattenArt of "F" gets the Format caption; any other value gets Rest.
    return LangText("Auftr", Plan.PlattenArt.str() == "F" ? "Format" : "Rest");
}

std::string PlanFormatText(const TSchnittplan& Plan)
{
    // With Kennzeichen set the sides swap so the width is written first; paintEvent uses the same
    // flag to turn the grain.
    const Currency a = Plan.Kennzeichen ? Plan.Breite : Plan.Lange;
    const Currency b = Plan.Kennzeichen ? Plan.Lange : Plan.Breite;
    return std::to_string(Plan.PlattenNr) + "  " + FormatStoredLength(a) + " X " + FormatStoredLength(b);
}

std::string PlanCountText(const TSchnittplan& Plan) { return std::to_string(Plan.Anzahl); }

std::string PlanHint(const TSchnittplan& Plan, const TPlanGeometry& G, int BoxHeight, QPoint At)
{
    // A point off the board gives an empty hint, which clears the tooltip.
    if (!G.Valid || At.x() < G.X0 || At.x() > G.X0 + G.W || At.y() < G.Y0 || At.y() > G.Y0 + G.H)
        return {};
    // The first piece whose rect holds the point wins, with all four edges inclusive; a piece of a
    // type outside 1 to 4 ends the search with an empty hint.
    for (const TVTeil& t : Plan.Teile) {
        const QRect r = PieceRect(t, G, BoxHeight);
        if (At.x() < r.left() || At.x() > r.right() || At.y() < r.top() || At.y() > r.bottom())
            continue;
        auto is = [](const char* key, const std::string& value) { return LangText("Konfig", key) + " = " + value; };
        const std::string size = FormatStoredLength(t.Lange) + " X " + FormatStoredLength(t.Breite);
        const std::string id = std::to_string(t.Nr);
        switch (t.Typ) {
        case 1:
            return HintLines({is("STKL1", id), is("STKL2", t.PosText.str()), is("STKL4", t.Bezeichnung.str()),
                              is("STKL5", std::to_string(t.Teilanzahl)), size});
        case 2: return HintLines({is("B1", id), is("STKL5", std::to_string(t.Teilanzahl)), size});
        case 3: return HintLines({is("F1", id), is("STKL5", std::to_string(t.Teilanzahl)), size});
        // Rest pieces show AnzahlPlan where the others show Teilanzahl.
        case 4: return HintLines({is("R1", id), is("STKL5", std::to_string(t.AnzahlPlan)), size});
        default: return {}; // a part without description tells nothing
        }
    }
    // On the board but in no piece: the format caption with the plate number, then Breite X Lange.
    return HintLines({PlanFormatCaption(Plan) + std::to_string(Plan.PlattenNr),
                      FormatStoredLength(Plan.Breite) + " X " + FormatStoredLength(Plan.Lange)});
}

TPieceTextPlaces PlacePieceTexts(const QRect& Piece, QSize Label, QSize SizeText, int Unit)
{
    TPieceTextPlaces p;
    // Measured from inclusive coordinates, so one less than the pixel extent of the rect.
    const int w = Piece.right() - Piece.left(), h = Piece.bottom() - Piece.top();
    p.Label = QPoint(Piece.left() + Unit, Piece.top() + Unit);
    // The label always goes at the inset top-left corner; LabelInside says whether it fits with a
    // margin of Unit on every side.
    p.LabelInside = Label.width() <= w - 2 * Unit && Label.height() <= h - 2 * Unit;
    // Example with Unit 1: a 60 x 40 piece and a 40 x 12 size text give 40 < 56 and 12 < 40 - 12 -
    // 8 = 20, so the size goes at left + 1, top + 11; otherwise Size stays empty.
    if (SizeText.width() < w - 4 * Unit && SizeText.height() < h - SizeText.height() - 8 * Unit)
        p.Size = QPoint(Piece.left() + Unit, Piece.top() + 11 * Unit);
    return p;
}

std::vector<TPlanText> PlanTexts(const TSchnittplan& Plan, const TPlanGeometry& G, int BoxHeight,
                                 const QFontMetrics& Metrics)
{
    std::vector<TPlanText> out;
    if (!G.Valid)
        return out;
    const auto extent = [&Metrics](const std::string& text) {
        return QSize(Metrics.horizontalAdvance(Q(text)), Metrics.height());
    };
    for (const TVTeil& t : Plan.Teile) {
        const QRect r = PieceRect(t, G, BoxHeight);
        const std::string label = PieceLabel(t), size = PieceSizeText(t);
        const TPieceTextPlaces at = PlacePieceTexts(r, extent(label), extent(size), 1);
        out.push_back({at.Label, label});
        // Type 0 pieces get only their label, and no size text is added where it does not fit.
        if (t.Typ != 0 && at.Size)
            out.push_back({*at.Size, size});
    }
    return out;
}

// ---------------------------------------------------------------- the paint box

TPlanDrawing::TPlanDrawing(QWidget* Parent) : QWidget(Parent)
{
    setMouseTracking(true);
    setMinimumSize(40, 40);
}

void TPlanDrawing::SetPlan(const TSchnittplan* Plan, int SurfaceKind)
{
    if (Plan) {
        // The pieces and the board; the plan's text lines stay behind.
        TSchnittplan copy = *Plan;
        copy.Zeilen.clear();
        plan_ = std::move(copy);
    } else {
        plan_.reset();
    }
    surface_ = SurfaceKind;
    // Clearing the cached hint makes the next mouse move set the tooltip again even if its text is
    // the same.
    hint_.clear();
    setToolTip(QString());
    update();
}

void TPlanDrawing::SetPiecesShown(bool Shown)
{
    piecesShown_ = Shown;
    update();
}

void TPlanDrawing::SetTextsShown(bool Shown)
{
    textsShown_ = Shown;
    update();
}

void TPlanDrawing::SetColours(const TPlanColours& Colours)
{
    colours_ = Colours;
    update();
}

// Texts measures with this font and paintEvent draws with it, so the placements match what is
// drawn.
QFont TPlanDrawing::PieceFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(7);
    return f;
}

TPlanGeometry TPlanDrawing::Geometry() const
{
    return plan_ ? PlanGeometry(*plan_, width(), height()) : TPlanGeometry{};
}

std::vector<TPlanText> TPlanDrawing::Texts() const
{
    if (!plan_ || !piecesShown_ || !textsShown_)
        return {};
    return PlanTexts(*plan_, Geometry(), height(), QFontMetrics(PieceFont(), this));
}

void TPlanDrawing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FormColor));
    const TPlanGeometry g = Geometry();
    // Without a plan, with bad plan sides or in a widget too small, only the background is
    // painted.
    if (!g.Valid)
        return;
    const QRect board(g.X0, g.Y0, g.W, g.H);
    p.drawImage(board, SurfacePattern(SurfacePatternIndex(surface_, plan_->Kennzeichen), board.size()));
    p.setPen(Qt::black);
    p.drawRect(board.adjusted(0, 0, -1, -1));
    if (!piecesShown_)
        return;
    // Turns PieceRect's inclusive rect back into width right - left and height bottom - top for
    // filling and framing.
    const auto outline = [&](const TVTeil& t) {
        const QRect r = PieceRect(t, g, height());
        return QRect(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top());
    };
    for (const TVTeil& t : plan_->Teile) {
        p.fillRect(outline(t), ToQColor(KindColour(colours_, t.Typ)));
        p.drawRect(outline(t));
    }
    p.setFont(PieceFont());
    const QFontMetrics fm(p.font());
    // Text places are top-left corners, so the ascent is added to reach the baseline.
    for (const TPlanText& t : Texts())
        p.drawText(t.At + QPoint(0, fm.ascent()), Q(t.Text));
}

void TPlanDrawing::UpdateHint(QPoint At)
{
    const std::string h = plan_ ? PlanHint(*plan_, Geometry(), height(), At) : std::string();
    // The tooltip is only reset when the text changes, not on every mouse move.
    if (h == hint_)
        return;
    hint_ = h;
    QString shown = Q(h);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setToolTip(shown);
    // showText puts the new hint up at once at the mouse instead of waiting for the usual tooltip
    // delay.
    if (isVisible())
        QToolTip::showText(mapToGlobal(At), shown, this);
}

void TPlanDrawing::mouseMoveEvent(QMouseEvent* e)
{
    UpdateHint(e->position().toPoint());
    QWidget::mouseMoveEvent(e);
}

void TPlanDrawing::leaveEvent(QEvent* e)
{
    // With the cache cleared, coming back to the same spot shows the hint again.
    hint_.clear();
    setToolTip(QString());
    QWidget::leaveEvent(e);
}

// ---------------------------------------------------------------- surface preview

TSurfacePreview::TSurfacePreview(QWidget* Parent) : QWidget(Parent) { setFixedSize(48, 32); }

void TSurfacePreview::SetPattern(int Index)
{
    index_ = Index;
    update();
}

void TSurfacePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FormColor));
    // A negative index paints only the background.
    if (index_ < 0)
        return;
    p.drawImage(rect(), SurfacePattern(index_, size()));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace velto
