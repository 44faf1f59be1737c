// SPDX-License-Identifier: GPL-3.0-or-later
// The program's window, typing into its journal as a user would: "type TEXT" types TEXT at
// the end of the journal, says "typed" on stdout and goes on running until it is ended;
// "show" prints the journal's text as restored and ends.
#include "app/ApplicationLifecycle.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 1;
    MainWindow window;
    window.lifecycle()->installSignalHandlers();
    window.show();
    auto *journal = window.findChild<QTextEdit *>(QStringLiteral("labjournalTextView"));
    if (!journal)
        return 3;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    if (mode == QLatin1String("show")) {
        std::fputs(journal->toPlainText().toUtf8().constData(), stdout);
        return 0;
    }
    const QString text = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTimer::singleShot(0, journal, [journal, text] {
        journal->setFocus();
        journal->moveCursor(QTextCursor::End);
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(journal, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(journal, &release);
        }
        std::fputs("typed\n", stdout);
        std::fflush(stdout);
    });
    return app.exec();
}
