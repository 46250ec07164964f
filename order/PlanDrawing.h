// The cutting-plan drawing of the results page (the paint box Platte): one
// plan to scale, centred in the box, over the material's surface pattern,
// every piece filled in the colour of its kind and labelled with its kind
// letter, id and size, and a hint for the piece under the mouse. Waste is
// what no piece covers: there the surface pattern shows, so offcuts (filled
// in the remnant colour) and waste are told apart at a glance.
//
// The geometry, the texts and the hint are free functions over the plan, so
// that they are tested without painting. The widget keeps its own copy of
// the plan it shows: re-reading the results or changing the order's
// materials can never leave it pointing at freed plans.
#pragma once

#include "common/Records.h"
#include "controls/TouchStyle.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QFontMetrics;

namespace velto {

// Fill colours of the piece kinds ([Auftrag] elementfarbe, blockfarbe,
// fullteilfarbe, restfarbe of Konfig.txt).
struct TPlanColours {
    TColor Element = 15780518;
    TColor Block = 12639424;
    TColor Fullteil = 12632256;
    TColor Rest = 8421376;
};

// Where a plan lies in a box of the given size: W x H pixels at (X0, Y0),
// Scale pixels per millimetre. Not Valid when the plan has no length or
// width, or the box is too small to hold a drawing.
struct TPlanGeometry {
    bool Valid = false;
    int W = 0, H = 0;
    int X0 = 0, Y0 = 0;
    Currency Scale;
};
TPlanGeometry PlanGeometry(const TSchnittplan& Plan, int BoxWidth, int BoxHeight);

// The piece's rectangle in box pixels (origin included); its bottom is
// limited to the box height.
QRect PieceRect(const TVTeil& Piece, const TPlanGeometry& G, int BoxHeight);

// Index of the surface pattern: surface kind 1 lies along the board (3 on a
// turned plan), kinds 2 and 3 are patterns 1 and 2, anything else 0. The
// small preview never shows pattern 3.
int SurfacePatternIndex(int SurfaceKind, bool Turned);
int SurfacePreviewIndex(int SurfaceKind, bool Turned);
// The picture of a surface pattern (0 .. 3), drawn to the given size.
QImage SurfacePattern(int Index, QSize Size);

// The board fields of the page: the caption of the format field
// ([Auftr] Format for a board of kind "F", else Rest), the format text
// (board number, two blanks, then length X width, width first on a turned
// plan) and the count field (the plan's repetition count).
std::string PlanFormatCaption(const TSchnittplan& Plan);
std::string PlanFormatText(const TSchnittplan& Plan);
std::string PlanCountText(const TSchnittplan& Plan);

// The hint at a point of the box: the first piece holding the point (bounds
// included) describes itself; over the plan but no piece, the board; outside
// the plan, nothing. Lines are joined by CR LF.
std::string PlanHint(const TSchnittplan& Plan, const TPlanGeometry& G, int BoxHeight, QPoint At);

// Where the texts of a piece go inside its rectangle Piece on the screen:
// the label one Unit inside the top left corner; the size text 11 Units
// below the top, where it is narrower than the piece less 4 Units and lower
// than the piece less its own height less 8 Units. A Unit is a pixel, a
// tenth of the line of the 7 point piece font.
struct TPieceTextPlaces {
    QPoint Label;
    // The label lies inside the piece, a Unit clear of every side.
    bool LabelInside = false;
    std::optional<QPoint> Size;
};
TPieceTextPlaces PlacePieceTexts(const QRect& Piece, QSize Label, QSize SizeText, int Unit);

// One text drawn on the plan, its top left corner in box pixels.
struct TPlanText {
    QPoint At;
    std::string Text;
};
// The texts of the pieces in drawing order, placed by PlacePieceTexts with
// a Unit of one pixel: every piece's label, and its size where it fits.
std::vector<TPlanText> PlanTexts(const TSchnittplan& Plan, const TPlanGeometry& G, int BoxHeight,
                                 const QFontMetrics& Metrics);

// The paint box that draws one plan.
class TPlanDrawing : public QWidget {
    Q_OBJECT
public:
    explicit TPlanDrawing(QWidget* Parent = nullptr);

    // Shows a copy of Plan with the material's surface kind; null clears.
    void SetPlan(const TSchnittplan* Plan, int SurfaceKind);
    void Clear() { SetPlan(nullptr, 0); }
    bool HasPlan() const { return plan_.has_value(); }
    // The plan shown (the drawing's own copy), null when none.
    const TSchnittplan* Plan() const { return plan_ ? &*plan_ : nullptr; }
    int SurfaceKind() const { return surface_; }

    // Pieces and their texts are drawn only once the plan view was opened.
    void SetPiecesShown(bool Shown);
    bool PiecesShown() const { return piecesShown_; }
    // The piece texts can be switched off (the results page's check box).
    void SetTextsShown(bool Shown);
    bool TextsShown() const { return textsShown_; }
    void SetColours(const TPlanColours& Colours);

    // The drawing as it lies in the widget's current size.
    TPlanGeometry Geometry() const;
    // The piece texts drawn at the current size (empty while pieces or
    // texts are not shown).
    std::vector<TPlanText> Texts() const;
    // The hint of the last mouse position.
    const std::string& Hint() const { return hint_; }
    // The font of the piece texts: Arial, 7 point.
    static QFont PieceFont();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void UpdateHint(QPoint At);

    std::optional<TSchnittplan> plan_;
    int surface_ = 0;
    bool piecesShown_ = false;
    bool textsShown_ = true;
    TPlanColours colours_;
    std::string hint_;
};

// The small surface preview beside the plan (the paint box Oberflans).
class TSurfacePreview : public QWidget {
    Q_OBJECT
public:
    explicit TSurfacePreview(QWidget* Parent = nullptr);
    // -1: nothing shown.
    void SetPattern(int Index);
    int Pattern() const { return index_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int index_ = -1;
};

} // namespace velto
