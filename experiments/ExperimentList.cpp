// SPDX-License-Identifier: GPL-3.0-or-later
#include "experiments/ExperimentList.h"

#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "experiments/ExperimentLength.h"
#include "experiments/ExperimentsLog.h"
#include "formats/Clock.h"
#include "journal/Journal.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

// Keeps the experiments sorted by stop time and carries out what callers ask in a fixed order: the
// record is altered or moved, the file is written, and only then is a signal emitted, so that
// listeners find the list in its new state. A write that fails is reported in the result but
// undoes nothing. tick() notes in m_rung what has run out, so that a record rings once until its
// mark is cleared. reload() compares the records held with the file's version and announces the
// differences through the same signals.
const QString ExperimentList::kStoreFileName = QStringLiteral("Current Experiments.corvantimble");

namespace {

constexpr int kTickMsec = 1000;

// The Duration column's text of a length: whole days, hours and minutes.
QString durationText(qint64 seconds)
{
    // Seconds short of a minute are dropped: 90061 seconds are 1501 minutes, shown as "1d 01h
    // 01m".
    const qint64 minutes = seconds / 60;
    return QString::asprintf("%lldd %02lldh %02lldm", minutes / 1440, minutes / 60 % 24,
                             minutes % 60);
}

// The record with a new start and length, as new: not finished.
std::unique_ptr<Experiment> rebuilt(const Experiment &record, const CalendarDate &start,
                                    double seconds)
{
    // Built as a separate object, so a caller may remove or overwrite the old record afterwards.
    // The Duration text is made anew from the length, which replaces any text the record was added
    // with.
    auto fresh = std::make_unique<Experiment>();
    fresh->setName(record.name());
    fresh->setDescription(record.description());
    fresh->setProject(record.project());
    fresh->setStartdate(start);
    fresh->setTime(seconds);
    fresh->setDuration(durationText(qint64(seconds)));
    fresh->setLogging(record.logging());
    fresh->setElapsedRemainingProgress();
    return fresh;
}

// Whether two records hold the same archived values.
bool sameValues(const Experiment &a, const Experiment &b)
{
    // Elapsed, remaining and progress are left out, since they move with the clock. The start
    // dates are compared as instants, so another zone or date format alone is no difference.
    return a.name() == b.name() && a.description() == b.description() &&
           a.project() == b.project() && a.duration() == b.duration() && a.time() == b.time() &&
           a.logging() == b.logging() && a.startdate().compare(b.startdate()) == 0;
}

} // namespace

ExperimentList::ExperimentList(Journal *journal, QObject *parent)
    : QObject(parent), m_store(kStoreFileName), m_journal(journal),
      m_tickNow(std::numeric_limits<double>::quiet_NaN())
{
    // The store is filled before the watch and the ticker are set up, so the first reload() or
    // tick() has the saved records to work on. No added() is emitted for restored records: a
    // listener has to read the rows itself.
    if (m_store.load(&Experiment::sortExperiments) == ItemStore<Experiment>::LoadResult::Restored)
        qCInfo(lcExperiments, "Restoring experiments");
    // Changed on disk by another program: merged by key, so that every door hears of it.
    m_store.file().watch([this] { reload(); });
    // Everything was saved as it changed: quitting writes the store only when something
    // changed since it was read or saved.
    NotificationCenter::defaultCenter().addObserver(
        this, Notifications::kWillTerminate,
        [this](const QVariant &) { m_store.storeIfChanged(); });
    m_ticker = new LoopTimer(this);
    m_ticker->start(kTickMsec, [this] { tick(); });
}

ExperimentList::~ExperimentList()
{
    // The observer's callback holds a bare pointer to this list, so it has to go before the list
    // does.
    NotificationCenter::defaultCenter().removeObserver(this);
}

CalendarDate ExperimentList::keyAt(int row) const
{
    return row >= 0 && row < count() ? m_store.keyAt(row) : CalendarDate();
}

CalendarDate ExperimentList::keyNamed(const QString &name) const
{
    // Names need not be unique: the rows are in stop order, so of several with this name the one
    // that finishes next is taken.
    for (int row = 0; row < count(); ++row)
        if (at(row)->name() == name)
            return keyAt(row);
    return {};
}

const Experiment *ExperimentList::shownAt(int row)
{
    Experiment *e = m_store.recordAt(row);
    // During a tick its own time is used, so that everything shown from its signals agrees to the
    // same instant; between ticks m_tickNow is NaN and the clock is read.
    if (e)
        e->setElapsedRemainingProgress(std::isnan(m_tickNow) ? Clock::current().now() : m_tickNow);
    return e;
}

