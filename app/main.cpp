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
#include <QTimer>

int main(int argc, char *argv[])
{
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

    // One program per data folder: a later start comes here instead.
    SingleInstance instance(StoreFile::dataFolder());
    if (const std::optional<int> done = becomeSingleInstance(instance))
        return *done;

    MainWindow window;
    window.lifecycle()->installSignalHandlers();
    ScriptingHost scripting(&window, &instance);
    installItemTableMenus(&window);
    AlarmStatus alarmStatus(&window);
    ShowSeconds showSeconds(&window);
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
    return app.exec();
}
