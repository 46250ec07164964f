// The touch message box: a borderless, touch-sized box in the colours of
// the window that shows it, with a draggable title bar, an icon, the text
// and large picture buttons. Answers are the Windows message-box results.
#pragma once

#include "controls/TouchStyle.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQPages.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;

namespace velto {

// The Windows message-box flags and results the system uses.
constexpr int MB_OK = 0;
constexpr int MB_OKCANCEL = 1;
constexpr int MB_ABORTRETRYIGNORE = 2;
constexpr int MB_YESNOCANCEL = 3;
constexpr int MB_YESNO = 4;
constexpr int MB_RETRYCANCEL = 5;
constexpr int MB_ICONERROR = 16;
constexpr int MB_ICONQUESTION = 32;
constexpr int MB_ICONWARNING = 48;
constexpr int MB_ICONINFORMATION = 64;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class TZEQMBox;

class TZEQBox : public QObject {
    Q_OBJECT
public:
    // Owner: the window whose box this is; the box is centred on it.
    explicit TZEQBox(QObject* owner = nullptr);
    ~TZEQBox() override;

    // The touch style's colours unless a window sets its own, so that a box
    // whose owner sets none is still readable.
    TColor Color1 = TouchFocusColor;
    TColor Color2 = TouchButtonColor;
    std::string foname;
    int acharset = 1;

    // Shows the box modally: 1 OK, 6 Ja, 7 Nein, 2 Abbrechen, 0 when it
    // was closed without a button.
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags);
    int LastResult() const { return result_; }
    // How many lines of text the box shows in its font; the lines of a
    // longer message beyond them are not seen.
    int TextLines() const;

    // An answer in place of the modal display (tests, headless runs): the
    // responder gets the box as it would be shown and returns the answer,
    // or -1 to show the box after all. Replaced, not stacked.
    using Responder = std::function<int(TZEQMBox& Box)>;
    static void SetResponder(Responder r);

private:
    TZEQMBox* box_ = nullptr;
    int result_ = 0;
};

// The box window, 430 x 198; taller for a text longer than its lines, so
// that the text is shown whole.
class TZEQMBox : public QDialog {
    Q_OBJECT
public:
    explicit TZEQMBox(QWidget* owner);

    // Caption, text, flags and colours, then the steps of activation.
    void Prepare(const std::string& Caption, const std::string& Text, int Flags, TColor Color1, TColor Color2,
                 const QString& FontName);
    // The icon shown: 0 error, 1 question, 2 warning, 3 information, -1 none.
    int IconIndex() const { return icon_; }
    int Result() const { return result_; }
    QString FontName() const { return fontName_; }
    // The message and the caption as the caller gave them.
    std::string Text() const;
    std::string Caption() const;

    // Escape: Cancel where the box shows it, nothing otherwise.
    void EscapePressed();

protected:
    void keyPressEvent(QKeyEvent*) override;

private:
    friend struct TZEQMBoxProbe;

    void Answer(int result);
    void SetupButton(TZEQRPanelClickBm* b, int result, const char* picture);

    int result_ = 0;
    int icon_ = -1;
    TColor color1_ = 0, color2_ = 0;
    QString fontName_;

    // The parts of the box window.
    TZEQRPanelBm* Ground = nullptr;
    TZEQRPanel* ZEQRPanel1 = nullptr;
    QLabel* Titelleiste = nullptr;
    TzImage* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* Panel1 = nullptr;
    TZEQRPanelClickBm* OK = nullptr;
    TZEQRPanelClickBm* Ja = nullptr;
    TZEQRPanelClickBm* Nein = nullptr;
    TZEQRPanelClickBm* Abbrechen = nullptr;
    TZEQBmp16Array* ImageList1 = nullptr;
};

} // namespace velto
