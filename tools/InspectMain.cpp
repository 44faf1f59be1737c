// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Inspect.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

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
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    // Takes the subcommand off the list, so a handler counts its own operands only: "journal-copy
    // A B" reaches inspectJournalCopy() as two arguments.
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
