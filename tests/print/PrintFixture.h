// A program folder of its own for each test, a printer list that the test
// controls, and helpers to look at what a page recorded.
#pragma once

#include "common/Language.h"
#include "common/Paths.h"
#include "print/PPreview.h"
#include "print/PrintPreview.h"
#include "print/PrinterDef.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velto::testing {

// Printers by name with their settings; counts how often one is selected.
class TFakePrinters : public TPrinterSystem {
public:
    // Current stays empty until a SelectPrinter call succeeds; Default is only reported and never
    // selected by the fake itself.
    std::vector<std::string> Names = {"Laser Büro", "Plotter"};
    std::string Default = "Plotter";
    std::string Current;
    std::map<std::string, TDevMode> Modes;
    // An empty value means that no listed printer fails to select.
    std::string Broken; // listed, but selecting it fails
    // Counts every SelectPrinter call, including calls that fail.
    int Selects = 0;
    int Copies = 0;

    std::vector<std::string> PrinterNames() override { return Names; }
    std::string DefaultPrinterName() override { return Default; }
    // The call is counted first, then the Broken name is rejected, then the name must match a list
    // entry exactly. On failure Current keeps its previous value.
    bool SelectPrinter(const std::string& Name) override
    {
        ++Selects;
        if (!Broken.empty() && Name == Broken)
            return false;
        for (const std::string& n : Names)
            if (n == Name) {
                Current = n;
                return true;
            }
        return false;
    }
    std::string CurrentPrinterName() override { return Current; }
    // Fails when no printer is selected or when no mode has been stored for it. Modes are filled
    // only by SetDevMode or directly by a test.
    bool GetDevMode(TDevMode& Mode) override
    {
        if (Current.empty())
            return false;
        auto it = Modes.find(Current);
        if (it == Modes.end())
            return false;
        Mode = it->second;
        return true;
    }
    // With no selection this stores under "", which GetDevMode never reads because it rejects an
    // empty Current.
    void SetDevMode(const TDevMode& Mode) override { Modes[Current] = Mode; }
    void SetCopies(int c) override { Copies = c; }
};

class PrintFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // folder_ ends in "/" so that relative names such as "Daten/PrintDef.txt" can simply be
        // appended to it.
        folder_ = dir_.path().toStdString() + "/";
        QDir(dir_.path()).mkpath("Daten");
        QDir(dir_.path()).mkpath("Images");
        QDir(dir_.path()).mkpath("SPRACHEN");
        InitPaths(dir_.path().toStdString());
        auto fake = std::make_unique<TFakePrinters>();
        // The raw pointer is taken before the move, since fake is empty afterwards; tests use
        // printers_ to set up and inspect the fake.
        printers_ = fake.get();
        SetPrinterSystem(std::move(fake));
        DruckerName.clear();
        ReloadLanguageFile();
    }
    void TearDown() override
    {
        // Resets the globals set in SetUp and by subclasses. ActivePreview may point at a preview
        // owned by the fixture, which is destroyed with it.
        SetPrinterSystem(nullptr);
        SetPrintUi(nullptr);
        DruckerName.clear();
        ActivePreview = nullptr;
    }

    // Writes a file of the program folder (CR LF lines, Windows-1252 for
    // plain ASCII content).
    void WriteFile(const std::string& relative, const std::string& text)
    {
        QFile f(QString::fromStdString(folder_ + relative));
        // On failure this assertion returns only from WriteFile; the calling test keeps running.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::string ReadFile(const std::string& relative)
    {
        QFile f(QString::fromStdString(folder_ + relative));
        // A missing or unreadable file gives an empty string, the same as an empty file.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll().toStdString();
    }

    QTemporaryDir dir_;
    std::string folder_;
    TFakePrinters* printers_ = nullptr;
};

// The text operations of a page, in drawing order.
inline std::vector<const TPageOp*> Texts(const TPreviewPage& page)
{
    std::vector<const TPageOp*> r;
    for (const TPageOp& op : page.Ops)
        if (op.Kind == TPageOp::opText)
            r.push_back(&op);
    return r;
}

// Returns the first matching text in drawing order, or null when none matches.
inline const TPageOp* FindText(const TPreviewPage& page, const QString& text)
{
    for (const TPageOp& op : page.Ops)
        if (op.Kind == TPageOp::opText && op.Text == text)
            return &op;
    return nullptr;
}

inline std::vector<const TPageOp*> Ops(const TPreviewPage& page, int kind)
{
    std::vector<const TPageOp*> r;
    for (const TPageOp& op : page.Ops)
        if (op.Kind == kind)
            r.push_back(&op);
    return r;
}

} // namespace velto::testing
