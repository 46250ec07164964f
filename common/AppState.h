// State the main window shares with its child windows: the user-interface
// mode, the window counters and open flags its menus read, the restart
// request of the configuration dialog and the mail address list.
#pragma once

#include <string>
#include <vector>

namespace velto {

// True: office mode (sizeable main window of the stored size, several order
// and material windows). False: machine mode (maximised, one window of each
// kind, optional on-screen keyboard). Set at start-up from Konfig.txt.
inline bool OfficeMode = true;

// Material windows, material overviews; the order windows count themselves
// in AuftrFormCount (order/AuftrForm.h).
inline int MatFormCount = 0;
inline int MatStammCount = 0;
inline bool KonfigOpen = false;
inline bool InfoOpen = false;

// Set by material new and open so that order windows refill their lists.
inline bool MatListChanged = false;

// The configuration dialog sets RestartRequest and RestartTicks := 0; timer 1
// of the main window restarts the program on its second tick afterwards.
inline bool RestartRequest = false;
inline int RestartTicks = 0;

// The mail addresses of Mailadressen.txt.
inline std::vector<std::string> MailAdressen;

// The office-mode start-up sizing is done; only then does a resize store
// the window size.
inline bool WindowSized = false;

// Reads the user-interface mode: Konfig.txt [System] OfficeMode, office
// mode unless the value is 0.
bool ReadOfficeMode(const std::string& KonfigFile);

} // namespace velto

namespace velto {
// Set when timer 1 ends the program for a restart: after the event loop
// the lock is released and the program started anew.
inline bool RestartAfterExit = false;
} // namespace velto
