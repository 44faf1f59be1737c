// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolLibrary.h"

#include "formats/Clock.h"
#include "protocols/ProtocolRunFile.h"
#include "protocols/ProtocolText.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

// Keeps the stored protocols and the runs under way, saves both and reports changes by signals.
// Editing a version that has been run adds a new version, because a journal entry names the old
// one. A run is moved on by the user's commands or by news of its experiment; each such move
// changes the run, launches the next experiment if one is wanted and ends in settle(), which saves
// and either reports the run or removes it with its journal entry. startExperiment must be set
// before a step that wants an experiment is reached.
ProtocolLibrary::ProtocolLibrary(QObject *parent)
    : QObject(parent), m_runsFile(ProtocolRunFile::kFileName)
{
    m_store.load();
    StoreFile::ReadResult read = m_runsFile.read();
    if (read.status == StoreFile::ReadStatus::Read) {
        QString error;
        auto runs = ProtocolRunFile::fromJson(read.data, &error);
        if (runs) {
            m_runs = std::move(*runs);
            // Three runs read make 4 the next id. This counts on the ids read from the file being
            // no higher than their number.
            m_nextId = int(m_runs.size()) + 1;
        } else {
            // The list stays empty when the file cannot be parsed. The file is moved aside with
            // the reason now, before any new run is written under its name.
            m_runsFile.moveAside(error);
        }
    }
}

ProtocolLibrary::~ProtocolLibrary() = default;

// --- Protocols -----------------------------------------------------------------------------

ProtocolLibrary::Saved ProtocolLibrary::add(Protocol protocol)
{
    protocol.name = m_store.freeName(protocol.name.trimmed());
    // Copied because the protocol is moved into the store below, and the caller needs the name it
    // really got.
    const QString name = protocol.name;
    const CalendarDate now = Clock::nowDate();
    if (protocol.versionDate.isNull())
        protocol.versionDate = now;
    const CalendarDate key = m_store.insert(now, std::move(protocol));
    const SaveResult saved = m_store.save();
    // Sent even when saving failed: the protocol is in the store in any case, and the returned
    // result carries the failure.
    emit protocolAdded(key);
    return {key, name, bool(saved), saved.message};
}

ProtocolLibrary::Updated ProtocolLibrary::update(const CalendarDate &key, Protocol content)
{
    const int row = m_store.rowOfKey(key);
    Protocol *stored = m_store.at(row);
    if (!stored)
        return {};
    content.name = content.name.trimmed();
    // Another protocol's name is not taken over.
    const int same = m_store.rowOfName(content.name);
    // A match on the protocol's own row is no clash, so keeping the name, or changing it only
    // slightly, does not make freeName() pick another.
    if (same >= 0 && same != row)
        content.name = m_store.freeName(content.name);
    Change change = Change::Edited;
    // There are three cases. With the same content only the name is taken over, so a rename alone
    // makes no new version. With other content, a version that has been run gets a successor, and
    // one that has not is overwritten in place.
    if (stored->sameContent(content)) {
        change = stored->name == content.name ? Change::Unchanged : Change::Edited;
        stored->name = content.name;
    } else if (stored->versionRun) {
        stored->name = content.name;
        stored->addVersion(content, Clock::nowDate());
        change = Change::NewVersion;
    } else {
        stored->name = content.name;
        stored->project = content.project;
        stored->description = content.description;
        stored->steps = content.steps;
    }
    // Copied before sorting, after which `stored` may point at another protocol.
    const QString name = stored->name;
    // Nothing is written or signalled when nothing changed, and the result counts as saved.
    if (change == Change::Unchanged)
        return {change, name, true};
    m_store.sort();
    const bool saved = m_store.store();
    emit protocolChanged(key);
    return {change, name, saved};
}

bool ProtocolLibrary::remove(const CalendarDate &key)
{
    const int row = m_store.rowOfKey(key);
    if (row < 0)
        return false;
    m_store.removeAt(row);
    const bool saved = m_store.store();
    emit protocolRemoved(key);
    return saved;
}

