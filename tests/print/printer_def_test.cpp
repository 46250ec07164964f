#include "PrintFixture.h"

#include "common/Ini.h"

#include <QPageLayout>
#include <QPageSize>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

using namespace velto;
using namespace velto::testing;

namespace {

class PrinterDef : public PrintFixture {
protected:
    std::string File() { return DatenPfad + "PrinterDef.txt"; }
    TDevMode Mode(int16_t copies, int16_t quality)
    {
        TDevMode m;
        m.dmFields = 0x100 | 0x400;
        m.dmCopies = copies;
        m.dmPrintQuality = quality;
        return m;
    }
};

// Answers the print dialog without showing it.
class TAnswerUi : public TPrintUi {
public:
    bool Ok = false;
    int Calls = 0;
    bool RunPrintDialog(QWidget*, QPrinter&, bool, int&, int&, bool&) override
    {
        ++Calls;
        return Ok;
    }
    std::string ChoosePreviewFile(QWidget*) override { return {}; }
};

} // namespace

TEST_F(PrinterDef, StoredNameIsFoundIgnoringCaseAndItsSettingsApplied)
{
    printers_->Modes["Laser Büro"] = Mode(1, 600);
    WriteFile("Daten/PrinterDef.txt",
              "[DRUCKER]\r\nName=LASER B\xDCRO\r\ndmCopies=2\r\ndmPrintQuality=-4\r\ndmOrientation=2\r\n");
    ApplyPrinterDef();
    EXPECT_EQ(printers_->Current, "Laser Büro");
    EXPECT_EQ(DruckerName, "Laser Büro");
    const TDevMode& m = printers_->Modes["Laser Büro"];
    EXPECT_EQ(m.dmCopies, 2);
    EXPECT_EQ(m.dmPrintQuality, 600); // a negative quality code is never applied
    EXPECT_EQ(m.dmOrientation, 2);
    EXPECT_EQ(m.dmFields, 0x100 | 0x400); // missing keys leave their members

    // Once in force, the same printer is left as it is.
    printers_->Modes["Laser Büro"].dmCopies = 5;
    const int selects = printers_->Selects;
    ApplyPrinterDef();
    EXPECT_EQ(printers_->Selects, selects);
    EXPECT_EQ(printers_->Modes["Laser Büro"].dmCopies, 5);
}

TEST_F(PrinterDef, UnknownOrEmptyNames)
{
    printers_->Current = "Laser Büro";
    WriteFile("Daten/PrinterDef.txt", "[DRUCKER]\r\nName=Weg\r\n");
    ApplyPrinterDef();
    EXPECT_EQ(printers_->Current, "Laser Büro");
    EXPECT_EQ(DruckerName, "Laser Büro");

    // No name: the system default with one copy.
    WriteFile("Daten/PrinterDef.txt", "[DRUCKER]\r\n");
    ApplyPrinterDef();
    EXPECT_EQ(printers_->Current, "Plotter");
    EXPECT_EQ(printers_->Copies, 1);
    EXPECT_EQ(DruckerName, "Plotter");

    // A listed printer that cannot be selected falls back in the same way.
    printers_->Names.push_back("Kaputt");
    printers_->Broken = "Kaputt";
    printers_->Current = "Laser Büro";
    printers_->Copies = 0;
    DruckerName.clear();
    WriteFile("Daten/PrinterDef.txt", "[DRUCKER]\r\nName=kaputt\r\n");
    ApplyPrinterDef();
    EXPECT_EQ(printers_->Current, "Plotter");
    EXPECT_EQ(printers_->Copies, 1);
}

