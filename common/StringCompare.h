// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The plain string comparison of the record comparators: by UTF-16 code unit, case-sensitive
// ("Zebra" before "apple"). Returns -1, 0 or 1.
int compareStrings(const QString &a, const QString &b);

// Project names compared plainly; a missing (null) project sorts after every named one and
// equal to another missing one.
int compareProjectNames(const QString &a, const QString &b);
