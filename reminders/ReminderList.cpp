// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ReminderList.h"

#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "formats/Clock.h"
#include "journal/Journal.h"
#include "reminders/ReminderDateFields.h"
#include "reminders/RemindersLog.h"

#include <QCoreApplication>
#include <QVariantMap>

// Holds the reminders in order of due date and, when live, looks through them on a timer for those
// that came due. checkDue enters a due reminder in m_ringing and reports it once through
// dueChecked; finish, dismiss, snooze or a new due date takes it out again. m_ringing lives in
// memory, while snoozes and chosen wall-clock times go to m_sideTimes. Both go by the reminder's
// key, so a change to one usually needs a matching change to the other.
const QString ReminderList::kStoreFileName = QStringLiteral("Current Reminders.corvantimble");

ReminderList::ReminderList(Journal *journal, QObject *parent, ItemListUse use)
    : ItemList<Reminder>(kStoreFileName, &Reminder::sortRemindersOnDuedate, parent),
      m_journal(journal), m_ticker(new LoopTimer(this))
{
    // Set before the load, because afterLoad tests it. The load runs in this body since a base
    // constructor would not reach the overrides of this class.
    m_live = use == ItemListUse::Live;
    loadAndWatch(use);
    // A reminder that left the list neither rings nor sleeps any more.
    connect(this, &ItemListSignals::removed, this,
            [this](const CalendarDate &key, ItemRemoval, const CalendarDate &) {
                m_ringing.erase(key.timeIntervalSinceReferenceDate());
                if (m_live)
                    m_sideTimes.forget(key);
            });
    // What follows is for the live list only: saving at quit and the regular check.
    if (!m_live)
        return;
    NotificationCenter::defaultCenter().addObserver(this, Notifications::kWillTerminate,
                                                    [this](const QVariant &) { saveIfChanged(); });
    m_ticker->start(kTickMsec, [this] { checkDue(); });
}

