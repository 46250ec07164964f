// A program folder of its own for each test, with the shipped data, the
// paths, the language and the configuration defaults loaded, a Status.txt
// giving the material grids their column kinds, and the message box
// answered by the test.
#pragma once

#include "tests/support/ShippedData.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TypedKeys.h"

#include "common/AppState.h"
#include "app/MatForm.h"
#include "app/MatGrid.h"
#include "common/Defaults.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "controls/ZEQBox.h"
#include "platform/FileRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace velto::testing {

inline std::string ReadAll(const std::string& path) { return test::readBytes(path); }

inline void WriteAll(const std::string& path, const std::string& bytes) { test::writeBytes(path, bytes); }

// Lines joined with CR LF, the way the material files are written.
inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// A material file as the writer writes it: two boards, one remnant and
// two filler parts.
inline std::vector<std::string> FixtureLines()
{
    return {
        "O1000 15 -20 1250 20 10",
        "P1",
        "1 \"Dekor\"", "2 \"\"", "3 \"\"", "4 \"\"", "5 \"\"", "6 \"\"", "7 \"\"", "8 \"\"", "9 \"\"", "A \"Lager 3\"",
        "Q5000 250 100 -20 50 20 \"21100000000000000001\" 100 10",
        "B10 10 10 10",
        "M28000 20700 50 0 100 100 150 150 0 0 \"Platte\"",
        "M25000 12500 55 2 100 100 100 100 1 3 \"Rest\"",
        "R3 10000 5000 2 0 0",
        "F3 \"Leiste\" 5000 1000 10 0 1 0",
        "F7 \"Streifen\" 3000 500 5 0 0 1",
    };
}

class MatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString() + "/";
        test::copyShippedDataWithoutSample(folder_);
        // Column kinds: 1 integer, 2 length, 3 text, 4 check column.
        WriteAll(folder_ + "Daten/Status.txt",
                 "[Material]\r\nSTD1=1\r\nSTD2=2\r\nSTD3=2\r\nSTD4=2\r\nSTD5=1\r\nSTD6=1\r\nSTD7=2\r\nSTD8=2\r\n"
                 "STD9=2\r\nSTD10=2\r\nSTD11=4\r\nSTD12=3\r\nF1=1\r\nF2=3\r\nF3=2\r\nF4=2\r\nF5=1\r\nF6=1\r\n"
                 "F7=4\r\nF8=4\r\n");
        InitPaths(folder_);
        Spracheladen();
        LoadMasseinheit();
        LoadSharedMessageTexts();
        LoadKonfigDefaults(KonfigDatei);
        SetDecimalSeparator(".");
        OfficeMode = true;
        MatFormCount = MatStammCount = 0;
        MatListChanged = false;
        messages_.clear();
        TZEQBox::SetResponder([this](TZEQMBox& box) {
            messages_.push_back(box.Text());
            return answer_;
        });
        Beeps = 0;
        SetBeepHook([this] { ++Beeps; });
    }

    void TearDown() override
    {
        TZEQBox::SetResponder(nullptr);
        SetBeepHook(nullptr);
        ReloadLanguageFile();
        InchMode(false);
    }

    std::string MatFile(const std::string& name) const { return Materiallistenpfad + name; }

    // A material window on a file, shown and active so that keys reach the
    // widget with the focus.
    TFormMat* Open(const std::string& path)
    {
        auto* w = new TFormMat(nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1200, 800);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        w->SetMaterialFileName(path);
        w->ReadMaterialFile(fd);
        return w;
    }

    // A window on a material file written from FixtureLines().
    TFormMat* OpenFixture(const std::string& name = "A.vmf")
    {
        const std::string path = MatFile(name);
        WriteAll(path, Lines(FixtureLines()));
        return Open(path);
    }

    static QWidget* Target(QWidget* fallback)
    {
        QWidget* f = QApplication::focusWidget();
        return f ? f : fallback;
    }

    // Keys typed where the focus is, as the operator types them (the text
    // in UTF-8; each character goes to whichever widget has the focus then).
    static void Type(QWidget* grid, const std::string& text) { test::TypeKeys(grid, QString::fromStdString(text)); }
    static void Key(QWidget* grid, Qt::Key key) { QTest::keyClick(Target(grid), key); }

    static std::string Cell(TMatGrid* g, int row, int col) { return g->Cell(row, col); }

    // The grid column of a key (1-based) with the default layout.
    static int Col(TMatGrid* g, int key) { return g->Model()->ColumnOf(key); }

    static void Select(TMatGrid* g, int row, int col)
    {
        g->setFocus(Qt::OtherFocusReason);
        g->setCurrentCell(row, col);
    }

    // A click on a cell, as the operator ends an edit by choosing another.
    static void ClickCell(TMatGrid* g, int row, int col)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, col)).center());
    }

    // Inch mode as Daten/Konfig.txt sets it with Masseinheit=1, or the
    // millimetres again.
    static void InchMode(bool Inch = true)
    {
        Masseinheit = Inch ? 1 : 0;
        MassDezimal = Inch ? 3 : 1;
        MassText = Inch ? "inch" : "mm";
    }

    QTemporaryDir dir_;
    std::string folder_;
    int answer_ = IDNO;
    std::vector<std::string> messages_;
    int Beeps = 0;
};

} // namespace velto::testing
