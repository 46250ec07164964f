// A save writes only over a plain file: a link at the file's name that
// leads to a device, a pipe or a folder is refused with the file's name,
// and nothing changes, neither the link nor what it leads to.
#include "FilesSupport.h"

#include "app/MatForm.h"
#include "common/Defaults.h"
#include "common/FileMessages.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQBox.h"
#include "materials/MaterialFile.h"
#include "order/files/OrderFiles.h"
#include "platform/IniStore.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace velto;
using namespace velto::test;

namespace {

// The identity and kind of what stands at a name (links not followed).
std::tuple<dev_t, ino_t, mode_t, dev_t> nodeOf(const std::string& Path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(Path.c_str(), &st), 0) << Path;
    return {st.st_dev, st.st_ino, st.st_mode, st.st_rdev};
}

// An order of two materials, so that the second file (.S02) is written.
void fillOrder(TOrderDoc& Doc, const std::string& Text)
{
    for (const char* name : {"Eiche", "Buche"})
        addMaterialRow(Doc, name, std::string("A#") + name, Text);
}

} // namespace

TEST(Saves, SaveOnlyOverAPlainFileNeverThroughALinkToADevicePipeOrFolder)
{
    TempFolder t;
    const std::string work = t.file("work/"), nodes = t.file("nodes/");
    QDir().mkpath(QString::fromStdString(work));
    QDir().mkpath(QString::fromStdString(nodes));
    // A device node of the test's own where the system allows it (as root);
    // otherwise the null device, which the save must refuse before it opens
    // anything for writing: it is looked at, never written.
    std::string device = nodes + "geraet";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        device = "/dev/null";
    ASSERT_EQ(::mkfifo((nodes + "pipe").c_str(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(nodes + "ordner")));
    writeBytes(nodes + "ordner/drin.txt", "bleibt\r\n");

    Materiallistenpfad = work;
    Stucklistenpfad = work;
    std::vector<std::string> said;
    TZEQBox::SetResponder([&](TZEQMBox& Box) {
        said.push_back(Box.Text());
        return IDOK;
    });

    const struct {
        const char* what;
        std::string target;
    } targets[] = {{"a device", device}, {"a pipe", nodes + "pipe"}, {"a folder", nodes + "ordner"}};

    struct Save {
        const char* what;
        const char* name; // the file whose name holds the link
        // Saves; the messages it showed come back in Said.
        std::function<bool(const std::string& Path, std::vector<std::string>& Said)> save;
        std::function<std::string(const std::string& Path)> message; // what the save says; empty: nothing
    };
    const Save saves[] = {
        {"the safe writer", "Liste.txt",
         [](const std::string& Path, std::vector<std::string>&) {
             int err = 0;
             return writeFileAtomic(Path, "neu\r\n", &err) || !isNotAPlainFileError(err);
         },
         nullptr},
        {"the material file", "Dev.vmf",
         [](const std::string& Path, std::vector<std::string>&) {
             TMatDat mat;
             int err = 0;
             return WriteMaterialFile(Path, mat, &err) || !isNotAPlainFileError(err);
         },
         nullptr},
        {"the material window", "Dev.vmf",
         [](const std::string& Path, std::vector<std::string>&) {
             TFormMat w;
             w.NewMaterial();
             int handle = -1;
             return w.WriteMaterialFile(Path, handle);
         },
         [](const std::string& Path) { return NotAPlainFileMessage(Path); }},
        {"the order", "A.S02",
         [](const std::string& Path, std::vector<std::string>& Said) {
             TOrderDoc doc;
             fillOrder(doc, "neu");
             RecordingUi ui;
             const bool saved = SaveOrderFile(doc, folderPart(Path) + "A.S01", &ui);
             doc.ReleaseFile();
             Said = ui.texts;
             return saved;
         },
         [](const std::string&) { return NotAPlainFileMessage("A.S02"); }},
        {"the settings", "Konfig.txt",
         [](const std::string& Path, std::vector<std::string>&) { return WriteIniStr("System", "Masseinheit", "1", Path); },
         nullptr},
        // The settings' writers tell why: no plain file stands there (not a
        // failed read or an input/output error).
        {"the settings, many values at once", "Konfig.txt",
         [](const std::string& Path, std::vector<std::string>&) {
             TIniBatch batch;
             batch.Int("System", "Masseinheit", 1);
             int err = 0;
             return batch.Write(Path, &err) || !isNotAPlainFileError(err);
         },
         nullptr},
        {"a settings file loaded and saved", "velto_plan.ini",
         [](const std::string& Path, std::vector<std::string>&) {
             IniStore store = IniStore::load(Path, 1252);
             store.setValue("SPRACHE", "AktSprachFile", "English");
             int err = 0;
             return store.save(&err) || !isNotAPlainFileError(err);
         },
         nullptr},
    };

    for (const Save& s : saves) {
        for (const auto& target : targets) {
            SCOPED_TRACE(std::string(s.what) + " through a link to " + target.what);
            // The order's first file as an earlier save left it.
            writeBytes(work + "A.S01", "alt\r\n");
            const std::string path = work + s.name;
            ASSERT_EQ(::symlink(target.target.c_str(), path.c_str()), 0);
            const auto workBefore = snapshot(work);
            const auto nodesBefore = snapshot(nodes);
            const auto node = nodeOf(target.target);
            said.clear();
            std::vector<std::string> told;
            bool saved = true;
            EXPECT_TRUE(returnsAtOnce([&] { saved = s.save(path, told); }, {nodes + "pipe"}));
            EXPECT_FALSE(saved);
            told.insert(told.end(), said.begin(), said.end());
            if (s.message) {
                EXPECT_EQ(told, std::vector<std::string>{s.message(path)});
            }
            // Nothing changed: the link, the order's first file, what the
            // link leads to, and no temporary file is left beside either.
            EXPECT_EQ(snapshot(work), workBefore);
            EXPECT_EQ(snapshot(nodes), nodesBefore);
            EXPECT_EQ(nodeOf(target.target), node);
            ::unlink(path.c_str());
        }
    }
    // Nothing of a save was ever put beside the null device.
    for (const QString& f : QDir(QStringLiteral("/dev")).entryList(QDir::Files | QDir::System | QDir::Hidden))
        EXPECT_FALSE(f.startsWith(QStringLiteral(".null.")) || f.startsWith(QStringLiteral(".geraet."))) << f.toStdString();
    TZEQBox::SetResponder(nullptr);
}
