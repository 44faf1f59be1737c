// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the pictures of the guide: the main window as it opens and on each of its pages, with
// the drawer open on a new item, and the projects window. Run by scripts/help-screenshots under
// a virtual X server with an empty HOME, at twice the pixel density so that the pictures stay
// sharp on a 200 % screen; writes PAGE.png into the folder it is given, in the language of
// LANG.
#include "DarkPalette.h"
#include "app/MainWindow.h"
#include "app/Translations.h"
#include "projects/ProjectsWindow.h"
#include "protocols/ProtocolController.h"
#include "protocols/ProtocolLibrary.h"
#include "protocols/ProtocolText.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

namespace {

// Lets the window lay itself out and paint before the picture is taken.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

using testsupport::darkPalette;

bool showProtocolRun(MainWindow &window)
{
    ProtocolController *page = window.protocolController();
    if (!page)
        return false;
    ProtocolLibrary &library = page->library();
    const auto parsed = ProtocolText::parseFile(QStringLiteral("Miniprep\n"
                                                               "Resuspend the pellet\n"
                                                               "- P1 buffer 250 µl\n"
                                                               "Lyse 5 min, invert 6 times\n"
                                                               "- P2 buffer 250 µl\n"
                                                               "Neutralise\n"
                                                               "- N3 buffer 350 µl\n"
                                                               "Spin 10 min at 13000 g\n"
                                                               "Wash 1 min\n")
                                                    .toUtf8());
    if (!parsed.ok())
        return false;
    const ProtocolLibrary::Saved saved = library.add(parsed.protocol);
    const int id = library.startRun(saved.key, QStringLiteral("clones 3–6"), 4);
    if (id == 0 || !library.tick(id))
        return false;
    page->selectRow(library.rowOfKey(saved.key));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvantimble"));
    QApplication::setApplicationName(QStringLiteral("Corvantimble"));
    // In the desktop's language, as the program shows itself: LANG=de_DE.UTF-8 takes the
    // German guide's pictures.
    const Translations translations;
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--dark")) {
        // The README's picture of the window under a dark theme, the reminder editor open.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
        MainWindow window;
        window.resize(960, 620);
        window.show();
        window.findChild<QTabWidget *>(QStringLiteral("tabView"))->setCurrentIndex(2);
        if (QAction *newItem = window.findChild<QAction *>(QStringLiteral("actionNewItem")))
            newItem->trigger();
        settle();
        return window.grab().save(args.at(2)) ? 0 : 2;
    }
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: help-screenshots FOLDER | --dark FILE\n";
        return 1;
    }
    const QString folder = args.at(1);
    const char *pages[] = {"experiments", "todos", "reminders", "protocols", "labjournal"};
    for (int index = 0; index < 5; ++index) {
        MainWindow window;
        window.resize(960, 620);
        window.show();
        window.findChild<QTabWidget *>(QStringLiteral("tabView"))->setCurrentIndex(index);
        if (index == 0) {
            // The guide's first page shows the window as it opens.
            settle();
            if (!window.grab().save(folder + "/overview.png"))
                return 2;
        }
        if (index == 3) {
            // The Protocols page with a run under way: a checklist step ticked off, a timed
            // step running, amounts scaled for four samples.
            if (!showProtocolRun(window))
                return 2;
        } else if (QAction *newItem =
                       window.findChild<QAction *>(QStringLiteral("actionNewItem"))) {
            newItem->trigger();
        }
        settle();
        const QString file = folder + QLatin1Char('/') + QLatin1String(pages[index]) + ".png";
        if (!window.grab().save(file)) {
            QTextStream(stderr) << "help-screenshots: cannot write " << file << '\n';
            return 2;
        }
        if (index == 0 && window.projectsWindow()) {
            window.projectsWindow()->show();
            settle();
            if (!window.projectsWindow()->grab().save(folder + "/projects.png"))
                return 2;
        }
    }
    return 0;
}