void ExperimentList::sort()
{
    m_store.sortKeys(&Experiment::sortExperiments);
}

SaveResult ExperimentList::save()
{
    QString why;
    // A reason that begins with "Could not save" is already a whole message; putting it into the
    // template below would say so twice.
    if (m_store.store(&why))
        return SaveResult::ok();
    // As the window shows it: the file and the reason.
    if (why.startsWith(QLatin1String("Could not save")))
        return SaveResult::failed(UserMessage(why));
    return SaveResult::failed(
        userMessage("StoreFile", "Could not save \"%1\": %2").arg(kStoreFileName).arg(why));
}

SaveResult ExperimentList::store()
{
    return save();
}

ExperimentList::Added ExperimentList::add(const NewExperiment &experiment)
{
    // The key doubles as the start date: the record below gets the key freshKey() answered, not
    // the start asked for, so the two cannot differ.
    const CalendarDate key =
        m_store.freshKey(experiment.start ? *experiment.start : Clock::nowDate());
    Experiment *record = m_store.insert(key, std::make_unique<Experiment>());
    record->setName(experiment.name);
    record->setDescription(experiment.description);
    record->setProject(experiment.project);
    record->setStartdate(key);
    // A negative length becomes 0 and one past the limit 2147483640 seconds. The Duration text
    // below is made from this limited value.
    const double seconds =
        std::clamp(experiment.seconds, 0.0, double(ExperimentLength::kMaxSeconds));
    record->setTime(seconds);
    record->setDuration(experiment.duration.isEmpty() ? durationText(qint64(seconds))
                                                      : experiment.duration);
    record->setLogging(experiment.logging);
    record->setElapsedRemainingProgress();
    // Sorted only now, because the record was inserted empty and its place depends on the start
    // and length set since.
    sort();
    const SaveResult saved = save();
    emit added(key);
    return {key, saved};
}

SaveResult ExperimentList::update(const CalendarDate &key, const Changes &changes)
{
    Experiment *r = record(key);
    if (!r)
        return SaveResult::ok();
    if (changes.name)
        r->setName(*changes.name);
    if (changes.description)
        r->setDescription(*changes.description);
    if (changes.project)
        r->setProject(*changes.project);
    // A new length leaves the Duration text as it is; that changes only when the caller passes one
    // as well.
    if (changes.seconds)
        r->setTime(*changes.seconds);
    if (changes.duration)
        r->setDuration(*changes.duration);
    if (changes.logging)
        r->setLogging(*changes.logging);
    r->setElapsedRemainingProgress();
    sort();
    const SaveResult saved = save();
    emit changed(key);
    return saved;
}

SaveResult ExperimentList::remove(const CalendarDate &key)
{
    const int row = rowOf(key);
    if (row < 0)
        return SaveResult::ok();
    m_store.removeAt(row);
    // Without this the key would stay marked as rung and isWaiting() would go on answering true
    // for a record that is gone.
    m_rung.erase(seconds(key));
    const SaveResult saved = save();
    emit removed(key, Why::Deleted, CalendarDate());
    return saved;
}

SaveResult ExperimentList::finish(const CalendarDate &key, std::optional<bool> log)
{
    const int row = rowOf(key);
    const Experiment *r = at(row);
    if (!r)
        return SaveResult::ok();
    // Logged before the removal, which ends the life of the record that r points to. An explicit
    // answer wins over the record's own setting.
    if (log.value_or(r->logging()))
        logToJournal(*r);
    m_store.removeAt(row);
    m_rung.erase(seconds(key));
    const SaveResult saved = save();
    // After the removal: a listener may start the next experiment right away.
    emit removed(key, Why::Finished, CalendarDate());
    return saved;
}

ExperimentList::Added ExperimentList::restart(const CalendarDate &key)
{
    const int row = rowOf(key);
    const Experiment *r = at(row);
    if (!r)
        return {};
    // The store is keyed by the start date: a restarted record is filed anew.
    const CalendarDate fresh = m_store.freshKey(Clock::nowDate());
    // Copied before removeAt(), for the old record does not outlive it.
    std::unique_ptr<Experiment> again = rebuilt(*r, fresh, r->time());
    m_store.removeAt(row);
    m_rung.erase(seconds(key));
    m_store.insert(fresh, std::move(again));
    sort();
    const SaveResult saved = save();
    // Both signals wait until the new record is in place, so a listener to the removal can already
    // look up the new key.
    emit removed(key, Why::Refiled, fresh);
    emit added(fresh);
    return {fresh, saved};
}

