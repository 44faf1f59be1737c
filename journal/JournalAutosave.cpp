// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalAutosave.h"

#include "formats/Clock.h"

#include <QEvent>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
QList<JournalAutosave *> &instances()
{
    static QList<JournalAutosave *> list; // GUI thread only
    return list;
}
} // namespace

JournalAutosave::JournalAutosave(QTextEdit *journal, std::function<bool()> save, QObject *parent)
    : QObject(parent), m_journal(journal), m_save(std::move(save)), m_quiet(new QTimer(this)),
      m_firstUnsaved(std::numeric_limits<double>::quiet_NaN()), m_writer(rtf::writeSnapshot)
{
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(quietMilliseconds);
    connect(m_quiet, &QTimer::timeout, this, &JournalAutosave::saveIfChanged);
    connect(journal->document(), &QTextDocument::contentsChanged, this, &JournalAutosave::changed);
    journal->installEventFilter(this);
    // One worker: writes of the one bundle never overlap.
    m_pool.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] { completed(true); });
    instances().append(this);
}

JournalAutosave::~JournalAutosave()
{
    instances().removeOne(this);
    m_watcher.disconnect(this);
    m_pool.waitForDone();
}

void JournalAutosave::watchTabs(QTabWidget *tabs)
{
    if (tabs)
        connect(tabs, &QTabWidget::currentChanged, this, [this] { saveIfChanged(); });
}

void JournalAutosave::changed()
{
    // Every keystroke starts the quiet period again: the save waits for a pause, but never
    // longer than the longest wait after the first change it would save.
    const double now = Clock::current().now();
    if (std::isnan(m_firstUnsaved))
        m_firstUnsaved = now;
    const double left = longestWaitMilliseconds - (now - m_firstUnsaved) * 1000.0;
    // Due now: saved once the keystroke is handled.
    m_quiet->start(int(std::clamp<double>(std::ceil(left), 0, quietMilliseconds)));
    // The window is known only once the view is shown in one.
    if (!m_window && m_journal && m_journal->window() != m_journal) {
        m_window = m_journal->window();
        m_window->installEventFilter(this);
    }
}

bool JournalAutosave::isPending() const
{
    return m_quiet->isActive();
}

bool JournalAutosave::saveIfChanged()
{
    m_quiet->stop();
    m_firstUnsaved = std::numeric_limits<double>::quiet_NaN();
    if (!m_journal || !m_journal->document()->isModified())
        return true;
    if (!m_save || !m_save())
        return false; // the store has told the user; the next change tries again
    m_journal->document()->setModified(false);
    return true;
}

bool JournalAutosave::writeInBackground(const QString &path, FailureReport reportFailure)
{
    if (m_writing) {
        // The newest request wins: its snapshot is taken when the running write is done.
        m_held = true;
        m_heldPath = path;
        m_heldReport = std::move(reportFailure);
        return true;
    }
    start(path, std::move(reportFailure));
    return true;
}

void JournalAutosave::start(const QString &path, FailureReport reportFailure)
{
    if (!m_journal)
        return;
    // The only part that reads the document, so the only part on this thread.
    rtf::BundleSnapshot snapshot = rtf::takeSnapshot(m_journal->document());
    m_writing = true;
    m_report = std::move(reportFailure);
    m_watcher.setFuture(
        QtConcurrent::run(&m_pool, [writer = m_writer, snapshot = std::move(snapshot), path] {
            return writer(snapshot, path);
        }));
}

bool JournalAutosave::completed(bool startHeld)
{
    if (!m_writing || !m_watcher.future().isFinished())
        return true; // a finished signal of a write already waited for
    m_writing = false;
    const rtf::BundleResult result = m_watcher.future().result();
    const FailureReport report = std::exchange(m_report, {});
    if (!result.ok) {
        // Changed again, so that the next pause or quit writes it.
        if (m_journal)
            m_journal->document()->setModified(true);
        if (report)
            report(result.error);
    }
    if (startHeld && m_held) {
        m_held = false;
        start(m_heldPath, std::exchange(m_heldReport, {}));
    }
    return result.ok;
}

bool JournalAutosave::finishBackgroundSave()
{
    m_held = false;
    m_heldReport = {};
    if (!m_writing)
        return true;
    m_watcher.waitForFinished();
    return completed(false);
}

void JournalAutosave::finishAllBackgroundSaves()
{
    for (JournalAutosave *a : std::as_const(instances()))
        a->finishBackgroundSave();
}

bool JournalAutosave::isWriting() const
{
    return m_writing;
}

void JournalAutosave::setBundleWriter(BundleWriter writer)
{
    m_writer = std::move(writer);
}

bool JournalAutosave::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_window && event->type() == QEvent::WindowDeactivate) ||
        (watched == m_journal && event->type() == QEvent::FocusOut))
        saveIfChanged();
    return QObject::eventFilter(watched, event);
}
