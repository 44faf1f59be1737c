// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QTextDocument;

// Writes a copy of the journal in the format its file name asks for: ".pdf" (laid out on
// A4 as printing does, pictures included), ".odt" (OpenDocument text) or ".rtfd" (the
// journal's own format; any other name gets ".rtfd" added). The journal and its store are
// never touched. Returns the path written, or an empty string with the reason in *error.
namespace journalexport {

// The name filters of the export dialog, the first one the default.
QString nameFilters();
// The suffix that goes with a filter of nameFilters() ("rtfd", "pdf", "odt").
QString suffixForFilter(const QString &filter);

QString exportJournal(const QTextDocument *journal, const QString &path, QString *error);

} // namespace journalexport
