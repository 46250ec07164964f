/*
 * Keeps the chosen printer and its settings across runs in the DRUCKER section of PrinterDef.txt.
 * A record shaped like the Windows settings record (TDevMode) is the go-between.
 * DevModeFromPrinter and ApplyDevModeToPrinter translate it to and from the one shared QPrinter,
 * while DevModeKeys, DevModeValue and SetDevModeValue address its members by index 0 … 13 for the
 * ini file. Printer access runs through a replaceable TPrinterSystem. StorePrinterDef writes the
 * current printer, and ApplyPrinterDef selects the stored one and lays the stored values over its
 * current settings.
 */
#include "print/PrinterDef.h"

#include "common/Ini.h"
#include "common/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <array>

namespace velto {

namespace {

std::string PrinterDefDatei() { return DatenPfad + "PrinterDef.txt"; }

const char* const Section = "DRUCKER";

bool SameName(const std::string& A, const std::string& B)
{
    return QString::fromStdString(A).compare(QString::fromStdString(B), Qt::CaseInsensitive) == 0;
}

// The field bits of the Windows settings record, by member (index 1 … 13).
constexpr std::array<int32_t, 14> FieldBits = {0,      0x1,    0x2,    0x4,    0x8,    0x10,   0x100,
                                               0x200,  0x400,  0x800,  0x1000, 0x2000, 0x4000, 0x8000};

// Index 0 (dmFields) is handled by the callers themselves; any index outside 1 … 13 gives null,
// which they treat as absent.
int16_t* Member(TDevMode& m, int i)
{
    switch (i) {
    case 1: return &m.dmOrientation;
    case 2: return &m.dmPaperSize;
    case 3: return &m.dmPaperLength;
    case 4: return &m.dmPaperWidth;
    case 5: return &m.dmScale;
    case 6: return &m.dmCopies;
    case 7: return &m.dmDefaultSource;
    case 8: return &m.dmPrintQuality;
    case 9: return &m.dmColor;
    case 10: return &m.dmDuplex;
    case 11: return &m.dmYResolution;
    case 12: return &m.dmTTOption;
    case 13: return &m.dmCollate;
    default: return nullptr;
    }
}

// Windows paper-bin numbers and the Qt paper sources, which run alike up
// to the form source.
int SourceToWindows(QPrinter::PaperSource s)
{
    // Qt sources 0 … 10 map to bins 1 … 11; for example, Qt value 3 gives bin 4.
    const int q = static_cast<int>(s);
    if (q >= 0 && q <= 10)
        return q + 1;
    if (s == QPrinter::Cassette)
        return 14;
    if (s == QPrinter::FormSource)
        return 15;
    return 7; // automatic
}

QPrinter::PaperSource SourceFromWindows(int w)
{
    // Bins 1 … 11, 14 and 15 round-trip through SourceToWindows; 12, 13 and any other bin come
    // back as the automatic source.
    if (w >= 1 && w <= 11)
        return static_cast<QPrinter::PaperSource>(w - 1);
    if (w == 14)
        return QPrinter::Cassette;
    if (w == 15)
        return QPrinter::FormSource;
    return QPrinter::Auto;
}

void SetPdfOutput(QPrinter& p)
{
    p.setOutputFormat(QPrinter::PdfFormat);
    // An output file name set earlier is kept, so a chosen PDF target survives repeated selection.
    if (p.outputFileName().isEmpty()) {
        // The documents folder is named even where it was never made; a
        // print into it would fail, so the home folder takes its place.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
        p.setOutputFileName(QDir(folder).filePath(QStringLiteral("velto_plan.pdf")));
    }
}

class TQtPrinterSystem : public TPrinterSystem {
public:
    std::vector<std::string> PrinterNames() override
    {
        std::vector<std::string> names;
        for (const QString& n : QPrinterInfo::availablePrinterNames())
            names.push_back(n.toStdString());
        // With the PDF entry always appended, this system's list is never empty, so
        // PrinterInstalled holds even on a machine without printers.
        names.emplace_back(PdfPrinterName);
        return names;
    }
    std::string DefaultPrinterName() override
    {
        const QString d = QPrinterInfo::defaultPrinterName();
        if (!d.isEmpty())
            return d.toStdString();
        const QStringList all = QPrinterInfo::availablePrinterNames();
        return all.isEmpty() ? std::string(PdfPrinterName) : all.front().toStdString();
    }
    bool SelectPrinter(const std::string& Name) override
    {
        QPrinter& p = CurrentPrinter();
        // The PDF entry matches regardless of case and needs no check; only the output format and,
        // if unset, the file name change.
        if (SameName(Name, PdfPrinterName)) {
            SetPdfOutput(p);
            return true;
        }
        if (Name.empty())
            return false;
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(QString::fromStdString(Name));
        // The choice counts only when Qt accepted it: the printer is valid, native output was kept
        // and the name matches exactly, case included.
        return p.isValid() && p.outputFormat() == QPrinter::NativeFormat &&
               p.printerName() == QString::fromStdString(Name);
    }
    std::string CurrentPrinterName() override
    {
        const QPrinter& p = CurrentPrinter();
        // Reporting PDF output under the PDF entry's name, whatever printer name Qt still holds,
        // lets the name round-trip through SelectPrinter.
        if (p.outputFormat() == QPrinter::PdfFormat)
            return PdfPrinterName;
        return p.printerName().toStdString();
    }
    bool GetDevMode(TDevMode& Mode) override
    {
        Mode = DevModeFromPrinter(CurrentPrinter());
        return true;
    }
    void SetDevMode(const TDevMode& Mode) override { ApplyDevModeToPrinter(Mode, CurrentPrinter()); }
    void SetCopies(int Copies) override { CurrentPrinter().setCopyCount(Copies); }
};

std::unique_ptr<TPrinterSystem>& SystemSlot()
{
    static std::unique_ptr<TPrinterSystem> s;
    return s;
}

} // namespace

const std::vector<std::string>& DevModeKeys()
{
    // Key i names the member that DevModeValue and SetDevModeValue reach with index i.
    static const std::vector<std::string> keys = {
        "dmFields",        "dmOrientation",  "dmPaperSize", "dmPaperLength", "dmPaperWidth",
        "dmScale",         "dmCopies",       "dmDefaultSource", "dmPrintQuality", "dmColor",
        "dmDuplex",        "dmYResolution",  "dmTTOption",  "dmCollate"};
    return keys;
}

int DevModeValue(const TDevMode& Mode, int Index)
{
    if (Index == 0)
        return Mode.dmFields;
    // The cast serves only to read, since Member takes a non-const record; indexes it does not
    // know read as 0.
    int16_t* m = Member(const_cast<TDevMode&>(Mode), Index);
    return m ? *m : 0;
}

void SetDevModeValue(TDevMode& Mode, int Index, int Value)
{
    if (Index == 0) {
        Mode.dmFields = Value;
        return;
    }
    if (int16_t* m = Member(Mode, Index))
        *m = static_cast<int16_t>(static_cast<uint16_t>(Value & 0xFFFF));
}

TDevMode DevModeFromPrinter(const QPrinter& P)
{
    TDevMode m;
    const QPageLayout l = P.pageLayout();
    m.dmOrientation = l.orientation() == QPageLayout::Landscape ? 2 : 1;
    const int win = l.pageSize().windowsId();
    // A page size with no Windows number (id 0) or one beyond 255 is stored as 256 and described
    // by width and length alone.
    m.dmPaperSize = static_cast<int16_t>(win > 0 && win < 256 ? win : 256);
    const QSizeF mm = l.pageSize().size(QPageSize::Millimeter);
    // Width and length are in tenths of a millimetre: A4 at 210 by 297 mm gives 2100 and 2970.
    m.dmPaperWidth = static_cast<int16_t>(std::lround(mm.width() * 10));
    m.dmPaperLength = static_cast<int16_t>(std::lround(mm.height() * 10));
    m.dmScale = 100;
    m.dmCopies = static_cast<int16_t>(std::max(1, P.copyCount()));
    m.dmDefaultSource = static_cast<int16_t>(SourceToWindows(P.paperSource()));
    m.dmPrintQuality = static_cast<int16_t>(P.resolution());
    m.dmColor = P.colorMode() == QPrinter::Color ? 2 : 1;
    switch (P.duplex()) {
    case QPrinter::DuplexLongSide: m.dmDuplex = 2; break;
    case QPrinter::DuplexShortSide: m.dmDuplex = 3; break;
    default: m.dmDuplex = 1; break;
    }
    m.dmYResolution = static_cast<int16_t>(P.resolution());
    m.dmTTOption = 0;
    m.dmCollate = P.collateCopies() ? 1 : 0;
    // Every member but the TrueType option carries a value of its own.
    for (int i = 1; i <= 13; ++i)
        if (i != 12)
            m.dmFields |= FieldBits[static_cast<size_t>(i)];
    return m;
}

void ApplyDevModeToPrinter(const TDevMode& m, QPrinter& P)
{
    // Each member takes effect only when its field bit is set and its value lies in the range
    // checked below; otherwise the printer's setting stays as it is.
    auto has = [&](int i) { return (m.dmFields & FieldBits[static_cast<size_t>(i)]) != 0; };
    if (has(2) && m.dmPaperSize > 0) {
        QPageSize size;
        // Size 256 is a custom measure in tenths of a millimetre, so 2100 by 2970 becomes 210 by
        // 297 mm. A number Qt does not know gives an invalid size, which is skipped.
        if (m.dmPaperSize == 256) {
            if (has(3) && has(4) && m.dmPaperWidth > 0 && m.dmPaperLength > 0)
                size = QPageSize(QSizeF(m.dmPaperWidth / 10.0, m.dmPaperLength / 10.0), QPageSize::Millimeter);
        } else {
            size = QPageSize(QPageSize::id(m.dmPaperSize));
        }
        if (size.isValid())
            P.setPageSize(size);
    }
    if (has(1) && (m.dmOrientation == 1 || m.dmOrientation == 2))
        P.setPageOrientation(m.dmOrientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (has(6) && m.dmCopies > 0)
        P.setCopyCount(m.dmCopies);
    if (has(7) && m.dmDefaultSource > 0)
        P.setPaperSource(SourceFromWindows(m.dmDefaultSource));
    // Negative quality codes (draft, high …) have no resolution to set.
    int dpi = 0;
    // The vertical resolution wins over the print quality when both are set.
    if (has(11) && m.dmYResolution > 0)
        dpi = m.dmYResolution;
    else if (has(8) && m.dmPrintQuality > 0)
        dpi = m.dmPrintQuality;
    if (dpi > 0)
        P.setResolution(dpi);
    if (has(9) && (m.dmColor == 1 || m.dmColor == 2))
        P.setColorMode(m.dmColor == 2 ? QPrinter::Color : QPrinter::GrayScale);
    if (has(10)) {
        // Duplex codes other than 1, 2 and 3 leave the duplex setting unchanged.
        if (m.dmDuplex == 1)
            P.setDuplex(QPrinter::DuplexNone);
        else if (m.dmDuplex == 2)
            P.setDuplex(QPrinter::DuplexLongSide);
        else if (m.dmDuplex == 3)
            P.setDuplex(QPrinter::DuplexShortSide);
    }
    if (has(13))
        P.setCollateCopies(m.dmCollate != 0);
}

QPrinter& CurrentPrinter()
{
    // One printer serves the whole process, made on first use and never deleted, so every report
    // and every setting shares it.
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        // With no system printers, or when Qt starts with PDF output, the printer writes a PDF
        // file on A4.
        if (p->outputFormat() == QPrinter::PdfFormat || QPrinterInfo::availablePrinterNames().isEmpty()) {
            SetPdfOutput(*p);
            // The PDF default paper depends on the locale; the layouts are
            // made for A4.
            p->setPageSize(QPageSize(QPageSize::A4));
        }
        return p;
    }();
    return *printer;
}

TPrinterSystem& PrinterSystem()
{
    auto& s = SystemSlot();
    if (!s)
        s = std::make_unique<TQtPrinterSystem>();
    return *s;
}

// Replaces the active system at any time; PrinterSystem makes the Qt one only while none is
// installed.
void SetPrinterSystem(std::unique_ptr<TPrinterSystem> System) { SystemSlot() = std::move(System); }

bool PrinterInstalled() { return !PrinterSystem().PrinterNames().empty(); }

void ApplyPrinterDef()
{
    TPrinterSystem& ps = PrinterSystem();
    const std::string file = PrinterDefDatei();
    const std::string name = ReadIniStr(Section, "Name", "", file);
    auto fallBack = [&] {
        ps.SelectPrinter(ps.DefaultPrinterName());
        ps.SetCopies(1);
    };
    // A missing or empty Name selects the system default printer with one copy.
    if (name.empty()) {
        fallBack();
    } else {
        std::string found;
        for (const std::string& n : ps.PrinterNames())
            if (SameName(n, name)) {
                found = n;
                break;
            }
        // Nothing changes when the stored name is no longer among the printers, or when it equals
        // DruckerName, the printer recorded by the last apply or store.
        if (!found.empty() && !SameName(DruckerName, found)) {
            try {
                // A refused selection, like any exception in this block, falls back to the default
                // printer with one copy.
                if (!ps.SelectPrinter(found))
                    throw std::runtime_error("printer");
                TDevMode m;
                if (ps.GetDevMode(m)) {
                    const auto& keys = DevModeKeys();
                    // A key missing from the file reads -1 and is skipped, as is any negative
                    // value, so a stored quality of -3 is not restored.
                    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
                        const int v = ReadIniInt(Section, keys[static_cast<size_t>(i)], -1, file);
                        if (v >= 0)
                            SetDevModeValue(m, i, v);
                    }
                    ps.SetDevMode(m);
                }
            } catch (...) {
                fallBack();
            }
        }
    }
    // Records the printer actually in use, whichever branch ran.
    DruckerName = ps.CurrentPrinterName();
}

void StorePrinterDef()
{
    TPrinterSystem& ps = PrinterSystem();
    const std::string file = PrinterDefDatei();
    // Setting DruckerName here means a later ApplyPrinterDef with the same name leaves the printer
    // untouched.
    DruckerName = ps.CurrentPrinterName();
    WriteIniStr(Section, "Name", DruckerName, file);
    TDevMode m;
    if (!ps.GetDevMode(m))
        return;
    const auto& keys = DevModeKeys();
    // Writes all 14 values, dmFields included, each as DevModeValue reads it.
    for (int i = 0; i < static_cast<int>(keys.size()); ++i)
        WriteIniInt(Section, keys[static_cast<size_t>(i)], DevModeValue(m, i), file);
}

} // namespace velto
