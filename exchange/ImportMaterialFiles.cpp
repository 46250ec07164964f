// The material step: every material of the run merged into its material
// file, written as a new file, or renamed to another material.
#include "exchange/ImportRun.h"
#include "exchange/ImportRunShared.h"

#include "common/Defaults.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "materials/MaterialFile.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

namespace velto {

bool TImportRun::CreateMaterialFile(const std::string& Name, std::size_t Index, TImportUi* Ui)
{
    // An invalid name still gets a path, for the message only: the creation below refuses it
    // before any file is made.
    const std::string path = IsValidMaterialName(Name) ? joinPath(Materiallistenpfad, MaterialFileName(Name))
                                                       : joinPath(Materiallistenpfad, Name + ".vmf");
    const TMOrd& M = *materialien_[Index];
    TMatDat mat;
    mat.Name = TrimText(Name);
    mat.Param = DefMatParam;
    // A new file starts without corrections, price or tolerances.
    mat.Param.Materialstarke = Currency();
    mat.Param.Nachschnittmass = Currency();
    mat.Param.Preis = Currency();
    mat.Param.ToleranzLangs = Currency();
    mat.Param.ToleranzQuer = Currency();
    mat.Param.Drehbarkeit = M.Drehbarkeit ? 1 : 0;
    // Boards keep the imported sizes, count and edges, with the default use flag and remnant
    // count.
    for (const TSTD& b : M.Platten) {
        TSTD n = b;
        n.STDverwenden = DefSTD.STDverwenden;
        n.Resstuck = DefSTD.Resstuck;
        n.Bezeichnung = "0";
        mat.Platten.push_back(n);
    }
    // Checked before creating, so a material with too many boards leaves no file behind.
    if (mat.Platten.size() > MaxMatPlatten) {
        ShowMessage(Ui, fileNamePart(path) + ": " + ImportTextTooManyBoards(), MsgBoxCaption, MbIconError);
        return false;
    }
    if (!IsValidMaterialName(Name) || !::velto::CreateMaterialFile(path, mat)) {
        ShowMessage(Ui, NoCreat1 + " " + path + " " + NoCreat2, MsgBoxCaption, MbIconError);
        return false;
    }
    written_.push_back(path);
    return true;
}

bool TImportRun::MergeMaterialFile(const std::string& FileName, std::size_t Index, TImportUi* Ui)
{
    // Write permission is checked before reading, so a protected file is neither read nor written.
    if (!FileRegistry::instance().mayWrite(FileName) || isWriteProtected(FileName)) {
        ShowMessage(Ui, fileNamePart(FileName) + " " + Writeprotect1, MsgBoxCaption, MbIconError);
        return false;
    }
    TMatDat img;
    TMaterialOverflow overflow;
    if (!ReadMaterialFile(FileName, img, nullptr, &overflow)) {
        ShowMessage(Ui, NoZugriff + " " + fileNamePart(FileName), MsgBoxCaption, MbIconError);
        return false;
    }
    // Written back from what was read, the file would lose the lines the
    // lists could not take.
    if (overflow.Any()) {
        ShowMessage(Ui, fileNamePart(FileName) + " " + ImportTextOverfullMaterial(), MsgBoxCaption, MbIconError);
        return false;
    }
    const TImpDat& langeDef = matDef_[IMLange];
    for (const TSTD& B : materialien_[Index]->Platten) {
        TSTD* match = nullptr;
        // Only a board with both sizes above 0 can match, and the first existing board of equal
        // length and width is taken.
        if (B.Lange.raw > 0 && B.Breite.raw > 0)
            for (TSTD& p : img.Platten)
                if (p.Lange == B.Lange && p.Breite == B.Breite) {
                    match = &p;
                    break;
                }
        // A match takes the imported count, and only the edges the import gives above 0; its other
        // values stay as the file has them.
        if (match) {
            match->Stuck = B.Stuck;
            if (B.Blinks.raw > 0) match->Blinks = B.Blinks;
            if (B.Brechts.raw > 0) match->Brechts = B.Brechts;
            if (B.Bvorne.raw > 0) match->Bvorne = B.Bvorne;
            if (B.Bhinten.raw > 0) match->Bhinten = B.Bhinten;
            continue;
        }
        // An unmatched board is added when the material list defines a length column, or when the
        // file has no boards and either the length column is not defined at all or both sizes are
        // nonzero; with no length column and boards in the file it is skipped. The file's boards
        // grow as boards are added, so the empty-file cases hold only for the first board.
        const bool append = (img.Platten.empty() && langeDef.Undefined && langeDef.Column == 0)
            || (!langeDef.Undefined && langeDef.Column != 0)
            || (img.Platten.empty() && B.Lange.raw != 0 && B.Breite.raw != 0);
        if (!append)
            continue;
        TSTD n;
        // Numbered after the boards already in the file.
        n.Nr = static_cast<int32_t>(img.Platten.size() + 1);
        n.Lange = B.Lange;
        n.Breite = B.Breite;
        n.Stuck = B.Stuck;
        n.Resstuck = DefSTD.Resstuck;
        n.Prioritat = DefSTD.Prioritat;
        n.STDverwenden = DefSTD.STDverwenden;
        n.Bezeichnung = DefSTD.Bezeichnung;
        n.Blinks = B.Blinks.raw > 0 ? B.Blinks : DefSTD.Blinks;
        n.Brechts = B.Brechts.raw > 0 ? B.Brechts : DefSTD.Brechts;
        n.Bvorne = B.Bvorne.raw > 0 ? B.Bvorne : DefSTD.Bvorne;
        n.Bhinten = B.Bhinten.raw > 0 ? B.Bhinten : DefSTD.Bhinten;
        img.Platten.push_back(n);
    }
    // Checked on the merged list before writing, so a file that would hold too many boards stays
    // unchanged.
    if (img.Platten.size() > MaxMatPlatten) {
        ShowMessage(Ui, fileNamePart(FileName) + ": " + ImportTextTooManyBoards(), MsgBoxCaption, MbIconError);
        return false;
    }
    if (!WriteMaterialFile(FileName, img)) {
        ShowMessage(Ui, NoCreat1 + " " + FileName + " " + NoCreat2, MsgBoxCaption, MbIconError);
        return false;
    }
    written_.push_back(FileName);
    return true;
}

void TImportRun::WriteMaterials(TImportUi* Ui)
{
    for (std::size_t i = 0; i < materialien_.size(); ++i) {
        const std::string N = materialien_[i]->Material.str();
        if (TrimText(N).empty())
            continue;
        std::string found;
        for (const std::string& f : listFilesNoCase(Materiallistenpfad, "*.vmf"))
            if (sameText(f.substr(0, f.size() - 4), N)) {
                found = joinPath(Materiallistenpfad, f);
                break;
            }
        if (!found.empty()) {
            // Whether the merge succeeds or not, the next material follows; the merge has shown
            // its own message.
            MergeMaterialFile(found, i, Ui);
            continue;
        }
        const int answer = ShowMessage(
            Ui, Matnotexist1 + " \"" + N + "\" " + Matnotexist2 + "\r" + Matnotexist3, MsgBoxCaption,
            MbYesNoCancelInformation);
        // Yes creates the file, No lets the user pick another material, and any other answer
        // leaves this material as it is.
        if (answer == IdYes) {
            CreateMaterialFile(N, i, Ui);
        } else if (answer == IdNo) {
            std::string chosen;
            // Without a window, or when the choice is cancelled, this material is left out.
            if (!Ui || !Ui->ChooseMaterialFile(Materiallistenpfad, N + " " + txtandernin, chosen))
                continue;
            chosen = changeFileExt(chosen, ".vmf");
            const std::string existing = resolveNoCase(chosen);
            // A chosen file that does not exist yet leads to a new file under the material's own
            // name, as with Yes.
            if (existing.empty()) {
                CreateMaterialFile(N, i, Ui);
                continue;
            }
            // The elements take the other material's name; its file is not
            // changed.
            const std::string M = baseOf(existing);
            for (auto& e : elemente_)
                if (sameText(e->Plakb.str(), N))
                    e->Plakb = M;
            for (auto& b : blocke_)
                if (sameText(b->Material.str(), N))
                    b->Material = M;
            for (auto& m : materialien_)
                if (sameText(m->Material.str(), N))
                    m->Material = M;
            // Names changed, so the material index is rebuilt, as after removing duplicates.
            indexMaterials();
        }
    }
}

} // namespace velto
