// The skinned base window of the main window: no caption bar, a border
// painted from a small 3-D frame picture and corners cut by a region.
#pragma once

#include <QImage>
#include <QMainWindow>

#include <memory>

namespace velto {

class TVNForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TVNForm1(QWidget* parent = nullptr);
    ~TVNForm1() override;

    // The frame picture in use (RGB565): "Border.bmp" of the current folder
    // when it is there and readable, otherwise the built-in 14 x 14 one.
    const QImage& FramePicture() const { return *frame_; }
    bool PaintedOnce() const { return painted_; }
    static QImage BuiltInFrame();

    // The border is the sizing frame: a press in the zone along an edge or
    // in a corner and a drag resize the window. The owner switches it on in
    // office mode; a maximised window has no zones.
    bool Sizeable() const { return sizeable_; }
    void SetSizeable(bool Value);
    // Width of the sizing zone along each edge, in pixels: the painted frame.
    static constexpr int SizingZone = 4;
    // The edges whose zone holds the point (window coordinates); none when
    // the window is not sizeable now.
    Qt::Edges SizingEdges(const QPoint& Pos) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void SetRegion();

    std::shared_ptr<const QImage> frame_;
    bool painted_ = false;
    bool sizeable_ = false;
    // A resize we track ourselves (where the platform cannot take it over).
    Qt::Edges sizingEdges_;
    QPoint sizingStart_; // global position of the press
    QRect sizingGeometry_; // window geometry at the press
};

} // namespace velto
