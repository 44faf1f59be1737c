// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/rtf/RtfdBundle.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class JournalAutosave;
class NotificationCenter;
class QTextDocument;

// The lab journal: the one owner of the journal's document, restored from
// "Current Labjournal.rtfd" in the data folder when it is created and written back on
// "saveLabjournal" and at termination. Every page adds its entries through append(); the
// Labjournal page shows and edits the document.
//
// At program start the journal may be restored in the background: the bundle is read into a
// document of its own on a worker thread while the window comes up (from the constructor on,
// or from startRestore() on), and becomes the journal's document when it is complete
// (loaded()). Until then nothing writes the store: entries appended meanwhile are kept and go
// in after the restored text, a "saveLabjournal" is made once the journal is there, and
// whatever needs the document itself (document(), save() at termination, clear()) first waits
// for the restore to finish.
class Journal : public QObject
{
    Q_OBJECT

public:
    static const QString kHeader;        // "Corvantimble Logbook \r\r"
    static const QString kStoreFileName; // "Current Labjournal.rtfd"

    // How the store is read: into a document of its own, on the thread given that document.
    using Reader = std::function<rtf::BundleResult(const QString &path, QTextDocument *doc)>;
    enum class Restore {
        Now,          // in the constructor
        InBackground, // on a worker thread, from the constructor on; see above
        OnStart,      // the same from startRestore() on (read at once when needed before)
    };

    // Restores the journal, or starts it with the header; registers the save observers.
    explicit Journal(QObject *parent = nullptr);
    // The reader defaults to rtf::readRtfd; tests hold it to watch a restore under way.
    explicit Journal(Restore restore, Reader reader = {}, QObject *parent = nullptr);
    // Waits for a background restore (its outcome is dropped).
    ~Journal() override;

    // Starts the background restore of a journal made with Restore::OnStart.
    void startRestore();

    // $HOME/Documents/Corvantimble Data/Current Labjournal.rtfd.
    static QString storePath();

    // The journal's document; waits for a background restore to finish.
    QTextDocument *document();
    // Whether the journal is there (restored or started anew), i.e. no restore is under way.
    bool isLoaded() const { return !m_loading; }
    // Whether the store was read, or the journal started anew with the header; waits for a
    // background restore.
    bool wasRestored();

    // Adds an entry by the journal's append rule (common/JournalAppend.h): in front of the
    // journal's final return, each piece typed in with the character format in force there,
    // one undo step. Not saved: the writers of item entries post "saveLabjournal" afterwards.
    // During a background restore the entry is kept and added once the journal is there.
    void append(const QStringList &pieces);

    // Writes the journal to the store. A failure is shown to the user; false then.
    // Given the autosave, only the RTF is made now and the files are written on its worker
    // (a failure is shown when it is done); any other save first waits for a running one.
    bool save(JournalAutosave *background = nullptr);
    // Replaces the whole journal, text, pictures and formatting, with the header, as one
    // edit that can be undone.
    void clear();

signals:
    // The document is there; emitted once, before the entries appended meanwhile go in.
    // Only a background restore emits it.
    void loaded();
    // An entry went in; the position just after it, where the user goes on typing.
    void appended(int position);

private:
    struct Restored
    {
        QTextDocument *document = nullptr; // without parent, on the GUI thread
        rtf::BundleResult result;
    };
    static constexpr int kReadAttempts = 3;
    enum class Read { Done, Again, Stop };
    // Reads the store until it is read or nothing more is found, else starts anew.
    void restore(int attempts = kReadAttempts);
    // Takes one read's outcome: the document becomes the journal's (Done), or it is dropped
    // and the unreadable bundle moved aside (Again: look for a leftover) or not (Stop).
    Read adopt(QTextDocument *doc, const rtf::BundleResult &result);
    void startAnew();
    void finishRestore();
    bool moveAside(const QString &from, const QString &reason);
    bool keepUnreadTargetAside();

    Reader m_reader;
    QTextDocument *m_document = nullptr; // child of this
    bool m_loading = false;
    bool m_restoreStarted = false;
    QFutureWatcher<Restored> m_restoring;
    QList<QStringList> m_heldEntries; // appended during the restore
    bool m_saveAfterRestore = false;  // a "saveLabjournal" came during the restore
    NotificationCenter *m_nc = nullptr;
    // An unreadable journal that could not be moved aside: saving would overwrite it.
    bool m_saveBlocked = false;
    // The store is a link whose target was missing when it was read: it was not read, so a
    // target that shows up later is kept aside before the first save writes there.
    bool m_linkTargetMissing = false;
    bool m_restored = false;
};
