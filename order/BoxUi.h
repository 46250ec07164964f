// The order's file layer asking through a window's touch message box.
#pragma once

#include "order/files/OrderUi.h"

namespace velto {

class TZEQBox;

// The questions and messages of the layer shown in a window's touch message
// box (windows with no TOrderUi of their own, such as the main window).
class TBoxUi : public TOrderUi {
public:
    explicit TBoxUi(TZEQBox& Box) : box_(Box) {}
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override;

private:
    TZEQBox& box_;
};

} // namespace velto
