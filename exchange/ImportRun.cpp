#include "exchange/ImportRun.h"

#include "common/Language.h"
#include "common/Paths.h"
#include "platform/PathUtil.h"

namespace velto {

std::string ImportTextNoConversion() { return LangText("FORMMAIN", "ImpKeineKonvertierung"); }
std::string ImportTextNoMaterial() { return LangText("FORMMAIN", "ImpOhneMaterial"); }
std::string ImportTextNotes() { return LangText("FORMMAIN", "ImpHinweise"); }
std::string ImportTextOverfullMaterial() { return LangText("FORMMAIN", "ImpMatZuVieleZeilen"); }
std::string ImportTextTooManyBoards() { return LangText("FORMMAIN", "ImpZuVieleFormate"); }

std::string ImportNoteText(const TImportNote& Note)
{
    if (Note.Line == 0)
        return Note.File + ": " + Note.Reason;
    return Note.File + ", " + LangText("FORMMAIN", "ImpZeile") + " " + std::to_string(Note.Line)
        + (Note.Dropped ? " " + LangText("FORMMAIN", "ImpZeileNicht") : std::string()) + ": " + Note.Reason;
}

bool TImportRun::ReadDriver(const std::string& DriverFile)
{
    if (!isPlainFileName(DriverFile))
        return false;
    const std::string found = findFileNoCase(TreiberPfad, DriverFile);
    driverPath_ = found.empty() ? joinPath(TreiberPfad, DriverFile) : found;
    driver_ = ReadImportDriver(driverPath_);
    return true;
}

void TImportRun::LoadFieldDefinitions()
{
    velto::LoadFieldDefinitions(driverPath_, driver_, stklDef_, matDef_);
    for (std::size_t i = 0; i < stklDef_.size(); ++i)
        stklDefaults_[i] = GetDefaultValue(stklDef_[i]);
    for (std::size_t i = 0; i < matDef_.size(); ++i)
        matDefaults_[i] = GetDefaultValue(matDef_[i]);
}

void TImportRun::TellNotes(TImportUi* Ui)
{
    if (notes_.empty())
        return;
    // The box names the first notes, one a line; the import window lists
    // them all.
    constexpr std::size_t Named = 3;
    std::string text = LangText("FORMMAIN", "ImpNichtAlles");
    for (std::size_t i = 0; i < notes_.size() && i < Named; ++i)
        text += "\n" + ImportNoteText(notes_[i]);
    if (notes_.size() > Named)
        text += "\n(+" + std::to_string(notes_.size() - Named) + " " + LangText("FORMMAIN", "ImpWeitereZeilen") + ")";
    ShowMessage(Ui, text, MsgBoxCaption, MbIconInformation);
}

void TImportRun::ImportFiles(const std::string& DriverFile, std::vector<std::string>& Files, TImportUi* Ui)
{
    if (!ReadDriver(DriverFile))
        return;
    if (!RunConverter(Files, Ui))
        return;
    LoadFieldDefinitions();
    ReadFiles(Files, Ui);
    TellNotes(Ui);
    WriteMaterials(Ui);
    WriteOrders(Ui);
}

} // namespace velto
