// The main window's controls for the tests that click them as a user does;
// the window keeps them private.
#pragma once

#include "app/MainForm.h"
#include "app/MainFormControls.h"

namespace velto {

struct TFormMainTestAccess {
    static TMainControls& Controls(TFormMain& Window) { return Window.ui_; }
    static bool SplashShown(const TFormMain& Window) { return Window.SplashShown; }
};

namespace testing {

inline TMainControls& Ui(TFormMain* Window)
{
    return TFormMainTestAccess::Controls(*Window);
}

} // namespace testing

} // namespace velto
