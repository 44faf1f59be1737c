#include "app/ApplicationLifecycle.h"
#include "app/MainWindow.h"
#include "app/Translations.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The settings (the maker's web site host) live in ~/.config/Corvantimble/Corvantimble.conf.
    QApplication::setOrganizationName(QStringLiteral("Corvantimble"));
    QApplication::setApplicationName(QStringLiteral("Corvantimble"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANTIMBLE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("corvantimble"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/corvantimble.svg")));
    // The program's texts and Qt's standard dialogs in the desktop's language.
    const Translations translations;

    MainWindow window;
    window.lifecycle()->installSignalHandlers();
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
