/*
 * Draws the pictures of the touch file dialog's small buttons and paints the handle of its
 * folder-tree splitter. ToolPicture paints each picture with QPainter on a magenta square and
 * passes the result through ToRgb565. TDlgSplitter hands its picture array to each handle it
 * creates, and each handle draws the array's first picture with the key colour left out.
 */
#include "controls/TouchDlgParts.h"

#include "controls/TouchStyle.h"
#include "controls/ZEQBmps.h"

#include <QPainter>

#include <string>

namespace velto {

QImage ToolPicture(const char* kind, int size)
{
    QImage img(size, size, QImage::Format_RGB32);
    // Magenta is the key colour. A kind that matches no branch below comes back as a plain magenta
    // square.
    img.fill(QColor(255, 0, 255));
    QPainter p(&img);
    const std::string k = kind;
    const QColor ink(30, 50, 90);
    const QColor folder(240, 200, 80);
    p.setPen(QPen(ink, 1));
    auto drawFolder = [&](int x, int y, int w, int h) {
        p.setBrush(folder);
        p.drawRect(x, y + 3, w, h - 3);
        p.drawRect(x, y, w / 3, 3);
    };
    auto drawSheet = [&](int x, int y, int w, int h) {
        p.setBrush(Qt::white);
        p.drawRect(x, y, w, h);
        for (int ly = y + 4; ly < y + h - 2; ly += 4)
            p.drawLine(x + 3, ly, x + w - 3, ly);
    };
    if (k == "list") {
        p.setBrush(ink);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c) {
                p.drawRect(5 + c * 11, 6 + r * 5, 2, 2);
                p.drawLine(9 + c * 11, 7 + r * 5, 13 + c * 11, 7 + r * 5);
            }
    } else if (k == "details") {
        p.setBrush(ink);
        for (int r = 0; r < 4; ++r) {
            p.drawRect(5, 6 + r * 5, 2, 2);
            p.drawLine(10, 7 + r * 5, size - 6, 7 + r * 5);
        }
    } else if (k == "up") {
        drawFolder(4, 9, size - 9, size - 15);
        p.setPen(QPen(QColor(20, 110, 30), 3));
        p.drawLine(size / 2, size - 8, size / 2, 5);
        p.drawLine(size / 2, 5, size / 2 - 5, 10);
        p.drawLine(size / 2, 5, size / 2 + 5, 10);
    } else if (k == "newfolder") {
        drawFolder(4, 10, size - 11, size - 16);
        p.setPen(QPen(QColor(20, 110, 30), 3));
        p.drawLine(size - 8, 3, size - 8, 13);
        p.drawLine(size - 13, 8, size - 3, 8);
    } else if (k == "rename") {
        p.setBrush(Qt::white);
        p.drawRect(3, size / 2 - 6, size - 7, 12);
        p.setPen(QPen(ink, 2));
        p.drawLine(size / 2, size / 2 - 9, size / 2, size / 2 + 9);
        p.drawLine(6, size / 2, size / 2 - 3, size / 2);
    } else if (k == "copy") {
        drawSheet(4, 4, size - 15, size - 11);
        drawSheet(11, 10, size - 15, size - 13);
    } else if (k == "paste") {
        p.setBrush(QColor(180, 130, 70));
        p.drawRect(5, 5, size - 12, size - 9);
        drawSheet(12, 11, size - 16, size - 15);
    } else if (k == "delete") {
        p.setPen(QPen(QColor(200, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(8, 8, size - 9, size - 9);
        p.drawLine(size - 9, 8, 8, size - 9);
    } else if (k == "grip") {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int y = 1; y + 2 < size; y += 3)
            p.drawRect(2, y, size - 4, 1);
    }
    p.end();
    // The bottom-left pixel is forced back to the key colour after drawing. A shape that reached
    // that corner would otherwise hide the key from readers that take it from there.
    img.setPixel(0, size - 1, qRgb(255, 0, 255));
    return ToRgb565(img);
}

namespace {

// The splitter's handle: 16 pixels wide, with the first picture of the
// window's splitter pictures drawn transparently at (4, 4).
class TSplitterHandle : public QSplitterHandle {
public:
    TSplitterHandle(Qt::Orientation o, QSplitter* parent, const TZEQBmp16Arr* pictures)
        : QSplitterHandle(o, parent), pictures_(pictures)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // With no array, an empty array or an empty first holder, nothing is painted on the
        // handle.
        if (pictures_ && pictures_->Count() > 0)
            if (const TZEQBmp16* h = pictures_->Holder(0)) {
                if (!h->IsEmpty()) {
                    const QImage& pic = h->BitMap();
                    // The first pixel of the bottom row, read as one 16-bit value, is taken as the
                    // transparent key for KeyedImage.
                    const std::uint16_t key = reinterpret_cast<const std::uint16_t*>(pic.constScanLine(pic.height() - 1))[0];
                    p.drawImage(QPoint(4, 4), KeyedImage(pic, key));
                }
            }
    }

private:
    const TZEQBmp16Arr* pictures_;
};

} // namespace

QSplitterHandle* TDlgSplitter::createHandle()
{
    // Every handle shares the splitter's orientation and its pictures pointer, so all handles draw
    // the same picture.
    return new TSplitterHandle(orientation(), this, pictures_);
}

} // namespace velto
