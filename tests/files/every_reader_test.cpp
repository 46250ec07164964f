// Every file reader of the program with a pipe, a link to a pipe or a
// folder standing at its file's name: each returns at once with its
// failure, none waits for a writer. And files far beyond any real size are
// refused, named, before they are read.
#include "FilesSupport.h"

#include "app/DeskLayout.h"
#include "app/HilfeForm.h"
#include "app/KernelVersion.h"
#include "app/KonfigSettings.h"
#include "app/MainForm.h"
#include "app/MatDatImport.h"
#include "app/MatForm.h"
#include "app/MatGrid.h"
#include "app/MatPages.h"
#include "common/AppState.h"
#include "common/Defaults.h"
#include "common/FileMessages.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/VarnokForm.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQBox.h"
#include "exchange/ExportRun.h"
#include "exchange/ImportRun.h"
#include "materials/MaterialFile.h"
#include "materials/MaterialOpen.h"
#include "order/AuftrForm.h"
#include "order/files/CollectiveOrder.h"
#include "order/run/Consumption.h"
#include "order/run/OptiHandle.h"
#include "order/files/OrderFiles.h"
#include "order/files/OrderMaterials.h"
#include "order/run/ResultReader.h"
#include "order/StklEditor.h"
#include "platform/IniStore.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"
#include "print/PrintPreview.h"
#include "tests/support/InfoWindowProbe.h"
#include "tests/support/MatWindowProbe.h"
#include "tests/support/OrderWindowProbe.h"
#include "tools/kxdat2csv/Konv2CSV.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTextEdit>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

using namespace velto;
using namespace velto::test;

namespace {

// A copy of the shipped program folder, its paths and texts in effect, and
// message boxes answered at once.
struct ProgramFolder {
    TempFolder root;
    std::string prog, outside;
    std::vector<std::string> messages;

