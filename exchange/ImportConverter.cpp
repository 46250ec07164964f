// The driver's converter program: found in the Daten or the program folder,
// started on every input file with the file as its one argument, and
// trusted only where it left a new output file.
#include "exchange/ImportRun.h"
#include "exchange/ImportRunShared.h"

#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Version.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

namespace velto {

namespace {

struct FileStamp {
    bool exists = false;
    ino_t ino = 0;
    struct timespec mtime {};
    off_t size = 0;
};

FileStamp stampOf(const std::string& Path)
{
    FileStamp s;
    struct stat st {};
    if (::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.exists = true;
        s.ino = st.st_ino;
        s.mtime = st.st_mtim;
        s.size = st.st_size;
    }
    return s;
}

bool sameStamp(const FileStamp& a, const FileStamp& b)
{
    return a.exists == b.exists && a.ino == b.ino && a.mtime.tv_sec == b.mtime.tv_sec
        && a.mtime.tv_nsec == b.mtime.tv_nsec && a.size == b.size;
}

bool isExecutableFile(const std::string& Path)
{
    const QFileInfo fi(QString::fromStdString(Path));
    return fi.isFile() && fi.isExecutable();
}

} // namespace

std::string TImportRun::FindConverter(const std::string& KonvEXE)
{
    const std::string name = TrimText(KonvEXE);
    if (!isPlainFileName(name))
        return std::string();
    std::vector<std::string> names{name};
    if (name.size() > 4 && lowerAscii(name.substr(name.size() - 4)) == ".exe")
        names.push_back(name.substr(0, name.size() - 4));
    for (const std::string& folder : {DatenPfad, ProgPfad}) {
        if (folder.empty())
            continue;
        for (const std::string& n : names) {
            const std::string p = findFileNoCase(folder, n);
            if (!p.empty() && isExecutableFile(p))
                return p;
        }
    }
    return std::string();
}

bool TImportRun::RunConverter(std::vector<std::string>& Files, TImportUi* Ui)
{
    if (TrimText(driver_.KonvEXE).empty())
        return true;
    const std::string program = FindConverter(driver_.KonvEXE);
    if (program.empty()) {
        // Reading the unconverted files as if they were the converter's
        // output would import garbage.
        ShowMessage(Ui, "Couldn't execute the application " + TrimText(driver_.KonvEXE), "Error", 48);
        Files.clear();
        return false;
    }
    std::string ext = driver_.KonvStklistext;
    if (ext.find('/') != std::string::npos || ext.find('\\') != std::string::npos)
        ext = ".csv";

    std::vector<std::string> converted;
    for (const std::string& file : Files) {
        const std::string out = changeFileExt(file, ext);
        if (FileRegistry::canonical(out) == FileRegistry::canonical(file)) {
            // The converter would replace its own input.
            ShowMessage(Ui, ImportTextNoConversion() + " " + fileNamePart(file), ProgName, MbIconInformation);
            continue;
        }
        const FileStamp before = stampOf(out);
        QProcess p;
        p.setProgram(QString::fromStdString(program));
        p.setArguments({QString::fromStdString(file)});
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start();
        if (!p.waitForStarted(-1)) {
            ShowMessage(Ui, "Couldn't execute the application", "Error", 48);
            continue;
        }
        if (p.state() != QProcess::NotRunning) {
            // Wait without a time limit; the window repaints meanwhile but
            // takes no input.
            QEventLoop loop;
            QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
            QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
            if (p.state() != QProcess::NotRunning)
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            p.waitForFinished(-1);
        }
        // The converter's exit code says nothing; a new output file does. An
        // old file of that name is not imported as if it were new.
        const FileStamp after = stampOf(out);
        if (!after.exists || (before.exists && sameStamp(before, after))) {
            ShowMessage(Ui, ImportTextNoConversion() + " " + fileNamePart(file), ProgName, MbIconInformation);
            continue;
        }
        converted.push_back(out);
    }
    Files = converted;
    return true;
}

} // namespace velto
