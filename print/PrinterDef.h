// The printer the program prints on: chosen by name, its settings kept in
// Daten/PrinterDef.txt (section DRUCKER) under the names of the Windows
// printer settings record, and put back into force before every print.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace velto {

// The name of the printer last put into force or chosen; empty at start.
inline std::string DruckerName;

// The name under which PDF output is offered beside the installed printers.
inline constexpr const char* PdfPrinterName = "PDF";

// The printer settings as the file keeps them: the field mask and the
// 16-bit members, in the file's order.
struct TDevMode {
    int32_t dmFields = 0;
    int16_t dmOrientation = 0, dmPaperSize = 0, dmPaperLength = 0, dmPaperWidth = 0, dmScale = 0, dmCopies = 0,
            dmDefaultSource = 0, dmPrintQuality = 0, dmColor = 0, dmDuplex = 0, dmYResolution = 0, dmTTOption = 0,
            dmCollate = 0;
};

// The 14 keys after "Name", in the file's order.
const std::vector<std::string>& DevModeKeys();
// Member i (0 = dmFields) of the record, sign-extended.
int DevModeValue(const TDevMode& Mode, int Index);
// Sets member i; the 16-bit members take the low 16 bits.
void SetDevModeValue(TDevMode& Mode, int Index, int Value);

// The settings of a Qt printer expressed as the record, and back. The
// members the platform has no use for (scale, paper source, TrueType
// option) are kept by the file only.
TDevMode DevModeFromPrinter(const QPrinter& Printer);
void ApplyDevModeToPrinter(const TDevMode& Mode, QPrinter& Printer);

// The installed printers and the current one. The program uses the Qt
// printers; tests put in a list of their own.
class TPrinterSystem {
public:
    virtual ~TPrinterSystem() = default;
    virtual std::vector<std::string> PrinterNames() = 0;
    virtual std::string DefaultPrinterName() = 0;
    // Makes the named printer current; false when it cannot be selected.
    virtual bool SelectPrinter(const std::string& Name) = 0;
    // Empty when no printer is current.
    virtual std::string CurrentPrinterName() = 0;
    // The current printer's settings; false when it has none.
    virtual bool GetDevMode(TDevMode& Mode) = 0;
    virtual void SetDevMode(const TDevMode& Mode) = 0;
    virtual void SetCopies(int Copies) = 0;
};

// The program's printer object that the preview prints on and whose paper
// the reports lay out on. PDF output when no printer is installed.
QPrinter& CurrentPrinter();

// The printer system in use; SetPrinterSystem(nullptr) restores the Qt one.
TPrinterSystem& PrinterSystem();
void SetPrinterSystem(std::unique_ptr<TPrinterSystem> System);

// Whether any printer (PDF output included) can be printed on.
bool PrinterInstalled();

// Puts the printer of PrinterDef.txt into force.
void ApplyPrinterDef();

// Keeps the current printer: DruckerName := its name, written to Name of
// PrinterDef.txt, followed by the 14 settings when it has any.
void StorePrinterDef();

} // namespace velto