    ProgramFolder()
    {
        // The trailing slash lets file names be appended directly, as in Outside + "pipe" and
        // P.outside passed as a target folder.
        prog = root.file("prog/");
        outside = root.file("outside/");
        // The program folder starts as a recursive copy of the source tree's data folder, so every
        // reader meets the shipped files at their usual places.
        std::filesystem::copy(std::string(VELTO_SOURCE_DIR) + "/data", prog, std::filesystem::copy_options::recursive);
        QDir().mkpath(QString::fromStdString(outside));
        // The path globals used below are taken from prog here, so the folders made in the loop
        // and every reader's file name lie inside the copy.
        InitPaths(prog);
        for (const std::string& f : {Stucklistenpfad, Materiallistenpfad, NCDatenPfad, ImportPfad, ImagesPfad})
            QDir().mkpath(QString::fromStdString(f));
        ReloadLanguageFile();
        LoadSharedMessageTexts();
        LoadKonfigDefaults(KonfigDatei);
        // Every box is answered IDYES at once and its text kept in messages, so no reader or
        // window waits on a user, and a test can check what would have been shown.
        TZEQBox::SetResponder([this](TZEQMBox& Box) {
            messages.push_back(Box.Text());
            return IDYES;
        });
    }
    ~ProgramFolder()
    {
        // The responder captures this; clearing it keeps later code from writing into the messages
        // of a destroyed folder.
        TZEQBox::SetResponder(nullptr);
        // The texts are reloaded so that what follows reads the language file as it stands after
        // the test.
        ReloadLanguageFile();
    }
};

// What is put at a reader's file name; the pipes a reader could wait on.
struct Plant {
    const char* what;
    // It makes the thing at At and returns the pipes that a reader of At could block on.
    std::vector<std::string> (*put)(const std::string& At, const std::string& Outside);
};

const Plant plants[] = {
    {"a pipe",
     [](const std::string& At, const std::string&) {
         // The pipe stands at the reader's own name, so opening it for reading blocks until a
         // writer appears.
         EXPECT_EQ(::mkfifo(At.c_str(), 0600), 0) << At;
         return std::vector<std::string>{At};
     }},
    {"a link to a pipe",
     [](const std::string& At, const std::string& Outside) {
         // A single pipe in the outside folder serves every reader; the link at the reader's name
         // points at it.
         const std::string pipe = Outside + "pipe";
         // The pipe is made only once, since a second mkfifo on an existing name would fail.
         if (::access(pipe.c_str(), F_OK) != 0) {
             EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
         }
         EXPECT_EQ(::symlink(pipe.c_str(), At.c_str()), 0) << At;
         // The pipe itself is returned, not the link, because a reader following the link opens
         // the pipe.
         return std::vector<std::string>{pipe};
     }},
    {"a folder",
     [](const std::string& At, const std::string&) {
         // A folder has nothing to block on, so it returns no pipes.
         EXPECT_TRUE(QDir().mkpath(QString::fromStdString(At))) << At;
         return std::vector<std::string>{};
     }},
};

// Takes away what was planted (a folder, a pipe, a link) and puts back the
// file that stood there.
void unplant(const std::string& At, const std::optional<std::string>& Before)
{
    // lstat does not follow a link, so a link to the shared pipe is unlinked and the pipe stays
    // for the next reader, while a planted folder is removed with its contents.
    struct stat st;
    if (::lstat(At.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        QDir(QString::fromStdString(At)).removeRecursively();
    else
        ::unlink(At.c_str());
    // Before is set only when a file stood at At; otherwise the name is left empty.
    if (Before)
        writeBytes(At, *Before);
    // The language file is one of the planted names, so its texts are reloaded from the restored
    // file.
    ReloadLanguageFile();
}

struct Reader {
    const char* name;
    std::function<std::string()> file; // the reader's file name
    // Runs the reader; true when it failed as it should.
    std::function<bool(const std::string& File, ProgramFolder& P)> fails;
};

std::string orderFile(const char* Name) { return Stucklistenpfad + Name; }

// The order is read back with exactly one element, which the companion reader checks.
const std::string SoundOrder = "\"Zuta2000\" 1 \"Eiche\" 190 \"A#Eiche\" 100 e\r\nA 0 e\r\nF\r\nF\r\n"
                               "E 1 1 \"1\" 2 7200 5600 0 0 0 0 0 0 0 0 2 2 2 2 7200 5600 1 1 0 \"\" \"Seite\"\r\n";

// Every reader of the program, by the file it reads.
std::vector<Reader> everyReader()
{
    return {
        {"material file", [] { return Materiallistenpfad + "Eiche.vmf"; },
         [](const std::string& F, ProgramFolder&) {
             TMatDat mat;
             int err = 0;
             // Failing is not enough: the error code must also say the file is not a plain file.
             return !ReadMaterialFile(F, mat, &err) && isNotAPlainFileError(err);
         }},
        {"material window's opening", [] { return Materiallistenpfad + "Eiche.vmf"; },
         [](const std::string& F, ProgramFolder&) {
             int fd = -1;
             bool readOnly = false;
             // Even with every question answered yes, the open must report Failed and leave no
             // descriptor open.
             const auto r = OpenMaterialForWindow(F, TMaterialOpenRule::AskWhenNotWritable,
                                                  [](const std::string&, int) { return IDYES; }, fd, readOnly);
             return r == TMaterialOpenResult::Failed && fd < 0;
         }},
        {"material price of the consumption lists", [] { return Materiallistenpfad + "Eiche.vmf"; },
         [](const std::string& F, ProgramFolder&) {
             Currency price;
             return !ReadMaterialPrice(F, price);
         }},
        {"material rotation of the parts list", [] { return Materiallistenpfad + "Eiche.vmf"; },
         [](const std::string&, ProgramFolder&) { return ReadMaterialRotation("Eiche") == -1; }},
        {"material margin and gap", [] { return Materiallistenpfad + "Eiche.vmf"; },
         [](const std::string&, ProgramFolder&) {
             TMarginGap ctrl;
             RecordingUi ui;
             // Besides failing, the call must show exactly one text.
             return !OpenMarginGap("Eiche", Currency(), Currency(), ctrl, &ui) && ui.texts.size() == 1;
         }},
        {"order file", [] { return orderFile("A.S02"); },
         [](const std::string& F, ProgramFolder&) {
             TOrderDoc doc;
             RecordingUi ui;
             // The one text shown is the file's name part, then "\r", then the no-access text.
             return !LoadOrderFile(doc, F, false, &ui)
                 && ui.texts == std::vector<std::string>{fileNamePart(F) + "\r" + NoZugriff};
         }},
        {"order file's companion", [] { return orderFile("A.Z01"); },
         [](const std::string&, ProgramFolder&) {
             // No plain file: the order is read without it, as without one.
             writeBytes(orderFile("A.S01"), SoundOrder);
             TOrderDoc doc;
             RecordingUi ui;
             // Here success means reading: the order opens with its one element even though a
             // planted companion stands beside it.
             const bool read = OpenOrderFiles(doc, orderFile("A.S01"), &ui) && doc.Ord.Elemente.size() == 1;
             // The hold on the order is released before its file is removed.
             doc.ReleaseFile();
             ::unlink(orderFile("A.S01").c_str());
             return read;
         }},
        {"order header of the collective orders", [] { return orderFile("A.S01"); },
         [](const std::string& F, ProgramFolder&) {
             std::string material, nc;
             return !ReadOrderFileHeader(F, material, nc);
         }},
        {"collective order", [] { return orderFile("Alle.S00"); },
         [](const std::string& F, ProgramFolder&) {
             std::vector<TSammelPos> entries;
             return !ReadCollectiveOrderFile(F, entries);
         }},
        {"settings", [] { return KonfigDatei; },
         [](const std::string& F, ProgramFolder&) {
             // The load must report its read failure, and a single read must fall back to the
             // default "-".
             return IniStore::load(F, 1252).readFailed() && ReadIniStr("System", "Stucklistenpfad", "-", F) == "-";
         }},
        {"language texts", [] { return SprachDatei; },
         [](const std::string&, ProgramFolder&) {
             // Texts are loaded with the plant in place; a text missing from the loaded set comes
             // back as "_" plus its key.
             ReloadLanguageFile();
             const bool none = LangText("ERROR", "KeineDatei") == "_KeineDatei";
             // The second reload happens while the plant still stands and leaves the state as
             // before; unplant reloads again from the restored file.
             ReloadLanguageFile();
             return none;
         }},
        {"cutting-plan file of the results", [] { return NCDatenPfad + "A#Eiche.ncr"; },
         [](const std::string& F, ProgramFolder&) {
             TMOrd m;
             return ReadCuttingPlanFile(m, F) == TNcrRead::Missing;
         }},
        {"export's order reader", [] { return orderFile("X.S01"); },
         [](const std::string& F, ProgramFolder&) {
             ExportUnit::TExportRunData data;
             int plans = 0;
             // The return value is ignored: the check is that the file was skipped, and that it is
             // the only skipped one.
             ExportUnit::ReadExportOrderFile(F, data, plans);
             return data.Skipped == std::vector<std::string>{F};
         }},
        {"export's result reader", [] { return NCDatenPfad + "X.ncr"; },
         [](const std::string& F, ProgramFolder&) {
             ExportUnit::TExportRunData data;
             TMOrd m;
             int plans = 0;
             ExportUnit::ReadExportResultFile(F, m, data, plans);
             return data.Skipped == std::vector<std::string>{F};
         }},
        {"import of parts lists", [] { return ImportPfad + "Liste.csv"; },
         [](const std::string& F, ProgramFolder&) {
             TImportRun run;
             return !run.ReadImportFile(F, false, nullptr);
         }},
        {"converter's KXDAT reader", [] { return ImportPfad + "Plan.kxdat"; },
         [](const std::string& F, ProgramFolder&) {
             std::vector<TCsvPart> parts;
             return ReadKxdatFile(F, parts) == KxdatResult::OpenFailed;
         }},
        {"material master import", [] { return ProgPfad + "Stamm.MATDAT"; },
         [](const std::string& F, ProgramFolder&) { return ImportMatDat(F).Status == TMatDatStatus::Unreadable; }},
        {"kernel version", [] { return ProgPfad + TOptiHandle::LibraryName; },
         [](const std::string& F, ProgramFolder&) { return ReadKernelVersionBlock(F).empty(); }},
        {"kernel library", [] { return ProgPfad + TOptiHandle::LibraryName; },
         [](const std::string&, ProgramFolder&) {
             // The kernel is loaded from ProgPfad, where its library name holds the plant; it must
             // be not ready and give a reason.
             TOptiHandle kernel(ProgPfad);
             return !kernel.Ready && !kernel.LoadError.empty();
         }},
        {"settings backup", [] { return PrintKopfDatei; },
         [](const std::string& F, ProgramFolder& P) { return !CopyFileToFolder(F, P.outside); }},
        {"logo picture", [] { return ImagesPfad + "Logo.bmp"; },
         [](const std::string& F, ProgramFolder&) { return ReadPictureFile(F).isNull(); }},
        {"print preview file", [] { return DatenPfad + "Vorschau.prv"; },
         [](const std::string& F, ProgramFolder&) {
             TPrintPreview preview;
             return !preview.LoadFromFile(F);
         }},
        {"window frame picture", [] { return ProgPfad + "Border.bmp"; },
         [](const std::string&, ProgramFolder&) {
             // Read from the working folder.
             const QString was = QDir::currentPath();
             // The frame picture is looked up relative to the working folder, which is switched to
             // ProgPfad and switched back before returning.
             QDir::setCurrent(QString::fromStdString(ProgPfad));
             // Falling back to the built-in frame counts as refusing the planted file.
             const bool builtIn = TVNForm1().FramePicture() == TVNForm1::BuiltInFrame();
             QDir::setCurrent(was);
             return builtIn;
         }},
        {"manual page", [] { return ProgPfad + "Help/Deutsch/Seite.html"; },
         [](const std::string& F, ProgramFolder&) { return !ShowManual(nullptr, F); }},
        {"manufacturer's text of the information window", [] { return SprachenPfad + "Hersteller.rtf"; },
         [](const std::string&, ProgramFolder&) {
             TFormHilfe info;
             // The information window's text field stays empty when the manufacturer's text cannot
             // be read.
             return TInfoWindowProbe::Adresse(&info)->toPlainText().isEmpty();
         }},
        {"designation list of the material window", [] { return BezeichnungDatei; },
         [](const std::string&, ProgramFolder&) {
             TFormMat w;
             w.LoadDesignations();
             return TMatWindowProbe::TabSheet3(&w)->FillerPanel()->Designations()->count() == 0;
         }},
        {"designation list of the parts list", [] { return BezeichnungDatei; },
         [](const std::string&, ProgramFolder&) {
             TFormAuftr w(nullptr);
             w.LoadDesignationList();
             return TOrderWindowProbe::Bezeichnung(&w)->count() == 0;
         }},
        {"coating list", [] { return BelagDatei; },
         [](const std::string&, ProgramFolder&) {
             TFormAuftr w(nullptr);
             // The list is emptied first, so an empty list afterwards shows that nothing was
             // loaded.
             w.Doc().Ord.Belage.clear();
             w.LoadCoatingList();
             return w.Doc().Ord.Belage.empty();
         }},
        {"mail addresses of the main window", [] { return MailDatei; },
         [](const std::string&, ProgramFolder& P) {
             // The global is emptied so that the main window's constructor is its only possible
             // source of addresses.
             MailAdressen.clear();
             // The window is built and destroyed within this reader; only its effect on
             // MailAdressen is checked.
             const auto main = std::make_unique<TFormMain>(P.prog);
             return MailAdressen.empty();
         }},
        {"table layout copied for a new layout", [] { return DesktopPfad; },
         [](const std::string&, ProgramFolder&) {
             // Nothing is read: the new layout starts empty.
             const std::string was = DesktopPfad, settings = readBytes(KonfigDatei);
             // Preparing a save under a new name must succeed and leave the new layout file empty
             // rather than copying the plant.
             const bool copied = PrepareLayoutSave("Neu") && readBytes(DatenPfad + "Neu.desk").empty();
             ::unlink((DatenPfad + "Neu.desk").c_str());
             // The layout path and the settings file are restored, in case the preparation changed
             // them, so the next reader sees the folder unchanged.
             DesktopPfad = was;
             writeBytes(KonfigDatei, settings);
             return copied;
         }},
    };
}

} // namespace

// A pipe, a link to a pipe or a folder at the name of any file the program
// reads: a plain open of a pipe would wait for a writer and hold the
// program for good, a folder would read as an empty file.
TEST(Readers, EveryReaderRefusesAPipeALinkToOneAndAFolder)
{
    // One program folder serves all plants and readers; each pass restores what it changed.
    ProgramFolder p;
    for (const Plant& plant : plants) {
        // The list is built again for each plant, and each file name is taken only when file() is
        // called, after the paths are set.
        for (const Reader& r : everyReader()) {
            SCOPED_TRACE(std::string(r.name) + " with " + plant.what);
            const std::string file = r.file();
            std::optional<std::string> before;
            // An existing file's bytes are kept, so unplant can put it back.
            if (fileExists(file))
                before = readBytes(file);
            ::unlink(file.c_str());
            const std::vector<std::string> pipes = plant.put(file, p.outside);
            bool failed = false;
            // returnsAtOnce receives the pipes a blocked open would wait on, and the reader's
            // verdict is checked separately below.
            EXPECT_TRUE(returnsAtOnce([&] { failed = r.fails(file, p); }, pipes));
            EXPECT_TRUE(failed);
            unplant(file, before);
        }
    }
    // The texts answered during the loop are dropped; this test does not check them.
    p.messages.clear();
}

// A file far beyond any real size at a material's, an order's or the
// settings' name (sparse: it takes no room) is refused before anything of
// it is read, and named.
TEST(Readers, FilesBeyondAnyRealSizeAreRefusedAndNamed)
{
    ProgramFolder p;
    // ftruncate gives a file of Size bytes that takes no disk room; an ASSERT inside returns only
    // from this lambda.
    auto sparse = [](const std::string& Path, long long Size) {
        const int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, Size), 0);
        ::close(fd);
    };
    // 2 << 30 is 2147483648 bytes, far above the 64 MB the order message states below.
    const long long huge = 2LL << 30;

