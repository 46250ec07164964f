// Opening a material file for a material window, which keeps the handle
// until it closes: for reading and writing with writing denied to others, or,
// when the operator agrees, read-only. The main window's material commands,
// the material overview and the order window open material files this one
// way.
#pragma once

#include <functional>
#include <string>

namespace velto {

// When the read-only question is asked.
enum class TMaterialOpenRule {
    // The main window's Open: a write-protected file is offered read-only;
    // a file held for writing elsewhere is refused with a message.
    AskWhenWriteProtected,
    // The overview and the order window: any file that cannot be opened
    // for writing (write-protected or held elsewhere) is offered read-only.
    AskWhenNotWritable,
};

enum class TMaterialOpenResult {
    Opened,   // Handle and ReadOnly are set
    Declined, // the operator answered No
    Failed,   // a message said why
};

// Shows Text in the message box with the given flags (the Windows message
// box values) and returns the answer.
using TMaterialMessage = std::function<int(const std::string& Text, int Flags)>;

TMaterialOpenResult OpenMaterialForWindow(const std::string& Path, TMaterialOpenRule Rule,
                                          const TMaterialMessage& Message, int& Handle, bool& ReadOnly);

} // namespace velto
