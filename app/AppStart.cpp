#include "app/AppStart.h"

#include "common/AppState.h"
#include "app/MainForm.h"
#include "app/SingleInstance.h"
#include "common/Version.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>

namespace velto {

bool GuardSingleInstance(const std::string& LockPath, const std::function<void(const std::string&)>& Show)
{
    if (InstanceMutex.Acquire(LockPath))
        return true;
    // The version table has not been read yet: ProgName is still the
    // initial name.
    if (Show)
        Show(AlreadyRunningText(ProgName));
    return false;
}

int RunProgram(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velto_plan"));
    const bool first = GuardSingleInstance(InstanceLockPath(), [](const std::string& text) {
        QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(text), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
    if (!first)
        return 1;

    auto* main = new TFormMain();
    main->show();
    const int code = QApplication::exec();

    // A restart: this instance lets go of the lock first, so that the new
    // one is not turned away.
    if (RestartAfterExit) {
        InstanceMutex.Release();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    }
    InstanceMutex.Release();
    return code;
}

} // namespace velto