void ProtocolLibrary::sortBy(const QString &column)
{
    if (column == QLatin1String("name") || column.isEmpty()) {
        m_store.sort();
    } else {
        // A column other than "steps" and "total" sorts by project, without regard to case.
        m_store.sortBy([column](const Protocol &a, const Protocol &b) {
            if (column == QLatin1String("steps"))
                return a.steps.size() < b.steps.size();
            if (column == QLatin1String("total"))
                return a.totalSeconds() < b.totalSeconds();
            return QString::compare(a.project, b.project, Qt::CaseInsensitive) < 0;
        });
    }
    emit protocolsReordered();
}

ProtocolLibrary::Imported ProtocolLibrary::importBytes(const QByteArray &bytes)
{
    Imported result;
    ProtocolText::ProtocolResult parsed = ProtocolText::parseFile(bytes);
    if (!parsed.ok()) {
        result.message = parsed.error;
        return result;
    }
    Protocol &incoming = parsed.protocol;
    result.ok = true;
    // Both texts are made now, since the steps are moved away when the protocol is added as new.
    result.stepsShown = ProtocolText::stepsAsRead(incoming.steps, true);
    result.stepsEnglish = ProtocolText::stepsAsRead(incoming.steps, false);
    const int row = m_store.rowOfName(incoming.name);
    if (Protocol *stored = m_store.at(row)) {
        result.key = m_store.keyAt(row);
        result.name = stored->name;
        // Only the steps are compared. A file that differs in nothing but project or description
        // changes nothing here.
        if (stored->steps == incoming.steps) {
            result.kind = Imported::Kind::Unchanged;
            result.version = stored->version;
            result.message =
                userMessage("ProtocolLibrary", "The protocol \"%1\" is here already with the same "
                                               "steps (version %2): nothing was changed.")
                    .arg(stored->name)
                    .arg(stored->version);
            return result;
        }
        // Unlike update(), an import with other steps adds a version even when the stored one has
        // not been run.
        stored->addVersion(incoming, Clock::nowDate());
        result.kind = Imported::Kind::NewVersion;
        result.version = stored->version;
        result.message =
            userMessage("ProtocolLibrary", "The protocol \"%1\" had other steps: the import is its "
                                           "version %2.")
                .arg(stored->name)
                .arg(stored->version);
        result.saved = m_store.save();
        if (!result.saved)
            result.message += userMessage("ProtocolLibrary", "It could not be saved.");
        emit protocolChanged(result.key);
        return result;
    }
    // Counted before the move, for the message below.
    const qsizetype steps = incoming.steps.size();
    const Saved saved = add(std::move(incoming));
    result.saved = saved.saved ? SaveResult::ok() : SaveResult::failed(saved.message);
    result.key = saved.key;
    result.name = saved.name;
    result.message =
        steps == 1 ? userMessage("ProtocolLibrary", "Imported the protocol \"%1\" with 1 step.")
                         .arg(saved.name)
                   : userMessage("ProtocolLibrary", "Imported the protocol \"%1\" with %2 steps.")
                         .arg(saved.name)
                         .arg(steps);
    if (!saved.saved)
        result.message += userMessage("ProtocolLibrary", "It could not be saved.");
    return result;
}

ProtocolLibrary::Imported ProtocolLibrary::importFile(const QString &path)
{
    Imported refused;
    const QFileInfo info(path);
    // A folder exists too, so it has to be recognised before the check for a missing file to get
    // its own message.
    if (info.isDir()) {
        refused.message =
            userMessage("ProtocolLibrary", "\"%1\" is a folder, not a protocol file.").arg(path);
        return refused;
    }
    if (!info.exists()) {
        refused.message = userMessage("ProtocolLibrary", "There is no file \"%1\".").arg(path);
        return refused;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refused.message = userMessage("ProtocolLibrary", "Could not open \"%1\": %2")
                              .arg(path)
                              .arg(file.errorString());
        return refused;
    }
    // Reads one byte more than allowed, so that a file that is too large goes over the limit in
    // fromJson() instead of being cut off and taken for whole. No more than that is held in
    // memory.
    return importBytes(file.read(ProtocolText::kMaxFileBytes + 1));
}

// --- Runs ----------------------------------------------------------------------------------

