// What the order's file layer asks of the window that drives it: message
// boxes and the choice of a file. The order window answers with its touch
// message box and touch file dialog (order/BoxUi.h for a window's plain
// touch message box); tests answer directly. Every routine of
// the layer accepts a null pointer and then shows nothing (answering "No"
// to questions and cancelling choices).
#pragma once

#include <string>

namespace velto {

// Message-box flags and answers of the platform's message box.
enum : int {
    MbOk = 0,
    MbIconError = 16,
    MbYesNoCancelQuestion = 35,
    MbYesNoQuestion = 36,
    MbYesNoWarning = 52,
    MbIconInformation = 64,
    MbYesNoCancelInformation = 67,
};
enum : int {
    IdOk = 1,
    IdCancel = 2,
    IdYes = 6,
    IdNo = 7,
};

class TOrderUi {
public:
    virtual ~TOrderUi() = default;
    // Shows a message; returns the button pressed (IdOk, IdCancel, IdYes, IdNo).
    virtual int MessageBox(const std::string& Text, const std::string& Caption, int Flags) = 0;
    // Lets the user choose a material file to save as (the touch dialog
    // SaveMatDialog). False when cancelled.
    virtual bool ChooseMaterialFile(const std::string& InitialDir, const std::string& Title, std::string& FileName)
    {
        (void)InitialDir;
        (void)Title;
        (void)FileName;
        return false;
    }
};

// Shows a message through Ui when there is one; 0 otherwise.
inline int ShowMessage(TOrderUi* Ui, const std::string& Text, const std::string& Caption, int Flags)
{
    return Ui ? Ui->MessageBox(Text, Caption, Flags) : 0;
}

} // namespace velto
