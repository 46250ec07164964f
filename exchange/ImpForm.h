// The import window: reads parts lists through an import driver and writes
// order and material files. An MDI child of the main window, placed at 0, 0
// and not maximised. It shows the chosen files, the orders found, the
// materials found and what is not imported as the files give it, and an OK
// button that closes it once the run is over.
// The run itself is TImportRun; the window answers its questions with its
// message box and its two save dialogs.
#pragma once

#include "exchange/ImportRun.h"

#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <string>

class QLabel;
class QListWidget;

namespace velto {

class TZEQBox;
class TZEQRPanelClickBm;
class TZEQTouchDlg;

class TFormImp : public QWidget, public TImportUi {
    Q_OBJECT
public:
    // Owner: the main window.
    explicit TFormImp(QWidget* Owner = nullptr);
    ~TFormImp() override = default;

    // Runs the driver DriverFile (a file name in TreiberPfad) over Files
    // (full paths). Files is replaced by the files actually read when the
    // driver converts its input first. Afterwards the OK button is visible
    // and focused.
    void ImportFiles(const std::string& DriverFile, QStringList& Files);

    TImportRun& Run() { return run_; }

    // The window's own size: the main window shows it at this size, not
    // maximised, and its frame takes the size from here.
    QSize sizeHint() const override;

    void ZeqaTast1Click(QObject* Sender);

    // TImportUi
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override;
    bool ChooseMaterialFile(const std::string& InitialDir, const std::string& Title, std::string& FileName) override;
    bool ChooseOrderFile(const std::string& InitialDir, const std::string& Title, std::string& FileName) override;
    std::size_t NamedNotes() const override;

private:
    friend struct TFormImpProbe;

    void FormCreate();
    void FillOrderList();
    void FillNoteList();

    TImportRun run_;

    // Controls, named as the window definition names them.
    QLabel* Label1 = nullptr; // chosen files
    QLabel* Label2 = nullptr; // orders
    QLabel* Label3 = nullptr; // materials
    QLabel* Label4 = nullptr; // notes
    QListWidget* Importdateien = nullptr;
    QListWidget* Auftrage = nullptr;
    QListWidget* Materialien = nullptr;
    // What is not imported as the files give it (rows not taken, values
    // read as 0, files without rows, captions in two columns), every note
    // the run holds; filled before the run names it in its message.
    QListWidget* Hinweise = nullptr;
    TZEQRPanelClickBm* ZeqaTast1 = nullptr;
    TZEQBox* ZEQBox1 = nullptr;
    TZEQTouchDlg* SaveOrdDialog = nullptr;
    TZEQTouchDlg* SaveMatDialog = nullptr;
};

} // namespace velto
