#include "tools/kxdat2csv/KonvKXDAT.h"

#include "tools/kxdat2csv/Konv2CSV.h"

#include <QFile>
#include <QFont>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <system_error>

namespace velto {

namespace {

TForm1::MessageHook& messageHook()
{
    static TForm1::MessageHook hook;
    return hook;
}

QString pathText(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The CSV's lengths carry the system's decimal separator. The file is 8-bit
// text, so a separator that is not a single Latin-1 character falls back to
// a point.
std::string systemDecimalSeparator()
{
    const QString sep = QLocale::system().decimalPoint();
    if (sep.size() == 1 && sep.at(0).unicode() < 0x80)
        return sep.toStdString();
    if (sep.size() == 1 && sep.at(0).unicode() <= 0xFF)
        return std::string(1, static_cast<char>(sep.at(0).unicode()));
    return ".";
}

} // namespace

TForm1::TForm1(std::string inputPath, QWidget* parent)
    : QWidget(parent), InputPath(std::move(inputPath))
{
    setWindowTitle(QStringLiteral("KXDAT => CSV Convertion V1.0.0.0"));
    move(422, 387);
    resize(358, 180);

    Label1 = new QLabel(QStringLiteral("Convertion of the KXDAT file"), this);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(19);
    f.setBold(true);
    Label1->setFont(f);
    Label1->setGeometry(16, 16, 330, 28);

    Label2 = new QLabel(this);
    Label2->setGeometry(16, 72, 330, 20);
    Label3 = new QLabel(this);
    Label3->setGeometry(16, 104, 330, 20);
}

void TForm1::SetMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}

void TForm1::ShowError(const QString& text, const std::string& path)
{
    const QString caption = QStringLiteral("ERROR");
    const QString message = text + QLatin1Char(' ') + QLatin1Char('"') + pathText(path) + QLatin1Char('"');
    if (messageHook())
        messageHook()(caption, message);
    else
        QMessageBox::critical(this, caption, message, QMessageBox::Ok);
}

void TForm1::FormActivate()
{
    // Activation recurs (e.g. when a message box closes); convert only once.
    if (Activated)
        return;
    Activated = true;

    if (!InputPath.empty()) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const std::string outputPath = CsvPathFor(InputPath);
        Label2->setText(pathText(InputPath));
        Label3->setText(pathText(outputPath));

        if (fs::equivalent(InputPath, outputPath, ec) && !ec) {
            // An input already named .csv: deleting the "old output" would
            // delete the input itself.
            ShowError(QStringLiteral("Import error in"), InputPath);
        } else {
            // A stale CSV must not be mistaken for this run's result. A
            // folder, a pipe or a device at its name (or where a link there
            // leads) is no CSV, and a CSV without a write permission bit was
            // protected by its owner: either stays as it is, and the
            // conversion, which never writes over it, says that the CSV
            // cannot be created.
            const auto st = fs::symlink_status(outputPath, ec);
            if (!ec && fs::exists(st) && CsvPathIsWritable(outputPath))
                fs::remove(outputPath, ec);

            fs::path folder = fs::path(outputPath).parent_path();
            if (folder.empty())
                folder = ".";
            // Whatever stands at the input's name is converted, so that a
            // pipe or a folder there is told as a file that cannot be
            // opened; only a missing input is passed over without a word.
            if (fs::exists(InputPath, ec) && fs::is_directory(folder, ec)) {
                switch (ConvertKxdatFile(InputPath, outputPath, systemDecimalSeparator())) {
                case KxdatResult::Converted:
                case KxdatResult::NoParts:
                    break;
                case KxdatResult::OpenFailed:
                case KxdatResult::ReadFailed:
                    ShowError(QStringLiteral("Import error in"), InputPath);
                    break;
                case KxdatResult::NoRecords:
                    ShowError(QStringLiteral("No records in"), InputPath);
                    break;
                case KxdatResult::WriteFailed:
                    ShowError(QStringLiteral("Not able to create"), outputPath);
                    break;
                }
            }
        }
    }
    QTimer::singleShot(1000, this, &QWidget::close);
}

} // namespace velto
