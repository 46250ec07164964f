// The program body: the single-instance guard, the application object, the
// main window and the message loop, and the restart after a configuration
// change.
#pragma once

#include <functional>
#include <string>

namespace velto {

// Takes the instance lock at LockPath. When another instance holds it,
// Show gets the text of AlreadyRunningText(ProgName) and False is returned.
bool GuardSingleInstance(const std::string& LockPath, const std::function<void(const std::string&)>& Show);

// Runs the program; returns its exit code.
int RunProgram(int argc, char** argv);

} // namespace velto
