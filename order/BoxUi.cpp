/*
 * Hands each message to the window's touch message box, returning its answer.
 */
#include "order/BoxUi.h"

#include "controls/ZEQBox.h"

namespace velto {

int TBoxUi::MessageBox(const std::string& Text, const std::string& Caption, int Flags)
{
    return box_.MessageBox(Text, Caption, Flags);
}

} // namespace velto
