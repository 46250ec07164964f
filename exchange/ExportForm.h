// The export window: writes order data through the text templates of
// export drivers. An MDI child of the main window with two pages: the
// driver page edits a driver (output name, preview font, margin, templates,
// variable formats), the export page runs a driver over an order, shows the
// result and writes or prints it. No command of the main window opens it.
//
// The logic is in ExportDriver and ExportRun; this window holds the
// controls and the run data and calls them.
#pragma once

#include "exchange/ExportDriver.h"
#include "exchange/ExportRun.h"

#include <QFont>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTableWidget;

namespace velto {

class TKeyCheckBox;
class TMmInch;
class TZEQBox;
class TZEQRPanel;
class TZEQRPanelClickBm;
class TZEQSeite;
class TZEQSeiteControl;
class TZEQTouchDlg;

class TFormExport : public QWidget {
    Q_OBJECT
public:
    // Owner: the main window.
    explicit TFormExport(QWidget* Owner = nullptr);
    ~TFormExport() override = default;

    // ---- Services behind hooks, so that tests need no modal dialog ----
    // Runs a touch file dialog; true when a file was chosen.
    std::function<bool(TZEQTouchDlg& Dialog)> ExecuteDialog;
    // The font dialog; true when confirmed, with the font chosen.
    std::function<bool(QFont& Font)> ChooseFont;
    // Opens a document with the program associated with it; false when
    // there is none or it cannot be started.
    std::function<bool(const std::string& Path)> OpenDocument;

    // ---- Handlers ----
    void ZEQRPanelClickBm9Click();  // export page
    void ZEQRPanelClickBm2Click();  // new driver
    void ZEQRPanelClickBm3Click();  // open a driver
    void ZEQRPanelClickBm4Click();  // save the driver
    void ZEQRPanelClickBm6Click();  // preview font
    void ZEQRPanelClickBm13Click(); // driver of the export page
    void ZEQRPanelClickBm16Click(); // choose the order and run
    void ZEQRPanelClickBm15Click(); // print preview
    // Writes the preview to the output file; true when it was written.
    bool ZEQRPanelClickBm14Click();
    void ZEQRPanelClickBm7Click();  // manual
    void ZEQRPanelClickBm8Click();  // close
    void ZEQRPanelClickBm11Click(); // accept the format panel
    void ZEQRPanelClickBm5Click();  // cancel the format panel
    void CheckBox1Click();          // rebuild the variable list
    void VarlistDblClick();
    void VarformatClick();
    void VarcopyClick();
    void VarinsertClick();
    void PopupMenu1Popup();

    // The table position of the variable the list shows at Row (the filter
    // applied); -1 when the row shows none.
    int VarAtRow(int Row) const;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend struct TFormExportProbe;

    // ---- Controls ----
    TZEQRPanel* ZEQRPanelClickBm1 = nullptr; // top bar
    TZEQRPanelClickBm* ZEQRPanelClickBm9 = nullptr; // export an order
    TZEQRPanelClickBm* ZEQRPanelClickBm2 = nullptr; // new driver
    TZEQRPanelClickBm* ZEQRPanelClickBm3 = nullptr; // open a driver
    TZEQRPanelClickBm* ZEQRPanelClickBm7 = nullptr; // help
    QWidget* Panel4 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm8 = nullptr; // close

    // Driver page.
    QWidget* Treiberdefpnl = nullptr;
    QWidget* GroupBox1 = nullptr;
    QWidget* GroupBox2 = nullptr;
    QLineEdit* Expfile = nullptr;
    QLineEdit* FontName = nullptr;
    QLineEdit* Fontsize = nullptr;
    QCheckBox* Fontbold = nullptr;
    TMmInch* LiRand = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm6 = nullptr; // font
    TZEQRPanelClickBm* ZEQRPanelClickBm4 = nullptr; // save the driver
    TZEQSeiteControl* ZEQSeiteControl2 = nullptr;
    TZEQSeite *ZEQSeite1 = nullptr, *ZEQSeite2 = nullptr, *ZEQSeite3 = nullptr, *ZEQSeite4 = nullptr;
    // The eleven template editors, by the index of their key in
    // ExportUnit::TemplateKeys(); each is named after its key.
    std::array<QPlainTextEdit*, 11> Templates{};
    QPlainTextEdit* Template(const std::string& Key) const;
    TZEQRPanel* ZEQRPanelClick1 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr;
    QTableWidget* Varlist = nullptr;
    // Format panel.
    TZEQRPanel* Varformatpnl = nullptr;
    QLabel *Label17 = nullptr, *Label18 = nullptr;
    QLineEdit* rechenop = nullptr;
    TMmInch *maxlen = nullptr, *nachkomma = nullptr, *minlen = nullptr;
    TKeyCheckBox* linksbund = nullptr;
    TKeyCheckBox* allgross = nullptr;
    TKeyCheckBox* allklein = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm5 = nullptr;  // cancel
    TZEQRPanelClickBm* ZEQRPanelClickBm11 = nullptr; // accept
    QLabel *rechoplbl = nullptr, *maxlenlbl = nullptr, *nachkommalbl = nullptr, *minlenlbl = nullptr;

    // Export page.
    QWidget* ExpPnl = nullptr;
    QLineEdit* Vexptreiber = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm13 = nullptr;
    QLineEdit* Exportfilename = nullptr;
    QLineEdit* Exportauftrag = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm16 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm15 = nullptr; // print preview
    TZEQRPanelClickBm* ZEQRPanelClickBm14 = nullptr; // write
    QPlainTextEdit* Vorschau = nullptr;

    TZEQRPanel* DruckPanel = nullptr;
    QProgressBar* DruckBar = nullptr;

    TZEQTouchDlg* ZEQTouchDlg1 = nullptr; // drivers
    TZEQTouchDlg* ZEQTouchDlg2 = nullptr; // orders
    TZEQBox* ZEQBox1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *Varformat = nullptr, *Varcopy = nullptr, *Varinsert = nullptr;

    // Labels with captions from the language file.
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    QLabel *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr;
    QLabel *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr;
    QLabel *Label19 = nullptr, *Label20 = nullptr, *Label23 = nullptr, *Label24 = nullptr;

    // ---- State ----
    ExportUnit::TexpDef ExpDef;          // the variable table with the formats
    ExportUnit::TExportRunData RunData;  // the order of the last run
    std::vector<std::string> PreviewLines; // the lines of the last run, as written
    std::string ExportDriverFile;
    bool ExportPending = false;
    QPlainTextEdit* LastRich = nullptr;  // the template editor entered last
    int CopiedRow = -1;

    void BuildControls();
    // The variable's kind is checked in the filter.
    bool Listed(const ExportUnit::TImpDat& Var) const;
    void SetCaptions();
    bool RunDialog(TZEQTouchDlg& Dialog);
    // The question before a new run, a driver change and a new driver.
    void AskWritePending();
    void ShowDriverPage();
    void SelectListRowAtStart();
    void ReadDriverIntoPage(const std::string& Path);
    void ApplyPreviewFont(const ExportUnit::TExportPageSettings& Settings);
    int Message(const std::string& Text, const std::string& Caption, int Flags);
};

} // namespace velto
