// Touch scroll strips for a table view: a vertical strip beside the grid
// and a horizontal one below it, each with four picture buttons and a gauge
// between them. They stand in for Qt's scroll bars, which are switched off,
// so that a finger can move the cursor a row, a page or a column at a time.
//
// Attaching strips to a grid is one call:
//
//     auto* strips = TTouchScrollStrips::Attach(Grid, "Gauge1", "Gauge2");
//
// Attach puts a frame with a grid layout where the grid was (in its
// parent's layout, or at its geometry when the parent has none) and places
// the grid, the vertical strip on its right and the horizontal strip below
// it in the frame. From then on the grid is placed, moved and shown through
// Frame(). A caller that lays out the strips itself constructs
// TTouchScrollStrips directly and places VerticalStrip() and
// HorizontalStrip() (for instance into panels of its own); their object
// names may be changed freely, the gauges keep the names given.
//
// The buttons (object names PageUp, RowUp, RowDown, PageDown on the
// vertical strip with the property Tag 1; FirstColumn, ColumnLeft,
// ColumnRight, LastColumn on the horizontal one with Tag 2) move the
// cursor with setCurrentIndex and bring its cell into view. Columns count
// in the order they are shown; hidden columns are stepped over. The gauges
// show the cursor's row and column (the first as 0); dragging a gauge
// moves the cursor to the row or column under the finger.
//
// The strips follow the grid by themselves: resizes, model changes, cursor
// moves, mouse up in the grid and header changes all bring them up to date
// (once the event that caused them is over). Only the model being replaced
// by setModel is not seen until the next of those events; call Update()
// after it.
//
// The strips use only the QTableView API, so any model works.
#pragma once

#include "controls/LinePicture.h"
#include "controls/TouchStyle.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"

#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTableView>

#include <vector>

class QAbstractItemModel;
class QItemSelectionModel;
class QWidget;

namespace velto {

// The arrow pictures of scroll buttons.
enum class TScrollArrow {
    Up,          // one row up
    Down,        // one row down
    PageUp,      // a page up: two arrows
    PageDown,    // a page down: two arrows
    Left,        // one column left
    Right,       // one column right
    PageLeft,    // several columns left: two arrows
    PageRight,   // several columns right: two arrows
    First,       // the first column: an arrow against a bar
    Last,        // the last column: an arrow against a bar
};

// The colour that stands for "no picture here" in the arrow pictures.
inline constexpr QRgb ScrollArrowKeyColour = PictureKeyColour;

// The picture of a scroll button, Size x Size pixels: a white filled arrow
// on the key colour, which the touch button leaves out when it draws the
// picture transparently.
QImage ScrollArrowPicture(TScrollArrow Which, int Size);

// Gives Button its arrow, centred and drawn transparently, sized to the
// button less its border.
void SetScrollArrowPicture(TZEQRPanelBm* Button, TScrollArrow Which);

class TTouchScrollStrips : public QObject {
    Q_OBJECT
public:
    // The thickness of a strip and the size of its buttons.
    static constexpr int StripThickness = 48;
    static constexpr int ButtonSize = 44;

    // Builds both strips for Grid as children of Grid's parent (they are
    // hidden until Update finds them needed) and switches the grid's scroll
    // bars off. The gauges get the object names VGaugeName and HGaugeName.
    TTouchScrollStrips(QTableView* Grid, const QString& VGaugeName, const QString& HGaugeName);
    ~TTouchScrollStrips() override;

    // Builds the strips and puts the grid and them into a frame that takes
    // the grid's place. The strips belong to the grid.
    static TTouchScrollStrips* Attach(QTableView* Grid, const QString& VGaugeName, const QString& HGaugeName);

    QTableView* Grid() const { return grid_; }
    TZEQRPanel* VerticalStrip() const { return vStrip_; }
    TZEQRPanel* HorizontalStrip() const { return hStrip_; }
    TZEQProgressBar* VerticalGauge() const { return vGauge_; }
    TZEQProgressBar* HorizontalGauge() const { return hGauge_; }
    // The frame Attach made; null for strips built without it.
    QWidget* Frame() const { return frame_; }

    // The first row and column the cursor may reach: rows and columns
    // before them are fixed (titles, keys). Both 0 unless the grid says so.
    int FirstRow() const { return firstRow_; }
    void SetFirstRow(int Row);
    int FirstColumn() const { return firstCol_; }
    void SetFirstColumn(int Column);

    // The moves of the buttons.
    void PageUp();
    void RowUp();
    void RowDown();
    void PageDown();
    void FirstColumnMove();
    void ColumnLeft();
    void ColumnRight();
    void LastVisibleColumn();

    // Shows each strip only when the grid cannot show all its rows or
    // columns, sets the gauges' maxima (count - 1) and shows the cursor's
    // row and column on them, the first row or column as 0.
    void Update();

    // The rows the viewport shows in full from its top row, at least 1.
    int VisibleRows() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TZEQRPanel* BuildStrip(bool Vertical, const QString& GaugeName, QPointer<TZEQProgressBar>& Gauge);
    void ConnectModel();
    void ScheduleUpdate();
    void PostUpdate();
    int CurrentRow() const;
    // The cursor's column in the order the columns are shown.
    int CurrentColumn() const;
    // Moves the cursor to (Row, shown position Column) when that cell exists.
    bool MoveTo(int Row, int Column);
    // The nearest shown column (by position) from Column in direction Step (+1 or -1),
    // Column itself when shown; -1 when there is none within the grid.
    int ShownColumn(int Column, int Step) const;
    void GaugeDrag(TZEQProgressBar* Gauge, bool Vertical, int X, int Y);

    QPointer<QTableView> grid_;
    // The grid as the event filter compares it: a grid being destroyed is
    // no longer a QTableView, and QPointer would cast it to one.
    const QObject* gridObject_ = nullptr;
    QWidget* frame_ = nullptr;
    QPointer<QWidget> viewport_;
    QPointer<TZEQRPanel> vStrip_;
    QPointer<TZEQRPanel> hStrip_;
    QPointer<TZEQProgressBar> vGauge_;
    QPointer<TZEQProgressBar> hGauge_;
    int firstRow_ = 0;
    int firstCol_ = 0;
    bool dragging_ = false;
    bool updatePosted_ = false;
    QPointer<QAbstractItemModel> model_;
    QPointer<QItemSelectionModel> selection_;
    std::vector<QMetaObject::Connection> modelConnections_;
};

} // namespace velto
