// The sample order walked in millimetres and then in inches: the settings
// page shows the unit, the operator moves through its fields with Tab, and
// the run in inches writes the very NC files (and creates the very material
// files) it writes in millimetres.
#include "Walk.h"

#include "common/Units.h"
#include "controls/MmInch.h"
#include "order/SettingsPage.h"

#include <map>

using namespace velto;
using namespace velto::testing;

namespace {

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out[e.path().filename().string()] = ReadAll(e.path().string());
    return out;
}

} // namespace

class UnitsWalkTest : public Walk {
protected:
    void TearDown() override
    {
        Walk::TearDown();
        LoadMasseinheit();
    }

    // The sample order opened and run in the unit Konfig.txt names; the
    // plans per material and the NC files written.
    std::map<std::string, std::string> RunSample(std::vector<int>& Plans, bool Inch)
    {
        Open();
        TFormAuftr* w = OpenOrder("Unterschrank.S01");
        EXPECT_NE(w, nullptr);
        if (!w)
            return {};
        w->Run()->SetClock([] { return NcDateTime{14, 12, 2026, 10, 30, 0}; });
        TabThroughTheSettings(w, Inch);
        EXPECT_TRUE(RunOrder(w)) << (messages_.empty() ? "" : messages_.back());
        Plans = PlansShown(w);
        auto files = FolderFiles(folder_ + "NCDaten");
        delete main_;
        main_ = nullptr;
        return files;
    }

    // The settings page: the shipped lengths as the operator reads them,
    // then every field entered and left with Tab (which stores the page
    // into the order).
    void TabThroughTheSettings(TFormAuftr* w, bool Inch)
    {
        Probe::Page(w)->SelectPage(w->SettingsPage()); // the tab touched
        ASSERT_EQ(Probe::Page(w)->ActivePage(), w->SettingsPage());
        auto shown = [Inch](double mm, int decimalsMM) {
            return Inch ? FormatFixed(mm / 25.4, 3) : FormatFixed(mm, decimalsMM);
        };
        EXPECT_EQ(Probe::maxSchnittlange(w)->TextVal(), shown(2800, 1));
        EXPECT_EQ(Probe::maxSchnittbreite(w)->TextVal(), shown(2070, 1));
        EXPECT_EQ(Probe::aussenlange(w)->TextVal(), shown(2800, 1));
        EXPECT_EQ(Probe::Sageblattstarke(w)->TextVal(), shown(4.4, 2));
        EXPECT_EQ(Probe::STDSlinks(w)->TextVal(), shown(10, 1));
        QTest::mouseClick(Probe::maxSchnittlange(w), Qt::LeftButton);
        ASSERT_TRUE(Probe::maxSchnittlange(w)->hasFocus());
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(Probe::maxSchnittlange(w)->Value(), 2800);
        EXPECT_DOUBLE_EQ(Probe::STDSlinks(w)->Value(), 10);
    }
};

TEST_F(UnitsWalkTest, TheSampleOrderInBothUnitsWritesTheSameFiles)
{
    // With the shipped materials, and with materials the order creates
    // from the standard material of Konfig.txt (its trims among them).
    namespace fs = std::filesystem;
    for (bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "created materials" : "shipped materials");
        std::map<std::string, std::string> files[2];
        std::vector<int> plans[2];
        for (int unit : {0, 1}) {
            for (const char* sub : {"Auftraege", "Material", "NCDaten"}) {
                fs::remove_all(folder_ + sub);
                fs::copy(std::string(VELTO_SOURCE_DIR) + "/data/" + sub, folder_ + sub, fs::copy_options::recursive);
            }
            if (fresh) {
                for (const char* m : {"Spanplatte 19.vmf", "HDF 3.vmf"})
                    ASSERT_TRUE(fs::remove(folder_ + "Material/" + m)) << m;
            }
            WriteIniInt("System", "Masseinheit", unit, folder_ + "Daten/Konfig.txt");
            files[unit] = RunSample(plans[unit], unit == 1);
            ASSERT_FALSE(files[unit].empty());
            for (const auto& [name, bytes] : FolderFiles(folder_ + "Material"))
                files[unit]["Material/" + name] = bytes;
        }
        EXPECT_EQ(plans[1], plans[0]);
        ASSERT_EQ(files[1].size(), files[0].size());
        for (const auto& [name, bytes] : files[0]) {
            ASSERT_TRUE(files[1].count(name)) << name;
            EXPECT_TRUE(files[1].at(name) == bytes) << name;
        }
    }
}
