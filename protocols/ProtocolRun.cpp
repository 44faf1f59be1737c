// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolRun.h"

#include "common/StoreFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace {

QString clockText(const CalendarDate &date)
{
    return date.format(QStringLiteral("%H:%M"));
}

// A measured length, to the second.
QString actualText(double seconds)
{
    return ProtocolLength::format(qint64(std::llround(std::max(0.0, seconds))));
}

} // namespace

bool ProtocolRun::begin(const CalendarDate &now)
{
    if (protocol.steps.empty())
        return false;
    started.assign(protocol.steps.size(), CalendarDate());
    ended.assign(protocol.steps.size(), CalendarDate());
    startStep(0, now);
    return true;
}

void ProtocolRun::startStep(int index, const CalendarDate &now)
{
    current = index;
    state = State::Running;
    started[size_t(index)] = now;
    experimentKey = CalendarDate();
}

bool ProtocolRun::stepEnded(const CalendarDate &now)
{
    if (state != State::Running)
        return false;
    ended[size_t(current)] = now;
    experimentKey = CalendarDate();
    if (current + 1 >= stepCount()) {
        state = State::Finished;
        return false;
    }
    if (protocol.steps[size_t(current)].waitForMe) {
        state = State::Waiting;
        return false;
    }
    startStep(current + 1, now);
    return true;
}

bool ProtocolRun::proceed(const CalendarDate &now)
{
    if (state != State::Waiting)
        return false;
    startStep(current + 1, now);
    return true;
}

void ProtocolRun::stop(const CalendarDate &now)
{
    if (isOver())
        return;
    if (state == State::Running && ended[size_t(current)].isNull())
        ended[size_t(current)] = now;
    experimentKey = CalendarDate();
    state = State::Stopped;
}

ProtocolRun::ExperimentRequest ProtocolRun::request() const
{
    const ProtocolStep &step = protocol.steps.at(size_t(current));
    ExperimentRequest r;
    r.name = protocol.name + QStringLiteral(": ") + step.name;
    r.description = QStringLiteral("Step %1 of %2").arg(current + 1).arg(stepCount());
    if (!step.note.isEmpty())
        r.description += QStringLiteral(": ") + step.note;
    r.project = protocol.project;
    r.seconds = step.seconds;
    return r;
}

QString ProtocolRun::placeText() const
{
    const QString name = current < stepCount() ? protocol.steps[size_t(current)].name : QString();
    switch (state) {
    case State::Running:
        return QCoreApplication::translate("ProtocolRun", "step %1 of %2: %3")
            .arg(current + 1)
            .arg(stepCount())
            .arg(name);
    case State::Waiting:
        return QCoreApplication::translate("ProtocolRun", "waiting after step %1 of %2: %3")
            .arg(current + 1)
            .arg(stepCount())
            .arg(name);
    case State::Finished:
        return QCoreApplication::translate("ProtocolRun", "finished");
    case State::Stopped:
        return QCoreApplication::translate("ProtocolRun", "stopped at step %1 of %2")
            .arg(current + 1)
            .arg(stepCount());
    }
    return {};
}

QStringList ProtocolRun::journalPieces(const CalendarDate &now) const
{
    const QString end = QStringLiteral(" \r");
    const QString stamp = now.format(QStringLiteral("%a %d %B %Y %H:%M"));
    QStringList pieces;
    pieces << QStringLiteral("\r\r") + stamp + QStringLiteral(" \tProtocol: ") + protocol.name +
                  end;
    pieces << QStringLiteral("Project:\t\t ") + protocol.project + end;
    for (int i = 0; i < stepCount(); ++i) {
        const ProtocolStep &step = protocol.steps[size_t(i)];
        QString line = QStringLiteral("Step %1:\t\t %2, planned %3")
                           .arg(i + 1)
                           .arg(step.name, ProtocolLength::format(step.seconds));
        const CalendarDate &from = started[size_t(i)];
        const CalendarDate &to = ended[size_t(i)];
        if (from.isNull())
            line += QStringLiteral(", not run");
        else if (to.isNull())
            line += QStringLiteral(", started %1").arg(clockText(from));
        else
            line += QStringLiteral(", took %1, %2-%3")
                        .arg(actualText(to.timeIntervalSinceDate(from)), clockText(from),
                             clockText(to));
        pieces << line + end;
    }
    if (state == State::Stopped)
        pieces << QStringLiteral("Stopped:\t\t at %1, during step %2 of %3")
                          .arg(clockText(now))
                          .arg(current + 1)
                          .arg(stepCount()) +
                      end;
    return pieces;
}

// --- Runner -------------------------------------------------------------------------------

