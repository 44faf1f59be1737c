// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ItemList.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderTimes.h"

#include <QList>
#include <optional>
#include <set>

class Journal;
class LoopTimer;

// The reminders: every Reminder keyed by its entry date, in "Current Reminders.corvantimble",
// and the check every five seconds that finds those that came due. A due reminder rings once
// and then waits for its answer (finish, snooze, or a dismissal, after which it rings again
// at the next check while it is still due).
class ReminderList : public ItemList<Reminder>
{
    Q_OBJECT

public:
    static const QString kStoreFileName; // "Current Reminders.corvantimble"
    static constexpr int kTickMsec = 5000;

    // Loads the store in due-date order and starts the due check. Answers that are to be
    // logged go to `journal`.
    explicit ReminderList(Journal *journal = nullptr, QObject *parent = nullptr,
                          ItemListUse use = ItemListUse::Live);
    ~ReminderList() override;

    // The values a caller changed; the others stay as the record has them.
    struct Changes
    {
        std::optional<QString> name;
        std::optional<QString> description;
        std::optional<QString> project;
        // The stored title and the index go together.
        std::optional<std::pair<QString, int>> repeat;
        std::optional<CalendarDate> duedate;
        // The wall-clock time the user chose for the due date (on the day of a change to
        // summer time the date may be off it).
        std::optional<WallClock> chosenTime;
        std::optional<bool> logging;

        bool isEmpty() const
        {
            return !name && !description && !project && !repeat && !duedate && !logging;
        }
        void applyTo(Reminder &record) const;
    };

    // A new reminder with these values, filed under a fresh key from now; `chosen` is the
    // wall-clock time its user chose, when it was typed.
    ItemSave add(const Reminder &values, std::optional<WallClock> chosen = std::nullopt);
    ItemSave update(const CalendarDate &key, const Changes &changes);
    // The due reminder's answer: logged to the journal when `log`; one that repeats moves on
    // to its next due date, one that does not leaves the list.
    ItemSave finish(const CalendarDate &key, bool log);
    // Answered without an answer (its sheet's Cancel): it rings again at the next check while
    // it is due.
    void dismiss(const CalendarDate &key);
    // The reminder comes due again `seconds` from now; its due date and repeat stay (so the
    // next regular due date is kept). False when there is no such reminder.
    bool snooze(const CalendarDate &key, int seconds);
    // When a snoozed reminder comes due again; a null date when it is not snoozed.
    CalendarDate snoozedUntil(const CalendarDate &key) const;
    // It rang and waits for its answer.
    bool isRinging(const CalendarDate &key) const;

    // Brings every reminder's time up to date, rings those that came due and posts the
    // summary menu's line. The ticker calls it; tests call it directly.
    void checkDue();
    LoopTimer *ticker() const { return m_ticker; }

signals:
    // After each check: the reminders that came due now, in table order (often none).
    void dueChecked(const QList<CalendarDate> &cameDue);
    void snoozed(const CalendarDate &key);

protected:
    bool sameValues(const Reminder &a, const Reminder &b) const override;
    void settle(Reminder &record) override;
    void afterLoad() override;

private:
    Journal *m_journal;
    LoopTimer *m_ticker;
    bool m_live = false;
    std::set<double> m_ringing;
    // Chosen times the due dates are off, and snoozes: kept beside the store (live only).
    ReminderSideTimes m_sideTimes;
};
