// The length-field walk (LengthFields.h): every row of every window family,
// in German with millimetres and in English with inches.
#include "LengthFields.h"

#include "common/QtText.h"

using namespace velto;
using namespace velto::testing;

namespace {

// Fixture over TLengthWalk that drives one TLengthField through its callbacks: Open after fresh
// files and an optional Prepare, then Focus, End, Save and Close, reading Shown after each step.
class LengthFieldsWalkTest : public TLengthWalk {
protected:
    // The shipped orders, materials and configuration again, in Unit.
    void Fresh(int Unit)
    {
        namespace fs = std::filesystem;
        for (const char* sub : {"Auftraege", "Material", "NCDaten"}) {
            // The old folder is removed first because a recursive fs::copy does not overwrite
            // existing files; removing it also keeps edits saved for one field out of the next
            // field's run.
            fs::remove_all(folder_ + sub);
            fs::copy(std::string(VELTO_SOURCE_DIR) + "/data/" + sub, folder_ + sub, fs::copy_options::recursive);
        }
        fs::copy_file(std::string(VELTO_BIN_DIR) + "/Daten/Konfig.txt", folder_ + "Daten/Konfig.txt",
                      fs::copy_options::overwrite_existing);
        // The unit is written after the copy, because the copy replaces the file; 0 means
        // millimetres and 1 means inches, as in the test below.
        WriteIniInt("System", "Masseinheit", Unit, folder_ + "Daten/Konfig.txt");
    }

    // The field opened on fresh files.
    void OpenFresh(const TLengthField& F, int Unit)
    {
        Fresh(Unit);
        // Prepare is optional, and an empty std::function is skipped.
        if (F.Prepare)
            F.Prepare(*this);
        F.Open(*this);
    }

    // Left unchanged and passed with Enter, twice in each of three rounds
    // of open, save and close: it shows what it showed at first.
    void Unchanged(const TLengthField& F, int Unit)
    {
        SCOPED_TRACE("unchanged");
        OpenFresh(F, Unit);
        // This is the baseline, read before any Enter, that every later read must match.
        const std::string first = F.Shown(*this);
        for (int round = 0; round < 3; ++round) {
            for (int pass = 0; pass < 2; ++pass) {
                F.Focus(*this);
                // Two Enters per round catch a value that changes on each commit, not only on the
                // first.
                F.End(*this, TLengthEnd::Enter);
                EXPECT_EQ(F.Shown(*this), first) << "round " << round << ", Enter " << pass;
            }
            F.Save(*this);
            F.Close(*this);
            F.Open(*this);
            EXPECT_EQ(F.Shown(*this), first) << "reopened after round " << round;
        }
        F.Close(*this);
    }

    // Typed, ended, saved, closed and opened again.
    void Typed(const TLengthField& F, const TLengthCase& C, int Unit)
    {
        // The names are indexed by the TLengthEnd value cast to int, so their order follows the
        // enumerators Enter, Leave, Save.
        static const char* const roads[] = {"Enter", "left", "saved"};
        SCOPED_TRACE("typed " + C.Typed + ", " + roads[static_cast<int>(C.End)]);
        OpenFresh(F, Unit);
        F.Focus(*this);
        Type(C.Typed.c_str());
        F.End(*this, C.End);
        // With Save the edit is ended only by F.Save, so there is no separate state to check
        // before saving.
        if (C.End != TLengthEnd::Save) {
            EXPECT_EQ(F.Shown(*this), C.Shown) << "once ended";
        }
        F.Save(*this);
        EXPECT_EQ(F.Shown(*this), C.Shown) << "saved";
        F.Close(*this);
        F.Open(*this);
        EXPECT_EQ(F.Shown(*this), C.Shown) << "reopened";
        F.Close(*this);
    }
};

} // namespace

TEST_F(LengthFieldsWalkTest, EveryLengthFieldKeepsWhatItShowedOnEveryRoadInBothUnits)
{
    std::vector<TLengthField> fields;
    for (auto family : {OrderLengthFields, MaterialLengthFields, KonfigLengthFields, ExportLengthFields})
        for (TLengthField& f : family())
            fields.push_back(std::move(f));
    // Guards against a walk that passes with no fields at all.
    ASSERT_FALSE(fields.empty());
    for (const int unit : {0, 1}) {
        const char* language = unit == 0 ? "Deutsch" : "English";
        SCOPED_TRACE(std::string(language) + (unit ? ", inch" : ", mm"));
        // The main window is rebuilt so that Open reads the language and unit just written.
        delete main_;
        main_ = nullptr;
        AuftrFormCount = 0;
        Fresh(unit);
        WriteIniStr("Sprache", "AktSprachFile", language, folder_ + "velto_plan.ini");
        Open();
        for (const TLengthField& f : fields) {
            SCOPED_TRACE(f.Name);
            Unchanged(f, unit);
            // Millimetre cases run in German and inch cases in English.
            for (const TLengthCase& c : unit == 0 ? f.CasesMM : f.CasesInch)
                Typed(f, c, unit);
        }
    }
}

namespace velto::testing {

// Field looks the widget up again on each call, because the window is closed and reopened between
// steps. End maps Enter to Return and Leave to Tab, and sends no key for Save.
TLengthField NumberEdit(std::string Name, std::function<void(TLengthWalk&)> Open,
                        std::function<TMmInch*(TLengthWalk&)> Field, std::function<void(TLengthWalk&)> Save,
                        std::function<void(TLengthWalk&)> Close, std::vector<TLengthCase> MM,
                        std::vector<TLengthCase> Inch)
{
    TLengthField f;
    f.Name = std::move(Name);
    f.CasesMM = std::move(MM);
    f.CasesInch = std::move(Inch);
    f.Open = std::move(Open);
    f.Focus = [Field](TLengthWalk& W) {
        TMmInch* e = Field(W);
        QTest::mouseClick(e, Qt::LeftButton);
        // ASSERT_TRUE here returns only from this lambda, not from the test.
        ASSERT_TRUE(e->hasFocus());
    };
    f.End = [](TLengthWalk&, TLengthEnd End) {
        if (End == TLengthEnd::Enter)
            TLengthWalk::Press(Qt::Key_Return);
        else if (End == TLengthEnd::Leave)
            TLengthWalk::Press(Qt::Key_Tab);
    };
    // The text typed while it has the focus, otherwise the value it paints.
    f.Shown = [Field](TLengthWalk& W) {
        TMmInch* e = Field(W);
        // While focused, the edit shows the raw typed text; once it loses focus, Shown reads
        // TextVal.
        return e->hasFocus() ? S(e->text()) : e->TextVal();
    };
    f.Save = std::move(Save);
    f.Close = std::move(Close);
    return f;
}

} // namespace velto::testing
