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

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void SetRegion();

    std::shared_ptr<const QImage> frame_;
    bool painted_ = false;
};

} // namespace velto
