// Pictures of the touch controls: 16-bit RGB565 bitmaps held in holders and
// lists, and their packed form (32-bit little-endian length, then a zlib
// stream holding one BMP file image or a counted list of them).
#pragma once

#include "controls/TouchStyle.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace velto {

enum TCompressionLevel { clNone, clFastest, clDefault, clMax };

// The zlib level of a compression level: 0, 1, -1 (zlib's default), 9.
int ZlibLevel(TCompressionLevel level);

// A 4-byte little-endian length of Raw followed by Raw packed as one zlib
// stream, fed to the compressor in steps of at most 65,536 bytes.
QByteArray PackBlock(const QByteArray& raw, TCompressionLevel level);
// The inverse. Short: fewer than 4 bytes or a length of 0 (nothing to read).
// Fails when the stream is damaged, yields fewer bytes than announced, or
// announces more than any picture of the system can hold.
enum class UnpackResult { Ok, Short, Failed };
UnpackResult UnpackBlock(const QByteArray& block, QByteArray& raw);

// A BMP file image of a 16-bit picture: 14-byte file header, 40-byte info
// header, the three colour masks, rows bottom-up padded to 4 bytes.
QByteArray EncodeBmp16(const QImage& rgb16);
// The largest width and height of a picture: no control is larger.
constexpr int MaxPictureSide = 8192;

// Reads a BMP file image into an RGB565 picture; false when it is not one
// or when it is wider or higher than MaxPictureSide.
bool DecodeBmp(const QByteArray& bmp, QImage& rgb16);
// Any picture as RGB565, each channel truncated (R >> 3, G >> 2, B >> 3).
QImage ToRgb565(const QImage& picture);

// One picture.
class TZEQBmp16 {
public:
    TZEQBmp16() = default;
    TZEQBmp16(const TZEQBmp16&) = delete;
    TZEQBmp16& operator=(const TZEQBmp16&) = delete;

    // The held bitmap (RGB16; a null image while it has no pixels).
    const QImage& BitMap() const { return bmp_; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    bool IsEmpty() const { return w_ <= 0 || h_ <= 0; }

    // Copies a picture in: the size first, then the picture drawn at (0, 0).
    // Nil sets the height to 0 and then the width to 0.
    void SetBitMap(const QImage* picture);
    void SetBitMap(const QImage& picture) { SetBitMap(&picture); }
    // Changes of the held bitmap; each one notifies the holder.
    void SetWidth(int w);
    void SetHeight(int h);
    void SetSize(int w, int h);
    void Draw(const std::function<void(QImage&)>& paint);
    // Loads the held bitmap from a BMP file image; false when it is not one.
    bool LoadFromBmp(const QByteArray& bmp);

    // The row table: the pixels of row y, top row first.
    std::uint16_t* ScanLine(int y) { return y >= 0 && y < static_cast<int>(rows_.size()) ? rows_[y] : nullptr; }

    TCompressionLevel CompressionLevel = clFastest;
    bool CacheScanLine = false;
    // The bitmap's transparency: drawing leaves out the colour of the
    // bottom-left pixel.
    bool Transparent = false;
    std::function<void(TZEQBmp16* Sender)> OnChanged;

    // The stored form: empty for a picture without pixels.
    QByteArray Data() const;
    // Reads the stored form. Fewer than 4 bytes or a length of 0 leave the
    // picture as it is; damaged data leaves it as it is and gives false.
    bool SetData(const QByteArray& data);

    // Draws the picture in its own size at P, or stretched into R.
    void DrawAt(QPainter& p, QPoint at) const;
    void StretchDraw(QPainter& p, const QRect& r) const;

private:
    void Changed();
    void Resize(int w, int h);

    QImage bmp_;
    int w_ = 0;
    int h_ = 0;
    std::vector<std::uint16_t*> rows_;
};

// A numbered list of pictures with a current index.
class TZEQBmp16Arr {
public:
    TZEQBmp16Arr() = default;
    virtual ~TZEQBmp16Arr();
    TZEQBmp16Arr(const TZEQBmp16Arr&) = delete;
    TZEQBmp16Arr& operator=(const TZEQBmp16Arr&) = delete;

    int Index() const { return index_; }
    // A value >= Count becomes Count - 1; smaller values are kept as given.
    void SetIndex(int value);
    int Count() const { return static_cast<int>(items_.size()); }
    virtual void SetCount(int value);

    // The picture at Index, nullptr when Index is outside the list or the
    // element is empty.
    const QImage* BitMap() const;
    TZEQBmp16* Holder(int i) const;
    // Copies a picture into the element at Index; nil empties the element.
    void SetBitMap(const QImage* picture);
    // Appends a copy of the picture and makes it current.
    void BitMapAdd(const QImage* picture);
    void BitMapAdd(const QImage& picture) { BitMapAdd(&picture); }

    TCompressionLevel CompressionLevel = clFastest;
    bool CacheScanLine = false;
    std::function<void(TZEQBmp16Arr* Sender, int BmpIdx)> OnChanged;

    QByteArray Data() const;
    // Reads the stored form; false (and the list unchanged) on damaged data.
    bool SetData(const QByteArray& data);

protected:
    virtual void DoChanged(TZEQBmp16Arr* Sender, int BmpIdx);

private:
    void Attach(TZEQBmp16* h);
    void ElementChanged(TZEQBmp16* h);
    void FreeFrom(int from);

    int index_ = -1;
    std::vector<TZEQBmp16*> items_;
    std::vector<std::uint8_t> notOwned_;
};

// A non-visual image list owning one picture list.
class TZEQBmp16Array : public QObject {
    Q_OBJECT
public:
    explicit TZEQBmp16Array(QObject* owner = nullptr) : QObject(owner) {}
    TZEQBmp16Arr BitMaps;
};

// A windowless picture control showing one picture.
class TzImage : public QWidget {
    Q_OBJECT
public:
    explicit TzImage(QWidget* parent = nullptr);

    TZEQBmp16 zBitMap;
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    bool Transparent() const { return zBitMap.Transparent; }
    void SetTransparent(bool value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    // The size the control offers for AutoSize: only without alignment,
    // without Stretch and with a picture of at least 1 x 1.
    bool CanAutoSize(int& w, int& h) const;

    TNotifyEvent OnClick, OnDblClick, OnMouseLeave;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void PictureChanged();

    bool stretch_ = false;
    bool autoSize_ = false;
    bool painted_ = false;
    bool pressed_ = false;
};

// The system's own pictures: PNG files packed into the program, loaded as
// RGB565. Name is the file name without extension ("msg_error" ...). A
// picture whose file is missing gives a null image.
QImage ControlPicture(const QString& name);

// A picture file of the user's (BMP, JPEG, PNG ...), read as a plain file:
// a pipe, a folder or a device at its name gives a null image at once.
// Format (optional) receives the format found, in lower case.
QImage ReadPictureFile(const std::string& Path, QByteArray* Format = nullptr);

} // namespace velto
