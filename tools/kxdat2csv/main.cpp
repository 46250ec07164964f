#include "tools/kxdat2csv/KonvKXDAT.h"

#include <QApplication>
#include <QTimer>

#include <string>

int main(int argc, char** argv)
{
    // The path is kept as the bytes it was given, and taken before Qt
    // removes the options it knows from the command line. Further
    // parameters are ignored.
    const std::string inputPath = argc > 1 ? std::string(argv[1]) : std::string();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KXDATKonv"));

    velto::TForm1 form(inputPath);
    form.show();
    QTimer::singleShot(0, &form, &velto::TForm1::FormActivate);
    app.exec();
    // Success is seen by the CSV file, never by the exit code.
    return 0;
}
