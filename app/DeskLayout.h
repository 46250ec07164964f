// Table layout files (*.desk in the data folder): the column order and
// widths of the order and material windows' grids, saved under a name and
// loaded again, and Status.txt with each column's input kind.
#pragma once

#include "order/DeskGrid.h"

#include <string>
#include <vector>

namespace velto {

// ---- The layout files behind the main window's save and load panels ----

// Names (without extension) of the *.desk files of DatenPfad, by name.
std::vector<std::string> ListLayoutNames();
// A name that may become a layout file in the data folder: not empty, no
// path separator, not "." or "..", none of < > ? \ | " * / : and no
// control character.
bool IsValidLayoutName(const std::string& Name);
// DatenPfad + Name + ".desk".
std::string LayoutFilePath(const std::string& Name);

// Save step of the panel: the target becomes the current layout
// (DesktopPfad and Konfig.txt [System] DesktopPfad). A target that does not
// exist is first created as a copy of the current layout file's lines (CR
// LF). False when it could not be created; nothing changes then.
bool PrepareLayoutSave(const std::string& Name);
// Load step: when the named file exists it becomes the current layout.
// Returns whether it existed.
bool SelectLayout(const std::string& Name);
// Deletes the named layout file; False when it did not exist or could not
// be removed.
bool DeleteLayoutFile(const std::string& Name);

} // namespace velto