const ProtocolRun *ProtocolLibrary::run(int id) const
{
    // The pointer returned leads into the vector of runs, so it is good only until a run is added
    // or removed.
    for (const ProtocolRun &r : m_runs)
        if (r.id == id)
            return &r;
    return nullptr;
}

ProtocolRun *ProtocolLibrary::findRun(int id)
{
    return const_cast<ProtocolRun *>(std::as_const(*this).run(id));
}

ProtocolRun *ProtocolLibrary::findByExperiment(const CalendarDate &key)
{
    // Only a run in the Running state is matched, so news of an experiment that no run is waiting
    // for finds nothing and is ignored.
    for (ProtocolRun &r : m_runs)
        if (r.state == ProtocolRun::State::Running && !r.experimentKey.isNull() &&
            r.experimentKey.compare(key) == 0)
            return &r;
    return nullptr;
}

bool ProtocolLibrary::launch(ProtocolRun &run, UserMessage *error)
{
    // A step that wants no experiment, or a run with nothing left to start, counts as success.
    if (!run.wantsExperiment())
        return true;
    std::optional<CalendarDate> key;
    // A missing hook is treated like a refused start: the key stays empty and the run is stopped
    // below. The caller still has to settle or drop the run.
    if (startExperiment)
        key = startExperiment(run.request());
    if (!key) {
        run.stop(Clock::nowDate());
        if (error)
            *error =
                userMessage("ProtocolRun", "The step \"%1\" could not be started as an experiment.")
                    .arg(run.request().name);
        return false;
    }
    run.experimentKey = *key;
    return true;
}

int ProtocolLibrary::startRun(const CalendarDate &key, const QString &label, double scale,
                              UserMessage *error, SaveResult *saved)
{
    const int row = m_store.rowOfKey(key);
    const Protocol *protocol = m_store.at(row);
    if (!protocol) {
        if (error)
            *error = userMessage("ProtocolController", "There is no such protocol.");
        return 0;
    }
    SaveResult runSaved;
    // The other overload does the work. The protocol is marked as run only after that succeeded,
    // so a failed start does not cause a new version at the next edit.
    const int id = startRun(*protocol, label, scale, error, &runSaved);
    // The next edit of this version makes a new one: the run's journal entry names it.
    if (id != 0 && !protocol->versionRun) {
        m_store.at(row)->versionRun = true;
        const SaveResult stored = m_store.save();
        // If both saves fail, the message about the run is the one that is kept.
        if (runSaved && !stored)
            runSaved = stored;
        emit protocolChanged(key);
    }
    if (saved)
        *saved = runSaved;
    return id;
}

int ProtocolLibrary::startRun(const Protocol &protocol, const QString &label, double scale,
                              UserMessage *error, SaveResult *saved)
{
    const CalendarDate now = Clock::nowDate();
    ProtocolRun run;
    // The id is used up even if the start fails, so ids may have gaps but are not given out twice
    // in a session.
    run.id = m_nextId++;
    // The run keeps its own copy, so editing or removing the protocol later does not alter its
    // steps.
    run.protocol = protocol;
    run.label = ProtocolText::foldControls(label).simplified();
    if (run.label.isEmpty())
        run.label = ProtocolRun::defaultLabel(now);
    // A scale of 0, a negative one or one that is not finite becomes 1, while 0.5 is kept.
    run.scale = std::isfinite(scale) && scale > 0 ? scale : 1;
    if (!run.begin(now)) {
        if (error)
            *error =
                userMessage("ProtocolRun", "The protocol \"%1\" has no steps.").arg(protocol.name);
        return 0;
    }
    m_runs.push_back(run);
    const int id = run.id;
    // Launched on the element in the list, not on the local `run`, because the experiment's key is
    // written into it and has to be there when the runs are saved.
    if (!launch(m_runs.back(), error)) {
        // Nothing ran: no journal entry for it.
        m_runs.pop_back();
        saveRuns();
        return 0;
    }
    const SaveResult written = writeRuns();
    if (saved)
        *saved = written;
    emit runAdded(id);
    // Looked up again by id, since whoever receives runAdded may have changed the list.
    if (const ProtocolRun *added = this->run(id); added && added->needsUser())
        emit runNeedsUser(id);
    return id;
}

