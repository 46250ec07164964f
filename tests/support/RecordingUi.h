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
    std::deque<int> answers; // answers to give, IdOk when empty
    std::string chosenFile;  // ChooseMaterialFile picks this when not empty
    int MessageBox(const std::string& Text, const std::string&, int) override
    {
        texts.push_back(Text);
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
