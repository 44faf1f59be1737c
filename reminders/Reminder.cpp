// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/Reminder.h"

#include "common/StoreArchive.h"
#include "common/StringCompare.h"
#include "common/TextNumbers.h"
#include "formats/Clock.h"

#include <iterator>

// Holds a reminder's dates and texts, tells how long remains until it is due, and moves it to and
// from the archive. Setting a date only marks its display text stale; the getter formats it on the
// next request. updateProgress compares the due date with the clock and raises the finished flag,
// and initWithCoder ends with it because neither the flag nor the remaining time is archived. The
// repeat functions at the end are driven by one table indexed by the repeat choice.
const QString Reminder::kEntrytimeFormat = QStringLiteral("%a %d/%m/%y %I:%M");
const QString Reminder::kDuetimeFormat = QStringLiteral("%a %d %b %Y %H:%M");

void Reminder::setEntrydate(const CalendarDate &date)
{
    m_entrydate = date;
    RecordChanges::note();
    m_entrytime.clear();
    // A null date is not marked stale, so its text stays the empty string just cleared.
    m_entrytimeStale = !m_entrydate.isNull();
}

const QString &Reminder::entrytime() const
{
    // Formatting happens at most once per date set, even though the method is const; a new path
    // that changes the date must set this flag too.
    if (m_entrytimeStale) {
        m_entrytime = m_entrydate.format(kEntrytimeFormat);
        m_entrytimeStale = false;
    }
    return m_entrytime;
}

void Reminder::setDuedate(const CalendarDate &date)
{
    m_duedate = date;
    RecordChanges::note();
    m_duetime.clear();
    // Works as for the entry date. The finished flag is not touched here, so a later due date
    // alone does not lower it.
    m_duetimeStale = !m_duedate.isNull();
}

const QString &Reminder::duetime() const
{
    if (m_duetimeStale) {
        m_duetime = m_duedate.format(kDuetimeFormat);
        m_duetimeStale = false;
    }
    return m_duetime;
}

void Reminder::updateProgress()
{
    updateProgress(Clock::current().now());
}

void Reminder::updateProgress(double now)
{
    if (m_duedate.isNull())
        return;
    // `now` must count seconds from the same reference date. A due date of 100 at 100.5 gives -0.5
    // and finishes the reminder, while exactly 0 does not. The flag is only raised here, and
    // without a due date both values stay as they were.
    m_secondsTillDue = m_duedate.timeIntervalSinceReferenceDate() - now;
    if (m_secondsTillDue < 0)
        m_reminderFinished = true;
}

QString Reminder::convertShortTime(double seconds)
{
    // The leading :: picks the free function; without it this method would call itself.
    return ::convertShortTime(seconds);
}

int Reminder::sortRemindersOnDuedate(const Reminder &other) const
{
    return m_duedate.compare(other.m_duedate);
}

int Reminder::sortRemindersOnEntrydate(const Reminder &other) const
{
    return m_entrydate.compare(other.m_entrydate);
}

int Reminder::sortRemindersOnProject(const Reminder &other) const
{
    return compareProjectNames(m_project, other.m_project);
}

QVariant Reminder::valueForKey(const QString &key) const
{
    // The two time texts go through their getters so that a stale one is formatted first, while
    // secondsTillDue is as old as the last updateProgress. An unknown key gives an invalid
    // QVariant.
    if (key == QLatin1String("name"))
        return m_name;
    if (key == QLatin1String("description"))
        return m_description;
    if (key == QLatin1String("project"))
        return m_project;
    if (key == QLatin1String("entrydate"))
        return m_entrydate.descriptionValue();
    if (key == QLatin1String("entrytime"))
        return entrytime();
    if (key == QLatin1String("duedate"))
        return m_duedate.descriptionValue();
    if (key == QLatin1String("duetime"))
        return duetime();
    if (key == QLatin1String("secondsTillDue"))
        return m_secondsTillDue;
    if (key == QLatin1String("repeats"))
        return m_repeats;
    if (key == QLatin1String("repeatIndex"))
        return m_repeatIndex;
    if (key == QLatin1String("logging"))
        return m_logging;
    if (key == QLatin1String("finished") || key == QLatin1String("reminderFinished"))
        return m_reminderFinished;
    return {};
}

