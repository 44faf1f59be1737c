// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AlarmStatus.h"
#include "app/ApplicationLifecycle.h"
#include "app/ItemTableMenus.h"
#include "app/MainWindow.h"
#include "app/ShowSeconds.h"
#include "app/SingleInstance.h"
#include "app/SingleInstanceStartup.h"
#include "app/Translations.h"
#include "common/StoreFile.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#ifdef CORVANTIMBLE_STARTUP_PROBE
#include "bench/StartupProbe.h"
#endif

int main(int argc, char *argv[])
{
    // Before Qt reads HOME for the settings: with HOME unset the data would go to "/".
    const bool haveHome = StoreFile::settleHomeFolder();

    // Commands, --help and bad arguments end here, before any window (and without a display).
    bool background = false;
    if (const std::optional<int> done = handleCommandLine(argc, argv, &background))
        return *done;

    QApplication app(argc, argv);
    // The settings (the maker's web site host) live in ~/.config/Corvantimble/Corvantimble.conf.
    QApplication::setOrganizationName(QStringLiteral("Corvantimble"));
    QApplication::setApplicationName(QStringLiteral("Corvantimble"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANTIMBLE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("corvantimble"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/corvantimble.svg")));
    // The program's texts and Qt's standard dialogs in the desktop's language.
    const Translations translations;

    if (!haveHome) {
        const QString why = QStringLiteral(
            "Corvantimble cannot start: your home folder is unknown (HOME is not set and the "
            "user database has no home folder for you), so there is nowhere to keep your data.");
        qCritical().noquote() << why;
        QMessageBox::critical(nullptr, QStringLiteral("Corvantimble"), why);
        return 1;
    }

    // One program per data folder: a later start comes here instead.
    SingleInstance instance(StoreFile::dataFolder());
    if (const std::optional<int> done = becomeSingleInstance(instance))
        return *done;

    // The journal is read while the window comes up.
    MainWindow window(MainWindow::JournalRestore::InBackground);
    window.lifecycle()->installSignalHandlers();
    ScriptingHost scripting(&window, &instance);
    installItemTableMenus(&window);
    AlarmStatus alarmStatus(&window);
    ShowSeconds showSeconds(&window);
#ifdef CORVANTIMBLE_STARTUP_PROBE
    startupprobe::install(&window);
#endif
    if (background)
        window.showMinimized();
    else
        window.show();

    // For the documentation: scripts/screenshot asks for a picture of the window and ends the
    // program normally afterwards.
    const QString screenshot = qEnvironmentVariable("CORVANTIMBLE_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(2000, &window, [&window, screenshot] {
            window.grab().save(screenshot);
            window.lifecycle()->requestQuit();
        });
    }
    const int status = app.exec();
    // A save that failed at the end (also at logout or SIGTERM) ends the process in failure.
    return status ? status : window.lifecycle()->exitCode();
}
