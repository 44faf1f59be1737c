// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace ical {

// An item as the server holds it, with this program's values put in: `ours` is the same item
// as Writer writes it. Only the properties whose values differ are replaced (summary,
// description, first category, priority, completion, start, repeat, the logging flag); every
// other line of the server's text, another program's alarms, attendees and properties of its
// own, stays as it was. A server text that cannot be read gives `ours`.
QByteArray merge(const QByteArray &server, const QByteArray &ours);

} // namespace ical