SaveResult ExperimentList::addTime(const CalendarDate &key, double more)
{
    const int row = rowOf(key);
    Experiment *r = m_store.recordAt(row);
    if (!r)
        return SaveResult::ok();
    const double run = -r->startdate().timeIntervalSinceNow();
    // One that has run out runs `more` from now; a running one `more` longer.
    const double length = r->finished() || run >= r->time() ? run + more : r->time() + more;
    *r = *rebuilt(*r, key, std::min(std::ceil(length), double(ExperimentLength::kMaxSeconds)));
    // Lets tick() ring for this record again when the longer time is up.
    m_rung.erase(seconds(key));
    sort();
    const SaveResult saved = save();
    emit changed(key);
    return saved;
}

void ExperimentList::logToJournal(const Experiment &record)
{
    // Without a journal nothing is logged, yet finish() still removes the record.
    if (!m_journal)
        return;
    m_journal->append(record.journalEntry(Clock::nowDate()));
    NotificationCenter::defaultCenter().post(Notifications::kSaveLabjournal);
}

void ExperimentList::reload()
{
    // What we hold, by key; the file's version replaces it.
    std::vector<std::pair<CalendarDate, std::unique_ptr<Experiment>>> before;
    std::map<double, size_t> byKey;
    while (count() > 0) {
        const CalendarDate key = m_store.keyAt(count() - 1);
        // The index is taken before the record is appended, so it is the place the record is about
        // to get in `before`.
        byKey.emplace(seconds(key), before.size());
        before.emplace_back(key, m_store.removeAt(count() - 1));
    }
    if (m_store.load(&Experiment::sortExperiments) ==
        ItemStore<Experiment>::LoadResult::MovedAside) {
        // Nothing readable came (the file was moved aside): ours stay, and the next write
        // puts them back.
        for (auto &[key, record] : before)
            m_store.insert(key, std::move(record));
        sort();
        return;
    }
    QList<CalendarDate> gained;
    QList<CalendarDate> altered;
    for (int row = 0; row < count(); ++row) {
        const CalendarDate key = m_store.keyAt(row);
        const auto it = byKey.find(seconds(key));
        if (it == byKey.end()) {
            gained << key;
            continue;
        }
        if (!sameValues(*before[it->second].second, *at(row)))
            altered << key;
        // An emptied slot means the file still has this key; the slots left full are the records
        // that are gone.
        before[it->second].second.reset();
    }
    for (const auto &[key, record] : before) {
        // Signals start only here, once the rows have been compared, because a listener may change
        // the list and shift them.
        if (!record)
            continue;
        m_rung.erase(seconds(key));
        emit removed(key, Why::Deleted, CalendarDate());
    }
    for (const CalendarDate &key : altered) {
        // One that still has run out has rung already.
        if (const Experiment *r = find(key); r && !r->finished())
            m_rung.erase(seconds(key));
        emit changed(key);
    }
    for (const CalendarDate &key : gained)
        emit added(key);
}

bool ExperimentList::hasRung(const CalendarDate &key) const
{
    // A null key still yields some number of seconds, so it is turned away before the lookup.
    return !key.isNull() && m_rung.count(seconds(key)) > 0;
}

void ExperimentList::tick()
{
    m_tickNow = Clock::current().now();
    // Clears the tick's time on leaving the function, after the signals below have been delivered
    // to direct listeners.
    struct TickEnd
    {
        double &now;
        ~TickEnd() { now = std::numeric_limits<double>::quiet_NaN(); }
    } tickEnd{m_tickNow};

    QList<CalendarDate> ranOutNow;
    for (int i = 0; i < count(); ++i) {
        Experiment *record = m_store.recordAt(i);
        record->setElapsedRemainingProgress(m_tickNow);
        if (!record->finished()) {
            // The store is in stop order: nothing after a running one has finished.
            if (!record->startdate().isNull())
                break;
            continue;
        }
        // insert() reports success only for a key not yet marked, which is what keeps a finished
        // record from ringing at each tick.
        if (m_rung.insert(seconds(m_store.keyAt(i))).second)
            ranOutNow << m_store.keyAt(i);
    }
    if (!ranOutNow.isEmpty())
        emit ranOut(ranOutNow);

    // The summary (tray) menu's lines: the one that finishes next and its time left.
    const Experiment *first = at(0);
    NotificationCenter::defaultCenter().post(
        Notifications::kDockItemsExperiments,
        first ? QVariantMap{{Notifications::kDockName, first->name()},
                            {Notifications::kDockRemaining, first->remaining()}}
              : QVariantMap{{Notifications::kDockName, QStringLiteral("-")},
                            {Notifications::kDockRemaining,
                             QCoreApplication::translate("ExperimentController", "None")}});
    emit ticked();
}
