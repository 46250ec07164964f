// Until the main window exists the program only reports what it found: its
// name and version and the folders it would work in.
#include "common/Paths.h"
#include "common/Version.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    velto::InitPaths(QCoreApplication::applicationDirPath().toStdString());
    velto::ReadVersionInfo();

    std::printf("%s %s\n", velto::ProgName.c_str(), velto::ProgVersion.c_str());
    const struct {
        const char* name;
        const std::string& value;
    } folders[] = {
        {"ProgPfad", velto::ProgPfad},
        {"DatenPfad", velto::DatenPfad},
        {"IniDatei", velto::IniDatei},
        {"KonfigDatei", velto::KonfigDatei},
        {"SprachDatei", velto::SprachDatei},
        {"Stucklistenpfad", velto::Stucklistenpfad},
        {"Materiallistenpfad", velto::Materiallistenpfad},
        {"NCDatenPfad", velto::NCDatenPfad},
        {"ImportPfad", velto::ImportPfad},
        {"Datenexportpfad", velto::Datenexportpfad},
        {"Modulpfad", velto::Modulpfad},
    };
    for (const auto& f : folders)
        std::printf("%-20s %s\n", f.name, f.value.c_str());
    return 0;
}
