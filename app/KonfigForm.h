// The configuration dialog: folders, standard board, filler part, standard
// parts-list element, machine data, colours, material info texts, input
// options of the parts-list columns and the page header of the reports.
// Confirming writes Konfig.txt and the layout file, reloads the default
// records and asks the main window to restart the program. It also backs up
// and restores the configuration files. An MDI child of the main window; at
// most one exists (KonfigOpen).
//
// Each page is a class of its own that builds and fills its controls; the
// dialog holds the settings, switches the unit, runs the folder picker and
// saves, restores and closes.
#pragma once

#include "app/KonfigSettings.h"

#include <QWidget>

#include <array>
#include <string>

namespace velto {

class TKonfigFolderPicker;
class TKonfigMachinePage;
class TKonfigMaterialPage;
class TKonfigOrderPage;
class TKonfigPage;
class TKonfigPrintPage;
class TKonfigSystemPage;
class TZEQRPanelClickBm;
class TZEQSeiteControl;

class TFormKonfig : public QWidget {
    Q_OBJECT
public:
    explicit TFormKonfig(QWidget* Owner = nullptr);
    ~TFormKonfig() override;

    // ---- Handlers ----
    void okButtonClick();
    void CancelButtonClick();
    // The "..." buttons of the folders (Tag 1, 2, 4, 5, 6), backup and
    // restore open the folder picker; its OK and Cancel close it.
    void ButtonOrdnerClick(int Tag);
    void SavekonfigClick();
    void LoadkonfigClick();
    void ButtonokClick();
    void ButtoncancelClick();
    // The unit step: writes a newly chosen unit and shows the lengths in it.
    void MasssystemClick(bool Forced = false);

    // ---- Operations ----
    void ApplyLanguageTexts();
    void LoadSettings();
    // False (and said) when the configuration file, the page header or the
    // input options could not be written.
    bool SaveSettings();

    // ---- State ----
    // The folder picker is open, and for what: Tag 1 ... 6 of a folder
    // button, 9 backup, 10 restore.
    bool FolderPickerOpen() const { return folderPickerOpen_; }
    int FolderPickerTarget() const { return folderPickerTarget_; }
    // The creation has reached its unit step; before, the unit step does nothing.
    bool KonfigReady() const { return konfigReady_; }
    // The values the dialog holds (those without a control as they were read).
    const TKonfigSettings& Settings() const { return settings_; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend struct TKonfigProbe;

    // The message that File was not written: the characters its code page
    // lacks when there are any, else that it cannot be created.
    // Err: the error number of the failed write.
    void SayNotWritten(const std::string& File, const std::string& Lacks, int Err);

    void FormCreate();
    void BuildControls();
    std::array<TKonfigPage*, 5> Pages() const;
    void CloseDialog();
    void RequestRestart();
    void OpenFolderPicker(int Target);

    TZEQSeiteControl* PageControl1 = nullptr;
    TKonfigSystemPage* KSSyst = nullptr;
    TKonfigPrintPage* PKopfeinst = nullptr;
    TKonfigMachinePage* KSMasch = nullptr;
    TKonfigMaterialPage* KSMat = nullptr;
    TKonfigOrderPage* KSAuftr = nullptr;
    TZEQRPanelClickBm *Okbutton = nullptr, *CancelButton = nullptr;
    TKonfigFolderPicker* pnlseltree = nullptr;

    TKonfigSettings settings_;
    bool closed_ = false;
    bool folderPickerOpen_ = false;
    int folderPickerTarget_ = 0;
    bool konfigReady_ = false;
    // An edit with confirmation keeps its new text only when Enter confirmed
    // it; otherwise leaving it restores the text it had on entering.
    bool editConfirmed_ = false;
    std::string editOldText_;
};

} // namespace velto
