#include "tools/Inspect.h"

#include <QTextStream>

int inspectStore(const QStringList &)
{
    QTextStream(stderr) << "corvantimble-inspect: store is not available in this build\n";
    return 2;
}
