// The configuration dialog: folders, standard board, filler part, standard
// parts-list element, machine data, colours, material info texts, input
// options of the parts-list columns and the page header of the reports.
// Confirming writes Konfig.txt and the layout file, reloads the default
// records and asks the main window to restart the program. It also backs up
// and restores the configuration files. An MDI child of the main window; at
// most one exists (KonfigOpen).
#pragma once

#include "app/KonfigControls.h"
#include "app/KonfigSettings.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTreeView;

namespace velto {

class TMmInch;
class TZEQCheckbox;
class TZEQRadioButton;
class TZEQRPanel;
class TZEQRPanelClickBm;
class TZEQSeite;
class TZEQSeiteControl;

// Shared state of the dialog's unit.
inline bool FolderPickerOpen = false;
inline int FolderPickerTarget = 0;
inline std::string PickedFolder;
inline bool KonfigReady = false; // set by the first creation, never reset
inline bool EditConfirmed = false;
inline std::string EditOldText;

class TFormKonfig : public QWidget {
    Q_OBJECT
public:
    explicit TFormKonfig(QWidget* Owner = nullptr);
    ~TFormKonfig() override;

    // The colour dialog: gets the current colour (BGR), returns True with
    // the confirmed colour in it. Replaceable for headless runs.
    using TColorChooser = std::function<bool(int& Color)>;
    static void SetColorChooser(TColorChooser Chooser);

    // ---- Pages ----
    TZEQSeiteControl* PageControl1 = nullptr;
    TZEQSeite *KSSyst = nullptr, *PKopfeinst = nullptr, *KSMasch = nullptr, *KSMat = nullptr, *KSAuftr = nullptr;
    TZEQSeiteControl* PageControl2 = nullptr;
    TZEQSeite *TabSheet14 = nullptr, *KSAuftrEingabe = nullptr, *KSAuftrEinst = nullptr;

    // ---- System page ----
    QGroupBox* GBSyspfad = nullptr;
    QLabel *LBLStucklist = nullptr, *LBLMatlist = nullptr, *LBLDatexp = nullptr, *Label28 = nullptr,
           *label199 = nullptr;
    QLineEdit *EStucklist = nullptr, *EMatlist = nullptr, *EDatExp = nullptr, *EDatImp = nullptr, *EDatDisk = nullptr;
    TZEQRPanelClickBm *Button1 = nullptr, *Button2 = nullptr, *Button4 = nullptr, *Button5 = nullptr,
                      *ZEQRPanelClickBm5 = nullptr;
    QGroupBox* Masssystem = nullptr; // never shown
    TZEQRadioButton *Masssystemmm = nullptr, *Masssysteminch = nullptr;
    TZEQCheckbox* Touchtast = nullptr;
    TZEQRPanelClickBm *Savekonfig = nullptr, *Loadkonfig = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    QLabel *Label93 = nullptr, *Label95 = nullptr;
    TZEQRPanelClickBm *ZEQRPanelClickBm1 = nullptr, *ZEQRPanelClickBm3 = nullptr; // element, filler colour

    // ---- Print settings page ----
    TZEQCheckbox* PrintMasserung = nullptr;
    QGroupBox *GbKopf = nullptr, *GbLogo = nullptr, *GBText1 = nullptr, *GBText2 = nullptr, *GBText3 = nullptr,
              *GbText4 = nullptr, *GbUberschrift = nullptr;
    QLineEdit* Kopfzeile = nullptr;
    QComboBox *Kopfmitte = nullptr, *Kopfrechts = nullptr;
    QLineEdit* Picture = nullptr;
    QLabel* Image1 = nullptr;
    TMmInch *Imlange = nullptr, *Imbreite = nullptr, *Imxpos = nullptr, *Imypos = nullptr;
    QLabel *Label101 = nullptr, *Label102 = nullptr, *Label103 = nullptr, *Label104 = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr, *Text4 = nullptr;
    QLineEdit* Uberschrift = nullptr;
    QGroupBox* POS = nullptr;
    TZEQRadioButton* POSButtons[3] = {}; // left, centred, right
    TZEQRPanelClickBm* ZEQRPanelClickBm6 = nullptr; // logo
    TZEQRPanelClickBm* ZEQRPanelClickBm11 = nullptr; // header-line font (Tag 0)
    TZEQRPanelClickBm* FontButtons[4] = {};          // Text1 ... Text4 (Tag 1 ... 4)
    TZEQRPanelClickBm* Uberschriftfont = nullptr;    // title font (Tag 5)

    // ---- Machine page ----
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label39 = nullptr, *Label18 = nullptr;
    TMmInch *maxSchnittlange = nullptr, *maxSchnittbreite = nullptr, *Sageblattstarke = nullptr,
            *STDSlinks = nullptr, *aussenlange = nullptr;