    // The material: its reader, and the windows that open it.
    const std::string material = Materiallistenpfad + "Riesig.vmf";
    sparse(material, huge);
    TMatDat mat;
    int err = 0;
    EXPECT_FALSE(ReadMaterialFile(material, mat, &err));
    // The refusal is reported as EFBIG, the file-too-large error, not as a read error.
    EXPECT_EQ(err, EFBIG);
    // Both ask rules must refuse the file, each with one message and no descriptor left open.
    for (const TMaterialOpenRule rule : {TMaterialOpenRule::AskWhenWriteProtected, TMaterialOpenRule::AskWhenNotWritable}) {
        std::vector<std::string> said;
        int fd = -1;
        bool readOnly = false;
        EXPECT_EQ(OpenMaterialForWindow(material, rule,
                                        [&](const std::string& Text, int) {
                                            said.push_back(Text);
                                            return IDYES;
                                        },
                                        fd, readOnly),
                  TMaterialOpenResult::Failed);
        EXPECT_EQ(said, std::vector<std::string>{FileTooLargeMessage(material)});
        EXPECT_EQ(fd, -1);
    }

    // The order: the file opened and each companion.
    for (const char* big : {"Riesig.S01", "Riesig.Z01"}) {
        SCOPED_TRACE(big);
        // The sound order is rewritten each pass, because the first pass turned it into the huge
        // file.
        writeBytes(orderFile("Riesig.S01"), SoundOrder);
        sparse(orderFile(big), huge);
        TOrderDoc doc;
        RecordingUi ui;
        EXPECT_FALSE(OpenOrderFiles(doc, orderFile("Riesig.S01"), &ui));
        // The message names the bare file name, not its full path.
        EXPECT_EQ(ui.texts, std::vector<std::string>{FileTooLargeMessage(big)});
        // Nothing of a refused file is read into the order.
        EXPECT_TRUE(doc.Ord.Elemente.empty());
        doc.ReleaseFile();
    }
    const std::string text = FileTooLargeMessage("Riesig.S01");
    // The German text names the file and the 64 MB bound.
    EXPECT_NE(text.find("Riesig.S01 ist gr\xC3\xB6\xC3\x9F" "er als 64 MB"), std::string::npos) << text;

