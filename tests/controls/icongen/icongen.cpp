// Draws the touch controls' own pictures as PNG files. Run it once after
// changing a picture:  icongen <repository>/controls/images
// Every picture has its transparent background colour (magenta) in the
// bottom-left pixel, because transparent drawing leaves that colour out.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// The fill colour of every canvas.
const QColor Key(255, 0, 255);

// Every pixel the drawing does not reach, including the bottom-left one, stays the key colour.
QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Key);
    return img;
}

void Circle(QPainter& p, QRect r, QColor fill)
{
    // The outline is drawn in a darker shade of the fill.
    p.setPen(QPen(fill.darker(150), 2));
    p.setBrush(fill);
    p.drawEllipse(r);
}

void Glyph(QPainter& p, QRect r, const QString& text, QColor color, int pixelSize)
{
    QFont f("Liberation Sans");
    f.setPixelSize(pixelSize);
    f.setBold(true);
    // Without antialiasing each glyph pixel is either the text colour or what lies under it, with
    // no blended in-between shades.
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

// Each picture is 41 x 41. Any kind other than error, question or warning draws the information
// picture.
QImage MsgIcon(const QString& kind)
{
    QImage img = Canvas(41, 41);
    QPainter p(&img);
    const QRect r(2, 2, 36, 36);
    if (kind == "error") {
        Circle(p, r, QColor(200, 30, 30));
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(13, 13, 27, 27);
        p.drawLine(27, 13, 13, 27);
    } else if (kind == "question") {
        Circle(p, r, QColor(40, 90, 180));
        Glyph(p, r, "?", Qt::white, 28);
    } else if (kind == "warning") {
        // The triangle spans the canvas; its top point is at x 20.
        QPolygon tri({QPoint(20, 2), QPoint(39, 37), QPoint(1, 37)});
        p.setPen(QPen(QColor(120, 90, 0), 2));
        p.setBrush(QColor(250, 200, 20));
        p.drawPolygon(tri);
        Glyph(p, QRect(1, 10, 39, 28), "!", Qt::black, 24);
    } else {
        Circle(p, r, QColor(30, 120, 60));
        Glyph(p, r, "i", Qt::white, 28);
    }
    return img;
}

// With `ring` the tick is drawn inside a circle (btn_ok); without it the tick stands alone
// (btn_yes).
QImage Check(bool ring)
{
    QImage img = Canvas(28, 28);
    QPainter p(&img);
    if (ring) {
        p.setPen(QPen(QColor(20, 110, 40), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(1, 1, 25, 25));
    }
    p.setPen(QPen(QColor(20, 130, 40), 4, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(7, 14, 12, 19);
    p.drawLine(12, 19, 21, 8);
    return img;
}

QImage Cross()
{
    QImage img = Canvas(28, 28);
    QPainter p(&img);
    p.setPen(QPen(QColor(190, 30, 30), 4, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(7, 7, 20, 20);
    p.drawLine(20, 7, 7, 20);
    return img;
}

QImage Cancel()
{
    QImage img = Canvas(28, 28);
    QPainter p(&img);
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(3, 3, 21, 21));
    p.drawLine(7, 20, 20, 7);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object exists, so the program runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // With no output folder given, the program prints its usage and exits with 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: icongen <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    auto save = [&](const QImage& img, const char* name) {
        // `&& ok` comes after the save, so every picture is still saved after a failure, and ok
        // stays false once any save fails.
        ok = img.save(out.filePath(QString(name) + ".png")) && ok;
    };
    save(MsgIcon("error"), "msg_error");
    save(MsgIcon("question"), "msg_question");
    save(MsgIcon("warning"), "msg_warning");
    save(MsgIcon("information"), "msg_information");
    save(Check(true), "btn_ok");
    save(Check(false), "btn_yes");
    save(Cross(), "btn_no");
    save(Cancel(), "btn_cancel");
    // Exits with 0 only if all eight files were saved.
    return ok ? 0 : 1;
}
