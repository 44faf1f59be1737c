// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/rtf/RtfdBundle.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>

class QTabWidget;
class QTextEdit;
class QTimer;

// Saves the journal as the user writes, so that a crash, a kill or a power cut loses at most
// the last few seconds of typing: a short while after the typing stops, at the latest a few
// seconds after the first change not saved while the typing goes on, when the window loses
// focus and when another page is shown. Only a journal changed since the last
// save is written. The save itself is the caller's (the journal page's store); a successful
// save marks the document unmodified.
//
// The save function may hand the writing back with writeInBackground: only the RTF text is
// made on the GUI thread, the files are written on a worker thread, so that typing goes on
// meanwhile. One write runs at a time; a save asked for while one runs is held and made,
// from the journal as it is then, when the running one is done. A save that must be complete
// when it returns (at quit) calls finishBackgroundSave first and then writes itself.
class JournalAutosave : public QObject
{
    Q_OBJECT

public:
    static constexpr int quietMilliseconds = 2000;
    // The longest a change waits for its save while the typing never pauses.
    static constexpr int longestWaitMilliseconds = 5000;
    // The file work of a background save; rtf::writeSnapshot unless set otherwise.
    using BundleWriter =
        std::function<rtf::BundleResult(const rtf::BundleSnapshot &, const QString &)>;
    using FailureReport = std::function<void(const QString &error)>;

    JournalAutosave(QTextEdit *journal, std::function<bool()> save, QObject *parent = nullptr);
    // Waits for a running background write (its outcome is not reported any more).
    ~JournalAutosave() override;

    // Showing another page of the tabs saves the journal.
    void watchTabs(QTabWidget *tabs);

    // Saves when the journal changed since the last save. Returns whether it is saved now
    // (or, for a background save, whether its write is under way).
    // What the quiet timer, the focus loss and the page switch call.
    bool saveIfChanged();
    // Whether a save is waiting for the typing to pause.
    bool isPending() const;

    // For the save function: takes the journal's RTF and attachments now and writes them as
    // the bundle at path on the worker thread, or after the running write when one runs.
    // A failed write calls reportFailure on this object's thread and marks the journal
    // changed again. Returns true: the outcome comes later.
    bool writeInBackground(const QString &path, FailureReport reportFailure);
    // Waits for a running background write and reports its failure as usual; a held one is
    // dropped, the caller writing the journal as it is now. Returns whether the write that
    // ran (if any) succeeded.
    bool finishBackgroundSave();
    // finishBackgroundSave for every autosave there is: what a save that writes the journal
    // itself calls first.
    static void finishAllBackgroundSaves();
    // Whether a background write runs.
    bool isWriting() const;

    void setBundleWriter(BundleWriter writer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changed();
    void start(const QString &path, FailureReport reportFailure);
    bool completed(bool startHeld);

    QPointer<QTextEdit> m_journal;
    std::function<bool()> m_save;
    QTimer *m_quiet;
    // When the oldest change not yet saved was made (Clock seconds), or NaN when none waits.
    double m_firstUnsaved;
    QPointer<QObject> m_window;

    BundleWriter m_writer;
    QThreadPool m_pool;
    QFutureWatcher<rtf::BundleResult> m_watcher;
    bool m_writing = false;
    FailureReport m_report; // of the running write
    bool m_held = false;
    QString m_heldPath;
    FailureReport m_heldReport;
};