void Reminder::encodeWithCoder(ts::StreamEncoder &coder, ArchiveDates &dates) const
{
    // Order and type codes must match initWithCoder step for step, since the values are read back
    // by position.
    dates.encode(coder, m_entrydate);
    dates.encode(coder, m_duedate);
    coder.encodeString(m_name);
    coder.encodeString(m_description);
    coder.encodeString(m_project);
    coder.encodeString(m_repeats);
    coder.encodeInt('i', m_repeatIndex);
    coder.encodeInt('s', m_logging ? 1 : 0);
}

bool Reminder::initWithCoder(ts::FlatDecoder &coder, ArchiveDateReader &dates)
{
    const std::optional<CalendarDate> entry = dates.read(coder.decodeObject());
    const std::optional<CalendarDate> due = dates.read(coder.decodeObject());
    // Checked before any setter runs, so bad dates leave the reminder unchanged.
    if (!entry || !due) {
        coder.fail(QStringLiteral("a reminder's dates are not dates"));
        return false;
    }
    setEntrydate(*entry);
    setDuedate(*due);
    setName(coder.decodeString());
    setDescription(coder.decodeString());
    setProject(coder.decodeString());
    setRepeats(coder.decodeString());
    setRepeatIndex(int(coder.decodeInt('i')));
    // Only the low byte is the flag; the high byte may carry another.
    setLogging((coder.decodeInt('s') & 0xff) != 0);
    // Has to precede updateProgress, which can raise the flag but not lower it.
    m_reminderFinished = false;
    // One check covers the reads above; when it fails, the fields have already been overwritten,
    // so the caller should discard the reminder.
    if (!coder.ok())
        return false;
    updateProgress();
    return true;
}

QStringList Reminder::journalEntry(const CalendarDate &now) const
{
    const QString stamp = now.format(QStringLiteral("%a %d %B %Y %H:%M"));
    const QString entered = entrydate().format(QStringLiteral("%a %d %b %Y %H:%M"));
    return {QStringLiteral("\r\r") + stamp + QStringLiteral(" \tElapsed: ") + name() +
                QStringLiteral(" \r"),
            QStringLiteral("Project:\t\t ") + project() + QStringLiteral(" \r"),
            QStringLiteral("Entered at:\t\t ") + entered + QStringLiteral(" \r"),
            QStringLiteral("Description:\t ") + description() + QStringLiteral(" \r")};
}

namespace {

// What each repeat choice adds to the previous due date.
constexpr Reminder::RepeatStep kRepeatSteps[] = {
    {0, 0, 0},                                    // 0: not repeated
    {0, 0, 1},  {0, 0, 2}, {0, 0, 7}, {0, 0, 14}, // days and weeks
    {0, 0, 21}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0},  // three weeks, months
    {0, 4, 0},  {0, 6, 0}, {1, 0, 0},             // months, a year
};
// The table is indexed directly by the repeat choice, so a new choice needs both a row and a
// higher kLastRepeatIndex, or the build stops.
static_assert(std::size(kRepeatSteps) == Reminder::kLastRepeatIndex + 1);

} // namespace

Reminder::RepeatStep Reminder::repeatStep(int repeatIndex)
{
    if (repeatIndex < 1 || repeatIndex > kLastRepeatIndex)
        return kRepeatSteps[0];
    return kRepeatSteps[repeatIndex];
}

CalendarDate Reminder::nextDueDate(const CalendarDate &due, int repeatIndex)
{
    // An index out of range, or 0, returns the due date unchanged. The step counts from the old
    // due date, not from now: index 3 moves 1 March to 8 March at the same hour, which may still
    // be in the past.
    if (repeatIndex < 1 || repeatIndex > kLastRepeatIndex)
        return due;
    const RepeatStep &step = kRepeatSteps[repeatIndex];
    return due.dateByAdding(step.years, step.months, step.days, 0, 0, 0);
}

QString Reminder::dockDateText(const CalendarDate &due)
{
    // Only the minutes are padded, giving for example "5-3-2024 9:05".
    return QString::asprintf("%d-%d-%d %d:%02d", due.dayOfMonth(), due.monthOfYear(),
                             due.yearOfCommonEra(), due.hourOfDay(), due.minuteOfHour());
}
