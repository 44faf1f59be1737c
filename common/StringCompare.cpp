// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/StringCompare.h"

// Three-way comparisons for ordering records: compareProjectNames settles null names itself and
// hands the rest to compareStrings, so an empty but non-null name still counts as named.
int compareStrings(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareProjectNames(const QString &a, const QString &b)
{
    if (a.isNull() || b.isNull()) {
        if (a.isNull() && b.isNull())
            return 0;
        return a.isNull() ? 1 : -1;
    }
    return compareStrings(a, b);
}
