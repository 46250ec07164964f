// Shared pieces of the touch controls: Windows colour numbers, rectangles
// with exclusive right and bottom edges, the rounded window region, the
// bevel templates and their tinting, the event types, focus movement by
// posted Tab keys and the replaceable beep.
#pragma once

#include <QImage>
#include <QKeyEvent>
#include <QRect>
#include <QRegion>
#include <QColor>

#include <cstdint>
#include <functional>

class QPainter;
class QWidget;

namespace velto {

// Colours are Windows colour numbers: 0x00BBGGRR.
using TColor = int;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clRed = 0x0000FF;
// System colours, resolved to the standard colour scheme.
constexpr TColor clWindow = 0xFFFFFF;
constexpr TColor clWindowText = 0x000000;
constexpr TColor clBtnFace = 0xF0F0F0;
constexpr TColor clGrayText = 0x808080;

// The two colours of the touch look: a touch button without the focus
// (also title bars and highlights) and with it (also the windows' and pages'
// background).
constexpr TColor TouchButtonColor = 11764830;
constexpr TColor TouchFocusColor = 14139050;
// The colour of the panels laid over a window (collective order, print
// selection).
constexpr TColor TouchPanelColor = 12754302;

// The colours of a touch button without and with the focus; every window's
// focus handlers apply them.
inline int ButtonColor = TouchButtonColor;
inline int ButtonFocusColor = TouchFocusColor;

QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);
std::uint16_t ColorToRgb565(TColor c);
std::uint16_t Rgb888ToRgb565(int r, int g, int b);

// (left, top, right, bottom) with right and bottom excluded.
inline QRect LtrbRect(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

// The rounded region of a W x H control: each corner loses 4 pixels in the
// outer row, 2 in the next and 1 in the two after it. Empty strips of very
// small controls are left out.
QRegion RoundedRegion(int W, int H);

enum TRBorderStyle { rNone, rSingle, r3D, r3Di, r3Dr };
enum TRNeedKeys { nkNone, nkCurs, nkTab, nkCursTab };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Bevel templates, 14 x 14 RGB565 words, row 0 at the top.
extern const std::uint16_t Template3D[14][14];
extern const std::uint16_t Template3Dr[14][14];
constexpr std::uint16_t ReferenceGrey = 0xAD75;

// One template word shifted by the channel differences, each field clamped.
std::uint16_t TintWord(std::uint16_t t, int dR, int dG, int dB);
// The template of a border style (r3D, r3Di turned by 180 degrees, r3Dr for
// the others), tinted to Color: a 14 x 14 RGB16 picture.
QImage TintedCorner(TRBorderStyle style, TColor color);
// Any template tinted to Color.
QImage TintTemplate(const std::uint16_t* words, int w, int h, TColor color);

// The bevelled frame from a 14 x 14 corner picture: four 7 x 7 corners and
// four stretched 1-pixel strips.
void DrawBevel(QPainter& p, const QImage& corner, int W, int H);
// The 1-pixel rounded outline (the outermost pixels of RoundedRegion) in
// the painter's current pen colour.
void DrawSingleOutline(QPainter& p, int W, int H, const QColor& color);

// A copy of an RGB565 picture in which every pixel of colour Key is fully
// transparent, for transparent drawing.
QImage KeyedImage(const QImage& rgb16, std::uint16_t key);

// Event types of the touch controls. Sender is the control.
using TNotifyEvent = std::function<void(QObject* Sender)>;
using TMouseEvent = std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
// Key is the Qt key code; setting it to 0 swallows the key.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
// Key is the character (13 for Enter); setting it to 0 swallows it.
using TKeyPressEvent = std::function<void(QObject* Sender, char32_t& Key)>;
using TOnRgnEvent = std::function<void(QObject* Sender, QRegion& Rgn, bool& RgnOwnerDraw)>;
using TPaintEvent = std::function<void(QObject* Sender, QPainter& Canvas)>;

// The character a key event carries, 13 for Enter and Return, 0 for none.
char32_t KeyChar(const QKeyEvent* e);

// Moves the focus to the next (or with Backward the previous) control by
// posting a Tab (Backtab) key to the focus widget: it is handled after the
// key being processed, as the synthetic key presses were.
void PostTab(bool Backward);

// The system's default beep; tests replace it to count beeps.
void Beep();
void SetBeepHook(std::function<void()> hook);

// Simple alignment of child controls: each child may carry an alignment,
// and AlignControls places the aligned children of a parent inside Client
// in the order top, bottom, left, right, client.
void SetAlign(QWidget* w, TAlign a);
TAlign GetAlign(const QWidget* w);
void AlignControls(QWidget* parent, QRect client);

} // namespace velto
