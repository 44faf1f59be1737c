#include "tools/Inspect.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {
int usage()
{
    QTextStream err(stderr);
    err << "usage: corvantimble-inspect store [--json] FILE\n"
           "       corvantimble-inspect journal PATH\n"
           "       corvantimble-inspect journal-copy SRC DST\n";
    return 1;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("store"))
        return inspectStore(args);
    if (command == QLatin1String("journal"))
        return inspectJournal(args);
    if (command == QLatin1String("journal-copy"))
        return inspectJournalCopy(args);
    return usage();
}
