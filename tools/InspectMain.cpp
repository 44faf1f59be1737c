// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Inspect.h"

#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// Shared by usage() and help(), so a new subcommand needs its line here as well as a branch in
// main().
const char kUsage[] = "usage: corvantimble-inspect store [--json] FILE\n"
                      "       corvantimble-inspect journal PATH\n"
                      "       corvantimble-inspect journal-copy SRC DST\n"
                      "       corvantimble-inspect --help\n";

// Goes to stderr with status 1, while help() prints the same text to stdout with status 0, since
// asking for help is no error.
int usage()
{
    QTextStream(stderr) << kUsage;
    return 1;
}

int help()
{
    QTextStream(stdout) << kUsage
                        << "\nPrints a store file of the data folder (as text or JSON) or the lab "
                           "journal,\nor copies the journal as the program saves it. See "
                           "corvantimble-inspect(1).\n";
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // Reading a journal may draw (a placeholder for a picture that cannot be shown), which
    // needs the fonts of a GUI application; the tool opens no window, so it never needs a
    // display either.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tool reports on stderr itself: Qt's own notes about the session (a missing
    // XDG_RUNTIME_DIR and the like) would only clutter that one line.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            QTextStream(stderr) << "corvantimble-inspect: " << msg << '\n';
    });
    // The store commands need no more than the core: a store of a million records is read in
    // the least memory it can be.
    const bool store = argc > 1 && std::strcmp(argv[1], "store") == 0;
    std::unique_ptr<QCoreApplication> app;
    if (store)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QGuiApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h"))
        return help();
    if (command == QLatin1String("store"))
        return inspectStore(args);
    if (command == QLatin1String("journal"))
        return inspectJournal(args);
    if (command == QLatin1String("journal-copy"))
        return inspectJournalCopy(args);
    return usage();
}