bool ProtocolLibrary::settle(int id)
{
    ProtocolRun *run = findRun(id);
    if (!run)
        return false;
    if (run->isOver()) {
        // The journal text is taken before the run is erased, as `run` is not valid afterwards.
        // The list is saved before the signals go out, so receivers find the run gone.
        const QStringList pieces = run->journalPieces(Clock::nowDate());
        // The distance from the start of the data is the index: for the third run it is 2.
        m_runs.erase(m_runs.begin() + (run - m_runs.data()));
        const bool saved = saveRuns();
        emit journalEntry(pieces);
        emit runRemoved(id);
        return saved;
    }
    const bool saved = saveRuns();
    emit runChanged(id);
    // The run is looked up anew because a receiver of runChanged may have moved it on or ended it.
    if (const ProtocolRun *after = this->run(id); after && after->needsUser())
        emit runNeedsUser(id);
    return saved;
}

bool ProtocolLibrary::proceed(int id)
{
    ProtocolRun *run = findRun(id);
    if (!run || !run->proceed(Clock::nowDate()))
        return false;
    // The outcome is not needed here: a failed launch has stopped the run, and settle() deals with
    // it in that state.
    launch(*run);
    return settle(id);
}

bool ProtocolLibrary::tick(int id)
{
    ProtocolRun *run = findRun(id);
    if (!run || run->state != ProtocolRun::State::Checklist)
        return false;
    // Only a tick that returns true leads to a launch, but settle() saves and reports the run
    // after each one.
    if (run->tick(Clock::nowDate()))
        launch(*run);
    return settle(id);
}

bool ProtocolLibrary::stopRun(int id)
{
    ProtocolRun *run = findRun(id);
    if (!run)
        return false;
    run->stop(Clock::nowDate());
    return settle(id);
}

bool ProtocolLibrary::setNote(int id, int step, const QString &note)
{
    ProtocolRun *run = findRun(id);
    // False also stands for an unknown run, a step out of range or a note that is the same as
    // before. Nothing is written then.
    if (!run || step < 0 || step >= run->stepCount() || run->notes[size_t(step)] == note)
        return false;
    run->notes[size_t(step)] = note;
    const bool saved = saveRuns();
    emit runChanged(id);
    return saved;
}

void ProtocolLibrary::experimentEnded(const CalendarDate &key)
{
    ProtocolRun *run = findByExperiment(key);
    if (!run)
        return;
    const int id = run->id;
    if (run->stepEnded(Clock::nowDate()))
        launch(*run);
    settle(id);
}

void ProtocolLibrary::experimentFoundOver(const CalendarDate &key)
{
    ProtocolRun *run = findByExperiment(key);
    if (!run)
        return;
    const int id = run->id;
    // Takes the same path as experimentEnded(), except that the run is told that the end was only
    // discovered, not heard as it happened.
    if (run->stepFoundOver(Clock::nowDate()))
        launch(*run);
    settle(id);
}

void ProtocolLibrary::experimentGone(const CalendarDate &key)
{
    if (ProtocolRun *run = findByExperiment(key)) {
        run->stop(Clock::nowDate());
        settle(run->id);
    }
}

void ProtocolLibrary::experimentRefiled(const CalendarDate &key, const CalendarDate &newKey)
{
    if (ProtocolRun *run = findByExperiment(key)) {
        // The run stays at its step and only follows another key, so there is nothing to settle.
        // Saving at once matters, because a key that the experiment list no longer knows is taken
        // for an ended experiment at the next start.
        run->experimentKey = newKey;
        saveRuns();
        emit runChanged(run->id);
    }
}

SaveResult ProtocolLibrary::writeRuns()
{
    // Nothing under way and nothing on disk: no file to create.
    if (m_runs.empty() && !QFile::exists(m_runsFile.path()))
        return SaveResult::ok();
    QString why;
    // An empty list is written too when the file exists, or runs that are over would come back at
    // the next start.
    if (m_runsFile.write(ProtocolRunFile::toJson(m_runs), &why))
        return SaveResult::ok();
    return SaveResult::failed(
        userMessage("StoreFile", "Could not save \"%1\": %2").arg(m_runsFile.fileName()).arg(why));
}
