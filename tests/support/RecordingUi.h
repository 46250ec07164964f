// The order's file layer's questions and messages, recorded and answered as
// a test tells.
#pragma once

#include "order/files/OrderUi.h"

#include <deque>
#include <string>
#include <vector>

namespace velto::test {

struct RecordingUi : TOrderUi {
    std::vector<std::string> texts;
    std::vector<std::string> captions; // of each message, as texts
    std::vector<int> flags;            // of each message, as texts
    std::deque<int> answers; // answers to give, IdOk when empty
    std::string chosenFile;  // ChooseMaterialFile picks this when not empty
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override
    {
        texts.push_back(Text);
        captions.push_back(Caption);
        flags.push_back(Flags);
        if (answers.empty())
            return IdOk;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    bool ChooseMaterialFile(const std::string&, const std::string&, std::string& FileName) override
    {
        if (chosenFile.empty())
            return false;
        FileName = chosenFile;
        return true;
    }
};

} // namespace velto::test