const QString ProtocolRunner::kFileName = QStringLiteral("Protocol Runs.json");

const ProtocolRun *ProtocolRunner::run(int id) const
{
    for (const ProtocolRun &r : m_runs)
        if (r.id == id)
            return &r;
    return nullptr;
}

ProtocolRun *ProtocolRunner::find(int id)
{
    return const_cast<ProtocolRun *>(std::as_const(*this).run(id));
}

ProtocolRun *ProtocolRunner::findByExperiment(const CalendarDate &key)
{
    for (ProtocolRun &r : m_runs)
        if (r.state == ProtocolRun::State::Running && !r.experimentKey.isNull() &&
            r.experimentKey.compare(key) == 0)
            return &r;
    return nullptr;
}

bool ProtocolRunner::launch(ProtocolRun &run, const CalendarDate &now, UserMessage *error)
{
    std::optional<CalendarDate> key;
    if (startExperiment)
        key = startExperiment(run.request());
    if (!key) {
        run.stop(now);
        if (error)
            *error =
                userMessage("ProtocolRun", "The step \"%1\" could not be started as an experiment.")
                    .arg(run.request().name);
        return false;
    }
    run.experimentKey = *key;
    return true;
}

int ProtocolRunner::start(const Protocol &protocol, const CalendarDate &now, UserMessage *error)
{
    ProtocolRun run;
    run.id = m_nextId++;
    run.protocol = protocol;
    if (!run.begin(now)) {
        if (error)
            *error =
                userMessage("ProtocolRun", "The protocol \"%1\" has no steps.").arg(protocol.name);
        return 0;
    }
    m_runs.push_back(run);
    ProtocolRun &added = m_runs.back();
    const int id = added.id;
    if (!launch(added, now, error)) {
        // Nothing ran: no journal entry for it.
        m_runs.pop_back();
        save();
        if (changed)
            changed();
        return 0;
    }
    settle(now);
    return id;
}

void ProtocolRunner::experimentClosed(const CalendarDate &key, const CalendarDate &now)
{
    ProtocolRun *run = findByExperiment(key);
    if (!run)
        return;
    const int id = run->id;
    if (run->stepEnded(now))
        launch(*run, now);
    const bool waiting = run->state == ProtocolRun::State::Waiting;
    settle(now);
    if (waiting && waitingForUser)
        waitingForUser(id);
}

void ProtocolRunner::experimentDeleted(const CalendarDate &key, const CalendarDate &now)
{
    if (ProtocolRun *run = findByExperiment(key)) {
        run->stop(now);
        settle(now);
    }
}

void ProtocolRunner::experimentRefiled(const CalendarDate &key, const CalendarDate &newKey)
{
    if (ProtocolRun *run = findByExperiment(key)) {
        run->experimentKey = newKey;
        save();
        if (changed)
            changed();
    }
}

void ProtocolRunner::proceed(int id, const CalendarDate &now)
{
    ProtocolRun *run = find(id);
    if (!run || !run->proceed(now))
        return;
    launch(*run, now);
    settle(now);
}

void ProtocolRunner::stop(int id, const CalendarDate &now)
{
    ProtocolRun *run = find(id);
    if (!run)
        return;
    run->stop(now);
    settle(now);
}

void ProtocolRunner::settle(const CalendarDate &now)
{
    for (auto it = m_runs.begin(); it != m_runs.end();) {
        if (it->isOver()) {
            if (appendJournal)
                appendJournal(it->journalPieces(now));
            it = m_runs.erase(it);
        } else {
            ++it;
        }
    }
    save();
    if (changed)
        changed();
}

// --- The runs file ------------------------------------------------------------------------

namespace {

QJsonValue dateToJson(const CalendarDate &date)
{
    if (date.isNull())
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("seconds"), date.timeIntervalSinceReferenceDate()},
                       {QStringLiteral("timeZone"), date.timeZoneName()}};
}

std::optional<CalendarDate> dateFromJson(const QJsonValue &value)
{
    if (value.isNull())
        return CalendarDate();
    const QJsonObject o = value.toObject();
    const QJsonValue seconds = o.value(QStringLiteral("seconds"));
    const QJsonValue zone = o.value(QStringLiteral("timeZone"));
    if (!seconds.isDouble() || !std::isfinite(seconds.toDouble()) || !zone.isString())
        return std::nullopt;
    return CalendarDate(seconds.toDouble(), zone.toString());
}

const char *stateName(ProtocolRun::State state)
{
    switch (state) {
    case ProtocolRun::State::Running:
        return "running";
    case ProtocolRun::State::Waiting:
        return "waiting";
    case ProtocolRun::State::Finished:
        return "finished";
    case ProtocolRun::State::Stopped:
        return "stopped";
    }
    return "";
}

} // namespace

