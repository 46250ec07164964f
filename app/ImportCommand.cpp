// The main window's import command: the operator chooses the parts lists
// with the touch file dialog, whose filters are the installed import
// drivers; the chosen driver and folder are remembered in Konfig.txt.
#include "app/MainForm.h"

#include "common/AppState.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQTouchDlg.h"
#include "exchange/ImpForm.h"
#include "exchange/ImportDriver.h"
#include "platform/PathUtil.h"

#include <QStringList>

namespace velto {

std::vector<TImportChoice> ImportDriverChoices()
{
    std::vector<TImportChoice> out;
    auto add = [&out](const std::string& file) {
        const TImportDriver d = ReadImportDriver(TreiberPfad + file);
        out.push_back({file, d.Name + "|" + fileNamePart(toSlashes(d.Stkliste))});
    };
    // The configured driver comes first, so the dialog opens on it.
    const std::string configured = ReadIniStr("System", "Treiber", "", KonfigDatei);
    if (!configured.empty() && isPlainFileName(configured) && fileExists(TreiberPfad + configured))
        add(configured);
    for (const std::string& f : listFilesNoCase(TreiberPfad, "*.ueb"))
        if (f != configured)
            add(f);
    return out;
}

void TFormMain::MMAuftrImportClick()
{
    MenuExit();
    const std::vector<TImportChoice> drivers = ImportDriverChoices();
    std::string filter;
    for (const TImportChoice& c : drivers)
        filter += (filter.empty() ? "" : "|") + c.Filter;

    TZEQTouchDlg dlg(this);
    dlg.Opendialog = true;
    dlg.Multiselect = true;
    dlg.Title = LangText("FORMMAIN", "OpenImport");
    dlg.Filter = filter;
    dlg.SetInitialDir(ImportPfad);
    dlg.LargeFont = !OfficeMode;
    if (!dlg.Execute() || dlg.Files.empty())
        return;

    const int index = dlg.FilterIndex;
    const std::string driver =
        index >= 1 && index <= static_cast<int>(drivers.size()) ? drivers[static_cast<std::size_t>(index - 1)].File
                                                                 : std::string();
    ImportPfad = withTrailingSlash(folderPart(toSlashes(dlg.Files.front())));
    WriteIniStr("System", "ImportPfad", ImportPfad, KonfigDatei);
    WriteIniStr("System", "Treiber", driver, KonfigDatei);
    if (driver.empty())
        return;

    QStringList files;
    for (const std::string& f : dlg.Files)
        files << QString::fromStdString(toSlashes(f));
    auto* form = new TFormImp(this);
    AddChild(form);
    form->ImportFiles(driver, files);
}

} // namespace velto
