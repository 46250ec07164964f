// The touch file dialog: a finger-sized open and save dialog with a folder
// tree, a file list, a name field and a filter, plus simple file management
// in the current folder (new folder, rename, copy, paste, delete; rename,
// copy and delete can take every file of the chosen file's base name, since
// an order is several files with one base name).
//
// The windows hold a TZEQTouchDlg, set its properties and call Execute. The
// dialog window TTouchDlgForm (TouchDlgForm.h, with its folder tree and
// file list in ShellTree.h and ShellListView.h) exists only during Execute;
// the file work behind it is in ZEQTouchDlgFiles.h.
//
// The file system is presented from "places" standing in for drives: the
// program folder, the order and material folders, the user's home, mounted
// removable media under /media and /run/media, and the root "/".
#pragma once

#include "controls/TouchDlgForm.h"
#include "controls/TouchStyle.h"
#include "controls/ZEQTouchDlgFiles.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace velto {

class TZEQTouchDlg : public QObject {
    Q_OBJECT
public:
    // Owner: the window whose dialog this is; the dialog is centred on it.
    explicit TZEQTouchDlg(QObject* owner = nullptr);
    ~TZEQTouchDlg() override;

    // Kept without a trailing path delimiter, except after a drive colon;
    // a one-character text is kept as it is.
    const std::string& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& Value) { initialDir_ = TrimInitialDir(Value); }

    std::string Filter;            // "description|mask|description|mask"
    std::string Title;
    bool Opendialog = false;       // open mode (true) or save mode (false)
    bool LargeFont = false;        // keep the large fonts of tree and list
    int FilterIndex = 0;           // 1-based filter shown when the run ended
    std::string FileName;
    bool CopySameNameFiles = false;
    bool Multiselect = false;
    std::string foname;            // font name, empty = "arial"
    int acharset = 0;
    // Full paths of the chosen files (open mode).
    std::vector<std::string> Files;
    // The button colours, set at each run.
    TColor BtnColor = TouchButtonColor;
    TColor BtnFocusColor = TouchFocusColor;

    // Runs the dialog; true when OK ended it. Then, in open mode, Files holds
    // the chosen files and FileName the last of them; in save mode FileName
    // is the current folder, "/" and the typed name without the filter's
    // extension (callers add the extension).
    bool Execute();

    // The dialog window while Execute runs, otherwise nullptr.
    TTouchDlgForm* Form() const { return form_; }

    // Runs in place of the modal loop (tests, headless runs): the dialog is
    // shown without a modal loop, the responder drives it (clicks, keys, or
    // the form's handlers), and Execute returns what the dialog ended with;
    // a dialog the responder leaves open counts as cancelled. Replaced, not
    // stacked; an empty responder restores the modal loop.
    using Responder = std::function<void(TTouchDlgForm& Form)>;
    static void SetResponder(Responder r);

private:
    std::string initialDir_;
    TTouchDlgForm* form_ = nullptr;
};

} // namespace velto
