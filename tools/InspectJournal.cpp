#include "tools/Inspect.h"

#include <QTextStream>

int inspectJournal(const QStringList &)
{
    QTextStream(stderr) << "corvantimble-inspect: journal is not available in this build\n";
    return 2;
}

int inspectJournalCopy(const QStringList &)
{
    QTextStream(stderr) << "corvantimble-inspect: journal-copy is not available in this build\n";
    return 2;
}
