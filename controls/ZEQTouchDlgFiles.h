// The file work of the touch file dialog, free of widgets: filters and
// masks, base names and extensions, the save-name check, families of files
// with one base name, paste targets that never overwrite, new folders, and
// the places the folder tree starts from.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// One pair of a dialog filter: "Auftragsdateien (*.S01)" and "*.S01".
struct TDlgFilter {
    std::string Description;
    std::string Mask;
};

// The pairs of a filter text "desc|mask|desc|mask"; a description without
// its mask gets an empty mask.
std::vector<TDlgFilter> ParseDlgFilter(const std::string& Filter);

// The extension of a file name (with its dot), from the last dot of the name
// part: "a.b.S01" -> ".S01". A name whose only dot is its first character
// (a hidden file such as ".profile") has none.
std::string DlgFileExt(std::string_view Name);
// The name part without that extension: "a.b.S01" -> "a.b".
std::string DlgBaseName(std::string_view Name);

// The folder as InitialDir keeps it: without one trailing path delimiter,
// except directly after a drive colon ("C:\") and for a one-character text
// ("/").
std::string TrimInitialDir(const std::string& Dir);

// A folder as the dialog shows it: without trailing path delimiters, except
// the root "/".
std::string DlgTrimFolder(std::string Folder);
// The folder above Folder ("/a/b" -> "/a", "/a" -> "/"); the root and a
// name without "/" are their own parent.
std::string DlgParentFolder(const std::string& Folder);

// Whether the list shows an entry under Mask: a mask with the extension
// ".*" (and a bare "*" or an empty mask) shows everything; otherwise
// folders, files without extension and files with the mask's extension
// (without regard to case).
bool DlgMaskShows(const std::string& Mask, const std::string& Name, bool IsFolder);

// The extension a filter description names: the text between "(*" and ")",
// trimmed ("Auftragsdateien (*.S01)" -> ".S01"); empty when there is none.
std::string FilterDescriptionExt(const std::string& Description);

// The save-name check: the filter's extension comes off the name when the
// name ends in it (any case); then the first of the characters
// " * . / : < > ? \ | found in the rest is returned, or 0 when the name is
// acceptable.
char CheckSaveName(std::string& Name, const std::string& FilterExt);
// The message for a refused character: "\"c\" :not allowed in filename!".
std::string NotAllowedMessage(char C);

// Full paths of the regular files (and links to them) directly in Folder
// whose base name equals Base without regard to case, sorted by name.
std::vector<std::string> SameBaseNameFiles(const std::string& Folder, const std::string& Base);

// Whether a file or folder of that name exists in the path's folder, found
// without regard to case (the system finds its files that way, so a name
// that differs only in case counts as taken).
bool NameTakenNoCase(const std::string& Path);

// The targets of pasting Sources (full paths) into Folder. A target that is
// taken, on disk or by an earlier target of the same paste, gains "(1)" on
// its base name, together with the other targets that come from the same
// source base name and share its target base name, so companion files keep
// one base name; this repeats until no target is taken. Empty when no free
// names were found within a sane number of rounds.
std::vector<std::string> PasteTargets(const std::vector<std::string>& Sources, const std::string& Folder,
                                      const std::function<bool(const std::string&)>& Taken = NameTakenNoCase);

// Creates "New Folder" in Folder, or "New Folder(1)", "New Folder(2)" ...
// while the name exists. Returns the created folder's path, or empty when a
// folder cannot be created for another reason (read-only medium, missing
// folder) or no free name was found.
std::string CreateNewFolder(const std::string& Folder);

// Renames every regular file directly in Folder whose base name is OldBase
// (without regard to case) to NewBase with its own extension. Nothing is
// renamed when NewBase is not a plain name or when any target exists
// already; false then, and false when a rename failed.
bool RenameFamily(const std::string& Folder, const std::string& OldBase, const std::string& NewBase);

// Copies Source to Target; never overwrites (false when Target exists).
bool CopyFileNoOverwrite(const std::string& Source, const std::string& Target);

// Deletes a file, or with Family every file of its folder with its base
// name. Failures are not reported, as the dialog does for files.
void DeleteFileOrFamily(const std::string& Path, bool Family);
// Deletes the regular files (and links, as links) directly inside Folder,
// collecting the paths that could not be deleted, then removes the folder
// when it is empty. Subfolders and their contents are left alone.
bool DeleteFolderFiles(const std::string& Folder, std::vector<std::string>& Failed);

// One starting point of the folder tree, standing in for a drive.
struct TDlgPlace {
    std::string Caption;
    std::string Path; // without trailing "/" (except "/")
};
// The program folder, the order and material folders, the user's home, the
// mounted removable media under /media/<user> and /run/media/<user> that are
// ready, and the root "/", each once and only when it exists.
std::vector<TDlgPlace> DlgPlaces();

// Whether the medium holding Path can be read (the drive is ready).
bool CheckDriveReady(const std::string& Path);

} // namespace velto
