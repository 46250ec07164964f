// What the order's file layer asks of the window that drives it: message
// boxes and the choice of a file. The order window answers with its touch
// message box and touch file dialog (order/BoxUi.h for a window's plain
// touch message box); tests answer directly. Every routine of
// the layer accepts a null pointer and then shows nothing (answering "No"
// to questions and cancelling choices).
#pragma once

#include "common/Language.h"

#include <string>
#include <vector>

namespace velto {

// Message-box flags and answers of the platform's message box.
enum : int {
    MbOk = 0,
    MbIconError = 16,
    MbYesNoCancelQuestion = 35,
    MbYesNoQuestion = 36,
    MbIconWarning = 48,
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

// The messages of one piece of work (a save before or after a run) held
// back until it ends, so that what its failure means for the work around
// it ends its own message rather than coming in a box of its own.
// Questions, and the choice of a file, are put to Ui at once.
class HeldMessagesUi : public TOrderUi {
public:
    explicit HeldMessagesUi(TOrderUi* Ui) : ui_(Ui) {}

    int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override
    {
        if ((Flags & 0xF) != MbOk)
            return ShowMessage(ui_, Text, Caption, Flags);
        held_.push_back({Text, Caption, Flags});
        return IdOk;
    }
    bool ChooseMaterialFile(const std::string& InitialDir, const std::string& Title, std::string& FileName) override
    {
        return ui_ && ui_->ChooseMaterialFile(InitialDir, Title, FileName);
    }

    // Whether a message is held.
    bool Holds() const { return !held_.empty(); }

    // Shows what was held, the last message ending with Tail when it is
    // not empty (Tail alone as an error where nothing was held).
    void Show(const std::string& Tail = {})
    {
        if (!Tail.empty()) {
            if (held_.empty())
                held_.push_back({Tail, MsgBoxCaption, MbIconError});
            else
                held_.back().text += "\r" + Tail;
        }
        for (const Box& b : held_)
            ShowMessage(ui_, b.text, b.caption, b.flags);
        held_.clear();
    }

private:
    struct Box {
        std::string text, caption;
        int flags;
    };
    TOrderUi* ui_;
    std::vector<Box> held_;
};

} // namespace velto
