// A program folder for the order-window tests: a copy of the shipped data,
// the run fixtures' order Run1 ("Eiche 19", "Buche 16") and their material
// files, the real kernel linked in, and message boxes answered by the test.
#pragma once

#include "tests/support/FileBytes.h"
#include "tests/support/OrderWindowProbe.h"
#include "tests/support/TypedKeys.h"

#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQBox.h"
#include "order/AuftrForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace velto::orderwin {

using Probe = TOrderWindowProbe;

inline std::string ReadAll(const std::string& path) { return test::readBytes(path); }

inline void WriteAll(const std::string& path, const std::string& bytes) { test::writeBytes(path, bytes); }

class OrderWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        prog_ = dir_.path().toStdString() + "/";
        std::filesystem::copy(std::string(VELTO_SOURCE_DIR) + "/data", prog_,
                              std::filesystem::copy_options::recursive);
        for (const char* sub : {"Auftraege", "Material", "NCDaten"})
            QDir().mkpath(QString::fromStdString(prog_ + sub));
        const std::string fx = std::string(VELTO_SOURCE_DIR) + "/tests/run/fixtures/";
        for (const auto& [from, to] : {std::pair{"order", "Auftraege/"}, std::pair{"material", "Material/"}})
            for (const auto& e : std::filesystem::directory_iterator(fx + from))
                WriteAll(prog_ + to + e.path().filename().string(), ReadAll(e.path().string()));
        QFile::link(QStringLiteral(VELTO_BIN_DIR "/libKalvi.so"), QString::fromStdString(prog_ + "libKalvi.so"));
        // The column kinds: integer, text, text, text, integer, length,
        // length, tick.
        WriteAll(prog_ + "Daten/Status.txt",
                 "[Auftrag]\r\nSTKL1=1\r\nSTKL2=3\r\nSTKL3=3\r\nSTKL4=3\r\n"
                 "STKL5=1\r\nSTKL6=2\r\nSTKL7=2\r\nSTKL8=4\r\n");
        InitPaths(prog_);
        ReloadLanguageFile();
        LoadSharedMessageTexts();
        LoadKonfigDefaults(KonfigDatei);
        AuftrFormCount = 0;
        TZEQBox::SetResponder([this](TZEQMBox& box) {
            messages_.push_back(box.Text());
            if (answers_.empty())
                return IDOK;
            const int a = answers_.front();
            answers_.pop_front();
            return a;
        });
    }

    void TearDown() override
    {
        for (TFormAuftr* w : windows_)
            delete w;
        TZEQBox::SetResponder(nullptr);
    }

    void DeleteWindow(TFormAuftr* w)
    {
        windows_.erase(std::find(windows_.begin(), windows_.end(), w));
        delete w;
    }

    // A window as the main window makes it.
    TFormAuftr* NewWindow()
    {
        auto* w = new TFormAuftr(nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        windows_.push_back(w);
        return w;
    }

    // Opens Run1 in the order the main window's open command follows.
    TFormAuftr* OpenRun1()
    {
        TFormAuftr* w = NewWindow();
        EXPECT_TRUE(w->OpenOrder(Stucklistenpfad + "Run1.S01"));
        return w;
    }

    // An untitled order with no rows.
    TFormAuftr* NewOrder()
    {
        TFormAuftr* w = NewWindow();
        w->NewOrder(UnbekanntName);
        return w;
    }

    static void Key(TFormAuftr* w, int key, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QTest::keyClick(Probe::STKLGrid(w), static_cast<Qt::Key>(key), mod);
    }
    static void Type(TFormAuftr* w, const char* text) { test::TypeKeys(Probe::STKLGrid(w), QString::fromUtf8(text)); }
    // Goes to data row r (0-based) and logical column n.
    static void Go(TFormAuftr* w, int r, int n) { Probe::STKLGrid(w)->setCurrentCell(r, w->StklPage()->GridColumn(n)); }
    static std::string CellAt(TFormAuftr* w, int r, int n) { return w->StklPage()->CellText(r, n); }

    QTemporaryDir dir_;
    std::string prog_;
    std::vector<std::string> messages_;
    std::deque<int> answers_;
    std::vector<TFormAuftr*> windows_;
};

} // namespace velto::orderwin