QByteArray ProtocolRunner::toJson(const std::vector<ProtocolRun> &runs)
{
    QJsonArray list;
    for (const ProtocolRun &run : runs) {
        QJsonArray steps;
        for (int i = 0; i < run.stepCount(); ++i) {
            const ProtocolStep &s = run.protocol.steps[size_t(i)];
            steps.append(
                QJsonObject{{QStringLiteral("name"), s.name},
                            {QStringLiteral("seconds"), s.seconds},
                            {QStringLiteral("note"), s.note},
                            {QStringLiteral("waitForMe"), s.waitForMe},
                            {QStringLiteral("started"), dateToJson(run.started[size_t(i)])},
                            {QStringLiteral("ended"), dateToJson(run.ended[size_t(i)])}});
        }
        list.append(QJsonObject{{QStringLiteral("name"), run.protocol.name},
                                {QStringLiteral("project"), run.protocol.project},
                                {QStringLiteral("description"), run.protocol.description},
                                {QStringLiteral("state"), QLatin1String(stateName(run.state))},
                                {QStringLiteral("current"), run.current},
                                {QStringLiteral("experiment"), dateToJson(run.experimentKey)},
                                {QStringLiteral("steps"), steps}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("runs"), list}}).toJson();
}

std::optional<std::vector<ProtocolRun>> ProtocolRunner::fromJson(const QByteArray &bytes,
                                                                 QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject() ||
        !doc.object().value(QStringLiteral("runs")).isArray())
        return failed(QStringLiteral("the file holds no list of runs"));
    std::vector<ProtocolRun> runs;
    int id = 1;
    for (const QJsonValue &value : doc.object().value(QStringLiteral("runs")).toArray()) {
        const QJsonObject o = value.toObject();
        ProtocolRun run;
        run.id = id++;
        run.protocol.name = o.value(QStringLiteral("name")).toString();
        run.protocol.project = o.value(QStringLiteral("project")).toString();
        run.protocol.description = o.value(QStringLiteral("description")).toString();
        const QString state = o.value(QStringLiteral("state")).toString();
        if (state == QLatin1String("running"))
            run.state = ProtocolRun::State::Running;
        else if (state == QLatin1String("waiting"))
            run.state = ProtocolRun::State::Waiting;
        else
            return failed(QStringLiteral("a run has no valid state"));
        const auto experiment = dateFromJson(o.value(QStringLiteral("experiment")));
        if (!experiment)
            return failed(QStringLiteral("a run's experiment is not a date"));
        run.experimentKey = *experiment;
        for (const QJsonValue &stepValue : o.value(QStringLiteral("steps")).toArray()) {
            const QJsonObject s = stepValue.toObject();
            ProtocolStep step;
            step.name = s.value(QStringLiteral("name")).toString();
            step.seconds = qint64(s.value(QStringLiteral("seconds")).toDouble());
            step.note = s.value(QStringLiteral("note")).toString();
            step.waitForMe = s.value(QStringLiteral("waitForMe")).toBool();
            const auto from = dateFromJson(s.value(QStringLiteral("started")));
            const auto to = dateFromJson(s.value(QStringLiteral("ended")));
            if (!from || !to || step.seconds < 1 || step.seconds > ProtocolLength::kMaxSeconds)
                return failed(QStringLiteral("a run's step cannot be read"));
            run.protocol.steps.push_back(step);
            run.started.push_back(*from);
            run.ended.push_back(*to);
        }
        const QJsonValue current = o.value(QStringLiteral("current"));
        run.current = current.toInt(-1);
        if (run.protocol.steps.empty() || run.current < 0 || run.current >= run.stepCount() ||
            (run.state == ProtocolRun::State::Waiting && run.current + 1 >= run.stepCount()))
            return failed(QStringLiteral("a run's current step is out of range"));
        runs.push_back(std::move(run));
    }
    return runs;
}

void ProtocolRunner::load()
{
    m_runs.clear();
    StoreFile::ReadResult read = m_file.read();
    if (read.status != StoreFile::ReadStatus::Read)
        return;
    QString error;
    auto runs = fromJson(read.data, &error);
    if (!runs) {
        m_file.moveAside(error);
        return;
    }
    m_runs = std::move(*runs);
    m_nextId = int(m_runs.size()) + 1;
}

bool ProtocolRunner::save()
{
    // Nothing under way and nothing on disk: no file to create.
    if (m_runs.empty() && !QFile::exists(m_file.path()))
        return true;
    return m_file.write(toJson(m_runs));
}
