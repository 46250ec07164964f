// The import window: reads parts lists through an import driver and writes
// order and material files. An MDI child of the main window, placed at 0, 0
// and not maximised. This is the window's shell; the import itself comes
// with the import work.
#pragma once

#include <QStringList>
#include <QWidget>

#include <string>

namespace velto {

class TFormImp : public QWidget {
    Q_OBJECT
public:
    // Owner: the main window.
    explicit TFormImp(QWidget* Owner = nullptr);
    ~TFormImp() override;

    // Runs the driver DriverFile (a file of TreiberPfad) over Files.
    void ImportFiles(const std::string& DriverFile, QStringList& Files);
};

} // namespace velto
