#pragma once
// The converter's only window: shows the input and output paths, converts
// once after it is shown, and closes itself a second later.

#include <QLabel>
#include <QWidget>

#include <functional>
#include <string>

namespace velto {

class TForm1 : public QWidget {
public:
    // inputPath: the first command-line parameter as given (bytes of the
    // file name); empty when the program was started without one.
    explicit TForm1(std::string inputPath, QWidget* parent = nullptr);

    // Runs the conversion (once) and then schedules the close.
    void FormActivate();

    // Error messages go through this hook when it is set (tests answer
    // them without a modal box); otherwise a critical message box shows
    // them. Arguments: caption, text.
    using MessageHook = std::function<void(const QString&, const QString&)>;
    static void SetMessageHook(MessageHook hook);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;

private:
    void ShowError(const QString& text, const std::string& path);

    std::string InputPath;
    bool Activated = false;
};

} // namespace velto
