// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ExperimentListSource.h"

#include "experiments/ExperimentList.h"
#include "formats/Clock.h"

#include <cmath>

using experimentevents::Event;

// Joins the experiment list to the experiment sync. List signals go out again as sync signals,
// with the date a record is filed under turned into a key text; calls from the sync turn that text
// back into a date and work on the list. The text has to give back exactly the same date, or the
// lookup would miss the record. A start that moved is handled as a new record followed by the
// removal of the old one.
ExperimentListSource::ExperimentListSource(ExperimentList &list, QObject *parent)
    : ExperimentCalendarSource(parent), m_list(list)
{
    connect(&list, &ExperimentList::added, this,
            [this](const CalendarDate &key) { emit added(keyText(key)); });
    connect(&list, &ExperimentList::changed, this,
            [this](const CalendarDate &key) { emit changed(keyText(key)); });
    connect(&list, &ExperimentList::removed, this,
            [this](const CalendarDate &key, ExperimentList::Why why, const CalendarDate &newKey) {
                switch (why) {
                case ExperimentList::Why::Finished:
                    return emit finished(keyText(key));
                case ExperimentList::Why::Deleted:
                    return emit deleted(keyText(key));
                case ExperimentList::Why::Refiled:
                    return emit refiled(keyText(key), keyText(newKey));
                }
            });
}

QString ExperimentListSource::keyText(const CalendarDate &key)
{
    // Seventeen significant digits carry a double through text and back unchanged: 0.1 becomes
    // 0.10000000000000001, which keyOf() reads as the same number. With fewer digits the key could
    // match no record.
    return QString::number(key.timeIntervalSinceReferenceDate(), 'g', 17);
}

CalendarDate ExperimentListSource::keyOf(const QString &text) const
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    return ok ? CalendarDate(seconds, Clock::current().systemTimeZone()) : CalendarDate();
}

QStringList ExperimentListSource::keys() const
{
    QStringList out;
    for (int row = 0; row < m_list.count(); ++row)
        out << keyText(m_list.keyAt(row));
    return out;
}

std::optional<Event> ExperimentListSource::event(const QString &key) const
{
    const Experiment *e = m_list.find(keyOf(key));
    if (!e)
        return std::nullopt;
    Event event;
    event.name = e->name();
    event.description = e->description();
    event.project = e->project();
    event.start = e->startdate().timeIntervalSinceReferenceDate();
    event.seconds = e->time();
    event.logging = e->logging();
    return event;
}

QString ExperimentListSource::add(const Event &event)
{
    ExperimentList::NewExperiment e(event.name, event.description, event.project, event.seconds,
                                    event.logging);
    e.start = CalendarDate(event.start, Clock::current().systemTimeZone());
    const ExperimentList::Added added = m_list.add(e);
    return added.key.isNull() ? QString() : keyText(added.key);
}

bool ExperimentListSource::update(const QString &key, const Event &event)
{
    const CalendarDate date = keyOf(key);
    const Experiment *e = m_list.find(date);
    if (!e)
        return false;
    // Starts less than a second apart count as the same: 1000.4 against 1000 differs by 0.4 and is
    // an ordinary update, while 1060 takes the re-filing path.
    if (std::abs(e->startdate().timeIntervalSinceReferenceDate() - event.start) >= 1) {
        // Restarted on the other computer: the same experiment, filed under its new start.
        const QString newKey = add(event);
        if (newKey.isEmpty())
            return false;
        // Told before the removal, so that the sync has moved the UID to the new key; a deletion
        // reported for the old key then finds no UID and leaves the calendar event alone.
        emit refiled(key, newKey);
        m_list.remove(date);
        return true;
    }
    ExperimentList::Changes changes;
    changes.name = event.name;
    changes.description = event.description;
    changes.project = event.project;
    changes.seconds = event.seconds;
    changes.logging = event.logging;
    return m_list.update(date, changes).saved;
}

bool ExperimentListSource::finishElsewhere(const QString &key)
{
    // Logged where it was answered: no second journal entry here.
    return m_list.finish(keyOf(key), false).saved;
}