ReminderList::~ReminderList()
{
    // The shared centre would otherwise keep a callback that points to this list after it is gone.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ReminderList::Changes::applyTo(Reminder &record) const
{
    if (name)
        record.setName(*name);
    if (description)
        record.setDescription(*description);
    if (project)
        record.setProject(*project);
    if (repeat) {
        record.setRepeats(repeat->first);
        record.setRepeatIndex(repeat->second);
    }
    if (duedate) {
        // Due anew: a reminder moved to a later time is no longer due.
        record.setDuedate(*duedate);
        record.setFinished(false);
    }
    if (logging)
        record.setLogging(*logging);
    // Comes last, so that progress is worked out from the new due date and not from the old one.
    record.updateProgress();
}

ItemSave ReminderList::add(const Reminder &values, std::optional<WallClock> chosen)
{
    auto record = std::make_unique<Reminder>(values);
    record->setEntrydate(Clock::nowDate());
    // Read before the move, which leaves record empty.
    const CalendarDate due = record->duedate();
    const ItemSave result = file(std::move(record));
    // Filed under result.key, the key the list reports for the record, and not under the entry
    // date set above.
    if (chosen && m_live)
        m_sideTimes.setDue(result.key, due, *chosen);
    return result;
}

ItemSave ReminderList::update(const CalendarDate &key, const Changes &changes)
{
    Reminder *record = mutableFind(key);
    if (!record)
        return ItemSave::missing(key);
    changes.applyTo(*record);
    // Only a new due date ends the ringing, so that the reminder can ring again at its new time; a
    // changed name leaves it as it is. Without a chosen time the date's own is used: 09:30 stays
    // 09:30.
    if (changes.duedate) {
        m_ringing.erase(key.timeIntervalSinceReferenceDate());
        if (m_live)
            m_sideTimes.setDue(key, *changes.duedate,
                               changes.chosenTime.value_or(wallClockOf(*changes.duedate)));
    }
    return changedRecord(key);
}

ItemSave ReminderList::finish(const CalendarDate &key, bool log)
{
    Reminder *record = mutableFind(key);
    if (!record)
        return ItemSave::missing(key);
    // Answered: it no longer rings nor sleeps.
    m_ringing.erase(key.timeIntervalSinceReferenceDate());
    if (m_live)
        m_sideTimes.endSnooze(key);
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    // The entry is made from the record before its due date moves on or it leaves the list.
    if (log) {
        qCInfo(lcReminders, "YWriting");
        if (m_journal)
            m_journal->append(record->journalEntry(Clock::nowDate()));
        nc.post(Notifications::kSaveLabjournal);
    }
    // An index of 0 or below means no repeat. The details are posted before removeRecord, while
    // the record can still be read.
    if (record->repeatIndex() <= 0) {
        // The calendar keeps a finished reminder that does not repeat as completed.
        nc.post(QStringLiteral("reminderFinished"),
                QVariantMap{{QStringLiteral("key"), key.timeIntervalSinceReferenceDate()},
                            {QStringLiteral("name"), record->name()},
                            {QStringLiteral("description"), record->description()},
                            {QStringLiteral("project"), record->project()}});
        return removeRecord(key, ItemRemoval::Finished);
    }
    // The live list goes through the side times, which know the chosen time by key; any other list
    // steps from the due date and index alone.
    record->setDuedate(m_live ? m_sideTimes.advance(key, record->duedate(), record->repeatIndex())
                              : Reminder::nextDueDate(record->duedate(), record->repeatIndex()));
    record->setFinished(false);
    record->updateProgress();
    return changedRecord(key);
}

void ReminderList::dismiss(const CalendarDate &key)
{
    m_ringing.erase(key.timeIntervalSinceReferenceDate());
}

// With 300 seconds at time 1000 the snooze ends at 1300. Until then checkDue passes the reminder
// over; from 1300 on snoozedUntil is null, and the next check rings it if it is still due.
bool ReminderList::snooze(const CalendarDate &key, int seconds)
{
    if (!find(key))
        return false;
    // Kept beside the store at once: a snooze lasts across a quit or a crash.
    m_sideTimes.snooze(key, Clock::current().now() + seconds);
    m_ringing.erase(key.timeIntervalSinceReferenceDate());
    emit snoozed(key);
    return true;
}

CalendarDate ReminderList::snoozedUntil(const CalendarDate &key) const
{
    const std::optional<double> until = m_sideTimes.snoozedUntil(key);
    if (!until || *until <= Clock::current().now())
        return {};
    // The end is reached from the key by the difference: a key at 1000 and an end at 1300 give the
    // key plus 300 seconds.
    return key.addingTimeInterval(*until - key.timeIntervalSinceReferenceDate());
}

bool ReminderList::isRinging(const CalendarDate &key) const
{
    return m_ringing.count(key.timeIntervalSinceReferenceDate()) > 0;
}

void ReminderList::afterLoad()
{
    if (!m_live)
        return;
    QList<CalendarDate> keys;
    keys.reserve(count());
    for (int row = 0; row < count(); ++row)
        keys << keyAt(row);
    m_sideTimes.load(keys, Clock::current().now());
}

void ReminderList::checkDue()
{
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    QList<CalendarDate> cameDue;
    // An empty list still posts its line and sends the signal, so the last reminder's name does
    // not linger in the summary.
    if (isEmpty()) {
        nc.post(Notifications::kDockItemsReminders,
                QVariantMap{{Notifications::kDockName, QStringLiteral("-")},
                            {Notifications::kDockDate,
                             QCoreApplication::translate("ReminderController", "None")}});
        emit dueChecked(cameDue);
        return;
    }
    // Still ringing: those still due and not snoozed meanwhile. The zone is asked for once:
    // asking looks at the system's files.
    const QTimeZone zone = Clock::current().systemTimeZone();
    // erase returns the next position, so the set can shrink during the walk.
    for (auto it = m_ringing.begin(); it != m_ringing.end();) {
        const CalendarDate key(*it, zone);
        const Reminder *r = find(key);
        it = r && r->finished() && snoozedUntil(key).isNull() ? std::next(it) : m_ringing.erase(it);
    }
    // One reading of the clock serves all rows, so they are judged at the same moment.
    const double now = Clock::current().now();
    for (int row = 0; row < count(); ++row) {
        Reminder *r = store().recordAt(row);
        r->updateProgress(now);
        const CalendarDate key = keyAt(row);
        // Passed over when not due, already ringing or still snoozed. The insert below is what
        // makes a reminder ring once and not at every check.
        if (!r->finished() || isRinging(key) || !snoozedUntil(key).isNull())
            continue;
        m_ringing.insert(key.timeIntervalSinceReferenceDate());
        cameDue.append(key);
    }
    // Row 0 is the earliest due and exists, since the empty list returned above.
    const Reminder *first = at(0);
    nc.post(
        Notifications::kDockItemsReminders,
        QVariantMap{{Notifications::kDockName, first->name()},
                    {Notifications::kDockDate,
                     Reminder::dockDateText(ReminderDateFields::inUserZone(first->duedate()))}});
    // Sent after the loops, because a receiver may finish or snooze a reminder and so change the
    // rows and m_ringing.
    emit dueChecked(cameDue);
}

// Finished and progress are left out: they follow from the due date and the clock, and passing
// time is not an edit.
bool ReminderList::sameValues(const Reminder &a, const Reminder &b) const
{
    return a.name() == b.name() && a.description() == b.description() &&
           a.project() == b.project() && a.entrydate() == b.entrydate() &&
           a.duedate() == b.duedate() && a.repeats() == b.repeats() &&
           a.repeatIndex() == b.repeatIndex() && a.logging() == b.logging();
}

// Clears the finished state the record came with, then works it out afresh.
void ReminderList::settle(Reminder &record)
{
    record.setFinished(false);
    record.updateProgress();
}