    // ---- Material page ----
    QGroupBox* Drehbarkeit = nullptr;
    TZEQRadioButton *Drehbarkeitnein = nullptr, *Drehbarkeitja = nullptr, *Drehbarkeitwahlfrei = nullptr;
    QLabel* InfoLabels[10] = {}; // Label8 ... Label17
    QLineEdit* INfo[10] = {};    // INfo1 ... INfo10
    TZEQCheckbox* Reservieren = nullptr;
    QGroupBox* GroupBoxSTD = nullptr;
    QLabel *Label31 = nullptr, *Label32 = nullptr;
    TMmInch *STDlange = nullptr, *STDBreite = nullptr;
    QGroupBox* GroupBox3 = nullptr; // never shown
    QLabel *Label48 = nullptr, *Label71 = nullptr, *Label50 = nullptr;
    TMmInch *STDStk = nullptr, *STDPrioritat = nullptr, *STDminSTk = nullptr;
    TZEQCheckbox* STDVerwenden = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QLabel *Label33 = nullptr, *Label37 = nullptr, *Label66 = nullptr, *Label67 = nullptr;
    TMmInch *Flange = nullptr, *Fbreite = nullptr, *FmaxZahl = nullptr;
    QLineEdit* FBezeichnung = nullptr;
    TZEQCheckbox *Fdrehbar = nullptr, *Fverwenden = nullptr;

    // ---- Order page ----
    QLabel *Label84 = nullptr, *Label85 = nullptr, *Label86 = nullptr, *Label87 = nullptr, *Label88 = nullptr,
           *Label51 = nullptr, *Label75 = nullptr;
    TMmInch *ElemNr = nullptr, *Stk = nullptr, *Lange = nullptr, *Breite = nullptr;
    QLineEdit *PosNr = nullptr, *Material = nullptr, *Bezeichnung = nullptr;
    TZEQCheckbox* Drehbar = nullptr;
    QTableWidget* InputOptionGrid = nullptr;
    QLabel* Label4 = nullptr;
    TMmInch* Serienfaktor = nullptr;
    TZEQCheckbox* ErsterStreifenzuerst = nullptr;

    // The length controls (millimetres inside, the configured unit shown)
    // and the unit labels beside them.
    static constexpr int LengthFields = 11;
    QLabel* UnitLabels[LengthFields] = {};

    // ---- Buttons ----
    TZEQRPanelClickBm *Okbutton = nullptr, *CancelButton = nullptr;

    // ---- Folder picker ----
    TZEQRPanel* pnlseltree = nullptr;
    QTreeView* shelltree = nullptr;
    QFileSystemModel* shellmodel = nullptr;
    QLabel* Label72 = nullptr;
    TZEQRPanelClickBm *Buttonok = nullptr, *Buttoncancel = nullptr;

    // ---- Handlers ----
    void okButtonClick();
    void CancelButtonClick();
    void ButtonOrdnerClick(int Tag);
    void SavekonfigClick();
    void LoadkonfigClick();
    void ButtonokClick();
    void ButtoncancelClick();
    void MasssystemClick(bool Forced = false);
    void ZEQRPanelClickBm1Click();
    void ZEQRPanelClickBm3Click();
    void InputOptionGridDblClick(int Row, int Col);
    void ZEQRadioButton3Click(int Index);

    // ---- Operations ----
    void ApplyLanguageTexts();
    void LoadSettings();
    void SaveSettings();
    void LoadInputOptions();
    void SaveInputOptions();
    void LoadPrintHeader();
    void SavePrintHeader();
    void SaveHeaderBlock(const std::string& Section);

    // The selected folder of the picker; empty when none is selected.
    std::string SelectedFolder() const;
    // Points the picker's tree at a folder (tests and the initial view).
    void SelectFolder(const std::string& Folder);
    // The values the dialog holds (those without a control as they were read).
    const TKonfigSettings& Settings() const { return settings_; }
    int ElementColor() const { return elementColor_; }
    int FillerColor() const { return fillerColor_; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void FormCreate();
    // Creates the controls of the table, then what the table does not say:
    // handlers, fixed captions, hidden parts, the grid and the unit labels.
    void BuildControls();
    void StyleControl(const TKonfigControl& Row, QWidget* W);
    void WireControls();
    void SetUpInputOptionGrid();
    static QWidget* Control(const TKonfigControl& Row);
    void CloseDialog();
    void RequestRestart();
    void PaintColorButtons();
    void OpenFolderPicker(int Target);
    void InputOptionKey(int Key, bool Keypad);
    void SetOptionX(int Row, int Col, bool On);
    bool OptionX(int Row, int Col) const;

    // The table of the controls, in creation order.
    std::vector<TKonfigControl> controls_;
    TKonfigSettings settings_;
    int elementColor_ = 15780518;
    int fillerColor_ = 12632256;
    TMmInch* lengths_[LengthFields] = {};
    bool closed_ = false;
};

} // namespace velto
