// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolRunFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace ProtocolRunFile {

// Turns the runs under way into JSON and back. toJson() writes each run with its own copy of the
// protocol and folds the per-step dates, notes and marks into the step objects; fromJson() unfolds
// them into parallel vectors again. Both directions share the date helpers and the kStates table,
// so they agree on the format. Reading is all or nothing: the first run that fails a check rejects
// the whole file. Ids are not written, so a run may have another id after a restart.
const QString kFileName = QStringLiteral("Protocol Runs.json");

namespace {

QJsonValue dateToJson(const CalendarDate &date)
{
    if (date.isNull())
        return QJsonValue::Null;
    // The zone is stored beside the seconds because the instant alone would lose the local time
    // the user saw.
    return QJsonObject{{QStringLiteral("seconds"), date.timeIntervalSinceReferenceDate()},
                       {QStringLiteral("timeZone"), date.timeZoneName()}};
}

// Two kinds of "nothing" are kept apart: a null date is a valid answer, nullopt means the value is
// malformed.
std::optional<CalendarDate> dateFromJson(const QJsonValue &value)
{
    // An undefined value is a missing key, which reads as a null date just as an explicit null
    // does.
    if (value.isNull() || value.isUndefined())
        return CalendarDate();
    // toObject() gives an empty object for any other kind of value, which then fails the check on
    // its seconds.
    const QJsonObject o = value.toObject();
    const QJsonValue seconds = o.value(QStringLiteral("seconds"));
    const QJsonValue zone = o.value(QStringLiteral("timeZone"));
    if (!seconds.isDouble() || !std::isfinite(seconds.toDouble()) || !zone.isString())
        return std::nullopt;
    return CalendarDate(seconds.toDouble(), zone.toString());
}

// The names are the file format: changing one makes files already written unreadable. A new state
// needs a row here, or it is written as an empty name that fromJson() refuses.
const struct
{
    ProtocolRun::State state;
    const char *name;
} kStates[] = {
    {ProtocolRun::State::Running, "running"},     {ProtocolRun::State::Waiting, "waiting"},
    {ProtocolRun::State::Checklist, "checklist"}, {ProtocolRun::State::Finished, "finished"},
    {ProtocolRun::State::Stopped, "stopped"},
};

} // namespace

// Expects `started`, `ended` and `notes` to hold an entry for every step, as begin() and
// fromJson() leave them; only `endUnseen` may be shorter.
QByteArray toJson(const std::vector<ProtocolRun> &runs)
{
    QJsonArray list;
    for (const ProtocolRun &run : runs) {
        QJsonArray steps;
        for (int i = 0; i < run.stepCount(); ++i) {
            const ProtocolStep &s = run.protocol.steps[size_t(i)];
            QJsonArray amounts;
            for (const ProtocolAmount &a : s.amounts)
                amounts.append(QJsonObject{{QStringLiteral("reagent"), a.reagent},
                                           {QStringLiteral("amount"), a.amount},
                                           {QStringLiteral("unit"), a.unit},
                                           {QStringLiteral("detail"), a.detail}});
            QJsonObject step{{QStringLiteral("name"), s.name},
                             {QStringLiteral("seconds"), s.seconds},
                             {QStringLiteral("note"), s.note},
                             {QStringLiteral("waitForMe"), s.waitForMe},
                             {QStringLiteral("amounts"), amounts},
                             {QStringLiteral("started"), dateToJson(run.started[size_t(i)])},
                             {QStringLiteral("ended"), dateToJson(run.ended[size_t(i)])},
                             {QStringLiteral("userNote"), run.notes[size_t(i)]}};
            if (i < int(run.endUnseen.size()) && run.endUnseen[size_t(i)])
                step.insert(QStringLiteral("endNotSeen"), true);
            steps.append(step);
        }
        QString state;
        for (const auto &s : kStates)
            if (s.state == run.state)
                state = QLatin1String(s.name);
        list.append(QJsonObject{{QStringLiteral("name"), run.protocol.name},
                                {QStringLiteral("project"), run.protocol.project},
                                {QStringLiteral("description"), run.protocol.description},
                                {QStringLiteral("version"), run.protocol.version},
                                {QStringLiteral("label"), run.label},
                                {QStringLiteral("scale"), run.scale},
                                {QStringLiteral("state"), state},
                                {QStringLiteral("current"), run.current},
                                {QStringLiteral("experiment"), dateToJson(run.experimentKey)},
                                {QStringLiteral("steps"), steps}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("runs"), list}}).toJson();
}