    // The settings: an INI file holds every line in memory, so its bound is
    // lower; within it a file is read.
    sparse(KonfigDatei, 5LL << 20);
    EXPECT_TRUE(IniStore::load(KonfigDatei, 1252).readFailed());
    EXPECT_EQ(ReadIniStr("System", "Masseinheit", "leer", KonfigDatei), "leer");
    // Writing is refused too, so the oversized file is left as it was.
    EXPECT_FALSE(WriteIniStr("System", "Masseinheit", "1", KonfigDatei));
    // The program starts on its defaults and names the file once it shows.
    p.messages.clear();
    {
        // Two timer ticks bring the main window up; the scope then destroys it.
        const auto main = std::make_unique<TFormMain>(p.prog);
        main->Arguments = QStringList{QStringLiteral("velto_plan")};
        main->Timer2Timer(); // the start picture
        main->Timer2Timer(); // the window
    }
    // Exactly one message is shown, naming the settings file and the INI bound.
    EXPECT_EQ(p.messages, std::vector<std::string>{FileTooLargeMessage(KonfigDatei, IniStore::MaxFileBytes)});
    EXPECT_NE(p.messages.front().find("4 MB"), std::string::npos);
    // The header plus 3 << 20 newlines is about 3 MiB, under the 4 MB bound, so the value is read.
    writeBytes(KonfigDatei, "[System]\r\nMasseinheit=1\r\n" + std::string(3 << 20, '\n'));
    EXPECT_EQ(ReadIniStr("System", "Masseinheit", "leer", KonfigDatei), "1");

    // The bound itself: a file of maxBytes is read, one byte more is not.
    const std::string ten = p.outside + "zehn";
    writeBytes(ten, "0123456789");
    std::string bytes;
    // A bound of 10 accepts the 10-byte file; a bound of 9 refuses it with EFBIG and leaves the
    // output empty.
    EXPECT_TRUE(readFileBytes(ten, bytes, &err, 10));
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_FALSE(readFileBytes(ten, bytes, &err, 9));
    EXPECT_EQ(err, EFBIG);
    EXPECT_TRUE(bytes.empty());
}
