// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarSettings.h"

#include "common/SettingsWrite.h"

#include <QSettings>

namespace {

// Keys and their defaults (empty: sync is off until the user sets it up).
const char kServer[] = "calendar/server";
const char kUser[] = "calendar/user";
const char kReminders[] = "calendar/reminderCollection";
const char kToDos[] = "calendar/toDoCollection";
const char kExperiments[] = "calendar/experimentCollection";
const char kKeepFinished[] = "calendar/keepFinishedExperiments";

} // namespace

// The user name and host alone identify the secret: user "ann" on host "server" gives
// "caldav:ann@server", whatever the port or path. Changing either one looks under another key.
// Both values go into one arg() call, so a "%2" inside a user name is not replaced in turn.
QString CalendarSettings::secretKey() const
{
    return QStringLiteral("caldav:%1@%2").arg(user, server.host());
}

CalendarSettings CalendarSettings::load()
{
    QSettings s;
    CalendarSettings c;
    c.server = QUrl(s.value(QLatin1String(kServer)).toString());
    c.user = s.value(QLatin1String(kUser)).toString();
    c.reminderCollection = s.value(QLatin1String(kReminders)).toString();
    c.toDoCollection = s.value(QLatin1String(kToDos)).toString();
    c.experimentCollection = s.value(QLatin1String(kExperiments)).toString();
    // A settings file without this key must give true, like the member's initialiser. The other
    // values fall back to empty, which isComplete() rejects.
    c.keepFinishedExperiments = s.value(QLatin1String(kKeepFinished), true).toBool();
    return c;
}

// Every field is written, empty ones too, so clearing a collection replaces its old path.
void CalendarSettings::save() const
{
    QSettings s;
    s.setValue(QLatin1String(kServer), server.toString());
    s.setValue(QLatin1String(kUser), user);
    s.setValue(QLatin1String(kReminders), reminderCollection);
    s.setValue(QLatin1String(kToDos), toDoCollection);
    s.setValue(QLatin1String(kExperiments), experimentCollection);
    s.setValue(QLatin1String(kKeepFinished), keepFinishedExperiments);
    SettingsWrite::sync(s); // a failure is reported as any failed save
}