TEST_F(PrinterDef, SetupWritesNameAndSettingsOnOkOnly)
{
    printers_->Current = "Plotter";
    TDevMode m = Mode(3, -4);
    m.dmFields = -2147483647 - 1 + 0x8100; // the sign bit set as well
    printers_->Modes["Plotter"] = m;
    WriteFile("Daten/PrinterDef.txt", "[DRUCKER]\r\nName=Plotter\r\n");
    const std::string before = ReadFile("Daten/PrinterDef.txt");

    auto ui = std::make_unique<TAnswerUi>();
    TAnswerUi* answer = ui.get();
    SetPrintUi(std::move(ui));
    EXPECT_FALSE(RunPrinterSetup(nullptr));
    EXPECT_EQ(answer->Calls, 1);
    EXPECT_EQ(ReadFile("Daten/PrinterDef.txt"), before);

    answer->Ok = true;
    printers_->Current = "Laser Büro";
    printers_->Modes["Laser Büro"] = m;
    DruckerName = "Laser Büro"; // in force already: the dialog sees it unchanged
    WriteFile("Daten/PrinterDef.txt", "[DRUCKER]\r\nName=Laser B\xDCro\r\n");
    EXPECT_TRUE(RunPrinterSetup(nullptr));
    EXPECT_EQ(DruckerName, "Laser Büro");
    const std::string text = ReadFile("Daten/PrinterDef.txt");
    std::vector<std::string> keys;
    size_t pos = 0;
    while ((pos = text.find("\r\n", pos)) != std::string::npos) {
        pos += 2;
        const size_t eq = text.find('=', pos);
        if (eq != std::string::npos)
            keys.push_back(text.substr(pos, eq - pos));
    }
    std::vector<std::string> expected = {"Name"};
    for (const std::string& k : DevModeKeys())
        expected.push_back(k);
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(ReadIniStr("DRUCKER", "Name", "", File()), "Laser Büro");
    EXPECT_EQ(ReadIniStr("DRUCKER", "dmFields", "", File()), std::to_string(m.dmFields));
    EXPECT_EQ(ReadIniStr("DRUCKER", "dmPrintQuality", "", File()), "-4");
    EXPECT_EQ(ReadIniInt("DRUCKER", "dmCopies", 0, File()), 3);

    // A printer without settings keeps its name only.
    printers_->Current = "Plotter";
    printers_->Modes.clear();
    WriteFile("Daten/PrinterDef.txt", "");
    EXPECT_TRUE(RunPrinterSetup(nullptr));
    EXPECT_EQ(ReadFile("Daten/PrinterDef.txt"), "[DRUCKER]\r\nName=Plotter\r\n");
}

TEST(PrinterSettings, QtPrinterSettingsBothWays)
{
    QPrinter p(QPrinter::HighResolution);
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setPageSize(QPageSize(QPageSize::A4));
    TDevMode m = DevModeFromPrinter(p);
    EXPECT_EQ(m.dmPaperSize, 9); // A4
    EXPECT_EQ(m.dmOrientation, 1);
    EXPECT_EQ(m.dmPaperWidth, 2100);
    EXPECT_EQ(m.dmPaperLength, 2970);

    m.dmPaperSize = 8; // A3
    m.dmOrientation = 2;
    m.dmCopies = 2;
    m.dmColor = 1;
    ApplyDevModeToPrinter(m, p);
    EXPECT_EQ(p.pageLayout().pageSize().id(), QPageSize::A3);
    EXPECT_EQ(p.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(p.copyCount(), 2);
    EXPECT_EQ(p.colorMode(), QPrinter::GrayScale);

    // A custom size in tenths of a millimetre; members without their field
    // bit are left alone.
    TDevMode c;
    c.dmFields = 0x2 | 0x4 | 0x8;
    c.dmPaperSize = 256;
    c.dmPaperWidth = 1000;
    c.dmPaperLength = 1500;
    c.dmCopies = 9;
    ApplyDevModeToPrinter(c, p);
    const QSizeF mm = p.pageLayout().pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(mm.width(), 100.0, 0.01);
    EXPECT_NEAR(mm.height(), 150.0, 0.01);
    EXPECT_EQ(p.copyCount(), 2);

    // The 16-bit members keep the low bits of what the file holds.
    TDevMode s;
    SetDevModeValue(s, 8, 65532);
    EXPECT_EQ(s.dmPrintQuality, -4);
    EXPECT_EQ(DevModeValue(s, 8), -4);
}

// The PDF printer's default file lies in a folder that exists: a home
// without a documents folder gets the file in the home folder itself.
TEST(PrinterSettings, PdfDefaultFileIsInAnExistingFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldDocs = qgetenv("XDG_DOCUMENTS_DIR");
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    CurrentPrinter().setOutputFileName(QString());
    ASSERT_TRUE(PrinterSystem().SelectPrinter(PdfPrinterName));
    const QString file = CurrentPrinter().outputFileName();
    qputenv("HOME", oldHome);
    if (!oldDocs.isEmpty())
        qputenv("XDG_DOCUMENTS_DIR", oldDocs);
    CurrentPrinter().setOutputFileName(QString());
    EXPECT_TRUE(QFileInfo(QFileInfo(file).path()).isDir()) << file.toStdString();
}