std::optional<std::vector<ProtocolRun>> fromJson(const QByteArray &bytes, QString *error)
{
    // Returns nullopt, which converts to the function's own result, so each check can refuse in
    // one statement; the reason is written only when the caller asked for it.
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
    // An entry that is no object turns into an empty one, takes the defaults and is then refused
    // for its missing state.
    for (const QJsonValue &value : doc.object().value(QStringLiteral("runs")).toArray()) {
        const QJsonObject o = value.toObject();
        ProtocolRun run;
        run.id = id++;
        run.protocol.name = o.value(QStringLiteral("name")).toString();
        run.protocol.project = o.value(QStringLiteral("project")).toString();
        run.protocol.description = o.value(QStringLiteral("description")).toString();
        // A missing version or one that is no whole number becomes 1, and so does 0 or a negative
        // one.
        run.protocol.version = std::max(1, o.value(QStringLiteral("version")).toInt(1));
        run.label = o.value(QStringLiteral("label")).toString();
        run.scale = o.value(QStringLiteral("scale")).toDouble(1);
        // A missing scale has become 1 by now, so only a written value such as 0 or -2 is refused
        // here.
        if (!std::isfinite(run.scale) || run.scale <= 0)
            return failed(QStringLiteral("a run's scale is not a positive number"));
        const QString state = o.value(QStringLiteral("state")).toString();
        bool known = false;
        // Finished and stopped are known names but are not accepted: a run that is over has
        // nothing left to go on with.
        for (const auto &s : kStates)
            if (state == QLatin1String(s.name) && s.state != ProtocolRun::State::Finished &&
                s.state != ProtocolRun::State::Stopped) {
                run.state = s.state;
                known = true;
            }
        if (!known)
            return failed(QStringLiteral("a run has no valid state"));
        const auto experiment = dateFromJson(o.value(QStringLiteral("experiment")));
        if (!experiment)
            return failed(QStringLiteral("a run's experiment is not a date"));
        // May be null for a running run too; wantsExperiment() then says that its experiment is
        // still to be started.
        run.experimentKey = *experiment;
        for (const QJsonValue &stepValue : o.value(QStringLiteral("steps")).toArray()) {
            const QJsonObject s = stepValue.toObject();
            ProtocolStep step;
            step.name = s.value(QStringLiteral("name")).toString();
            // JSON numbers are read as doubles; a fraction is cut off, so 90.7 becomes 90. The
            // range is checked below, once the dates are read.
            step.seconds = qint64(s.value(QStringLiteral("seconds")).toDouble());
            step.note = s.value(QStringLiteral("note")).toString();
            step.waitForMe = s.value(QStringLiteral("waitForMe")).toBool();
            for (const QJsonValue &a : s.value(QStringLiteral("amounts")).toArray()) {
                const QJsonObject ao = a.toObject();
                ProtocolAmount amount{ao.value(QStringLiteral("reagent")).toString(),
                                      ao.value(QStringLiteral("amount")).toDouble(),
                                      ao.value(QStringLiteral("unit")).toString(),
                                      ao.value(QStringLiteral("detail")).toString()};
                if (!std::isfinite(amount.amount))
                    return failed(QStringLiteral("a run's amount is not a number"));
                step.amounts.push_back(amount);
            }
            const auto from = dateFromJson(s.value(QStringLiteral("started")));
            const auto to = dateFromJson(s.value(QStringLiteral("ended")));
            if (!from || !to || step.seconds < 0 || step.seconds > ProtocolLength::kMaxSeconds)
                return failed(QStringLiteral("a run's step cannot be read"));
            run.protocol.steps.push_back(step);
            // The per-step vectors grow together with the steps, so one index means the same step
            // in all of them. advance() and toJson() rely on that.
            run.started.push_back(*from);
            run.ended.push_back(*to);
            run.notes.push_back(s.value(QStringLiteral("userNote")).toString());
            run.endUnseen.push_back(s.value(QStringLiteral("endNotSeen")).toBool());
        }
        // The default -1 makes a missing or unusable index fail the check below, where 0 would
        // quietly send the run back to its first step.
        run.current = o.value(QStringLiteral("current")).toInt(-1);
        // State and step must fit each other. With 5 steps a waiting run may have `current` 3 but
        // not 4, as proceed() would start a step that does not exist. A checklist state needs a
        // checklist step, and a running one a timed step.
        if (run.protocol.steps.empty() || run.current < 0 || run.current >= run.stepCount() ||
            (run.state == ProtocolRun::State::Waiting && run.current + 1 >= run.stepCount()) ||
            (run.state == ProtocolRun::State::Checklist &&
             !run.protocol.steps[size_t(run.current)].isChecklist()) ||
            (run.state == ProtocolRun::State::Running &&
             run.protocol.steps[size_t(run.current)].isChecklist()))
            return failed(QStringLiteral("a run's current step is out of range"));
        runs.push_back(std::move(run));
    }
    // An empty list is a good result and differs from nullopt: the file was read and held no runs.
    return runs;
}

} // namespace ProtocolRunFile
