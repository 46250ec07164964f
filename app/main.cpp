#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString prog = QCoreApplication::applicationDirPath();
    std::printf("velto_plan\nprogram folder: %s\n", qPrintable(QDir::toNativeSeparators(prog)));
    return 0;
}
