/*
 * Runs one import end to end: ImportFiles reads the driver, converts the inputs, loads the field
 * definitions and reads the files, stopping at the first of these steps that fails. It then tells
 * the notes and writes materials and orders. The text helpers fetch the import's messages from the
 * language file.
 */
#include "exchange/ImportRun.h"

#include "common/Language.h"
#include "common/Paths.h"
#include "platform/PathUtil.h"

#include <algorithm>

namespace velto {

std::string ImportTextNoConversion() { return LangText("FORMMAIN", "ImpKeineKonvertierung"); }
std::string ImportTextNoMaterial() { return LangText("FORMMAIN", "ImpOhneMaterial"); }
std::string ImportTextNotes() { return LangText("FORMMAIN", "ImpHinweise"); }
std::string ImportTextOverfullMaterial() { return LangText("FORMMAIN", "ImpMatZuVieleZeilen"); }
std::string ImportTextTooManyBoards() { return LangText("FORMMAIN", "ImpZuVieleFormate"); }

bool TImportRun::ReadDriver(const std::string& DriverFile)
{
    // A name with path parts is refused before any folder is searched.
    if (!isPlainFileName(DriverFile))
        return false;
    const std::string found = findFileNoCase(TreiberPfad, DriverFile);
    // When no file in TreiberPfad matches the name regardless of case, the name is joined as
    // given.
    driverPath_ = found.empty() ? joinPath(TreiberPfad, DriverFile) : found;
    driver_ = ReadImportDriver(driverPath_);
    return true;
}

void TImportRun::LoadFieldDefinitions()
{
    velto::LoadFieldDefinitions(driverPath_, driver_, stklDef_, matDef_);
    // Defaults are worked out once here, so that each row reads them without recomputing.
    for (std::size_t i = 0; i < stklDef_.size(); ++i)
        stklDefaults_[i] = GetDefaultValue(stklDef_[i]);
    for (std::size_t i = 0; i < matDef_.size(); ++i)
        matDefaults_[i] = GetDefaultValue(matDef_[i]);
}

void TImportRun::TellNotes(TImportUi* Ui)
{
    if (notes_.empty() || !Ui)
        return;
    // The box names the first notes, one a line, and counts the others the
    // way the import window's list holds them.
    const std::size_t named = std::min(notes_.held(), Ui->NamedNotes());
    const std::size_t listed = notes_.held();
    std::string text = LangText("FORMMAIN", "ImpNichtAlles");
    for (std::size_t i = 0; i < named; ++i)
        text += "\n" + ImportNoteText(notes_[i]);
    // With 8 notes, 5 held and a box naming 2: two are named, then "+3" more in the list, then
    // "+3" not held there.
    if (listed > named)
        text += "\n(+" + std::to_string(listed - named) + " " + LangText("FORMMAIN", "ImpWeitereZeilen") + ")";
    if (notes_.size() > listed)
        text += "\n(+" + std::to_string(notes_.size() - listed) + " " + LangText("FORMMAIN", "ImpAuchDortNicht") + ")";
    ShowMessage(Ui, text, MsgBoxCaption, MbIconInformation);
}

void TImportRun::ImportFiles(const std::string& DriverFile, std::vector<std::string>& Files, TImportUi* Ui)
{
    if (!ReadDriver(DriverFile))
        return;
    if (!RunConverter(Files, Ui))
        return;
    // The definitions come from driverPath_ and driver_, so ReadDriver must have run first.
    LoadFieldDefinitions();
    if (!ReadFiles(Files, Ui))
        return;
    TellNotes(Ui);
    WriteMaterials(Ui);
    WriteOrders(Ui);
}

} // namespace velto
