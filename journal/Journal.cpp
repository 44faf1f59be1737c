// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/Journal.h"

#include "common/JournalAppend.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/StoreFile.h"
#include "formats/FileWrite.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfdBundle.h"
#include "journal/JournalAutosave.h"
#include "journal/JournalLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

const QString Journal::kHeader = QStringLiteral("Corvantimble Logbook \r\r");
const QString Journal::kStoreFileName = QStringLiteral("Current Labjournal.rtfd");

Journal::Journal(QObject *parent) : Journal(Restore::Now, {}, parent) {}

Journal::Journal(Restore how, Reader reader, QObject *parent) : QObject(parent)
{
    m_reader = reader ? std::move(reader) : Reader(rtf::readRtfd);
    if (how == Restore::Now) {
        restore();
    } else {
        m_loading = true;
        connect(&m_restoring, &QFutureWatcherBase::finished, this, &Journal::finishRestore);
        if (how == Restore::InBackground)
            startRestore();
    }
    m_nc = &NotificationCenter::defaultCenter();
    // Ending the program waits for a restore under way, so that what was there is written
    // back whole, with the entries added meanwhile.
    m_nc->addObserver(this, Notifications::kWillTerminate, [this](const QVariant &) { save(); });
    m_nc->addObserver(this, Notifications::kSaveLabjournal, [this](const QVariant &) {
        if (m_loading)
            m_saveAfterRestore = true;
        else
            save();
    });
}

Journal::~Journal()
{
    if (m_nc)
        m_nc->removeObserver(this);
    if (m_loading && m_restoreStarted) {
        m_restoring.disconnect(this);
        m_restoring.waitForFinished();
        delete m_restoring.result().document;
    }
}

void Journal::startRestore()
{
    if (!m_loading || m_restoreStarted)
        return;
    m_restoreStarted = true;
    m_restoring.setFuture(
        QtConcurrent::run([reader = m_reader, path = storePath(), gui = thread()] {
            // A document of its own, handed to the GUI thread whole: nothing on this thread
            // touches the journal's objects.
            Restored r;
            auto *doc = new QTextDocument;
            doc->setUndoRedoEnabled(false);
            r.result = reader(path, doc);
            doc->moveToThread(gui);
            r.document = doc;
            return r;
        }));
}

QString Journal::storePath()
{
    return StoreFile::dataFolder() + QLatin1Char('/') + kStoreFileName;
}

QTextDocument *Journal::document()
{
    if (m_loading)
        finishRestore();
    return m_document;
}

bool Journal::wasRestored()
{
    if (m_loading)
        finishRestore();
    return m_restored;
}

void Journal::restore(int attempts)
{
    // A bundle that cannot be read is moved aside; the reader may then find a whole
    // leftover of an interrupted save (NAME.rtfd.new or .old), so it looks again.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Read once, straight into the document that becomes the journal's; pictures are
        // decoded when first shown.
        auto *doc = new QTextDocument;
        doc->setUndoRedoEnabled(false);
        const rtf::BundleResult result = m_reader(storePath(), doc);
        switch (adopt(doc, result)) {
        case Read::Done:
            return;
        case Read::Again:
            continue;
        case Read::Stop:
            break;
        }
        break;
    }
    startAnew();
}

Journal::Read Journal::adopt(QTextDocument *doc, const rtf::BundleResult &result)
{
    if (result.ok) {
        doc->setParent(this);
        doc->setUndoRedoEnabled(true);
        doc->setModified(false);
        m_document = doc;
        m_restored = true;
        qCInfo(lcJournal).noquote() << "Restoring labjournal";
        if (!result.warnings.isEmpty()) {
            StoreFile::reportFailure(
                Journal::tr("Parts of \"%1\" could not be read: %2")
                    .arg(kStoreFileName, result.warnings.join(QStringLiteral("; "))));
        }
        return Read::Done;
    }
    delete doc;
    if (result.notFound)
        return Read::Stop;
    bool dangling = false;
    const QString target = FileWrite::resolveLinks(storePath(), &dangling);
    if (dangling) {
        // A link into a synced folder that is not mounted yet: the link is kept.
        m_linkTargetMissing = true;
        StoreFile::tellUser(QCoreApplication::translate(
                                "StoreFile", "\"%1\" links to \"%2\", which is missing. The "
                                             "link is kept, and nothing is saved to it until "
                                             "its target is there.")
                                .arg(kStoreFileName, target));
        return Read::Stop;
    }
    const QString from = result.readFrom.isEmpty() ? storePath() : result.readFrom;
    return moveAside(from, result.error) ? Read::Again : Read::Stop;
}

void Journal::startAnew()
{
    m_document = new QTextDocument(this);
    clear();
    // The journal starts here: nothing before it to undo.
    m_document->clearUndoRedoStacks();
}

void Journal::finishRestore()
{
    if (!m_loading)
        return;
    m_loading = false;
    if (!m_restoreStarted) {
        restore(); // needed before the restore was started: read here and now
    } else {
        m_restoring.waitForFinished();
        const Restored restored = m_restoring.result();
        switch (adopt(restored.document, restored.result)) {
        case Read::Done:
            break;
        case Read::Again: // moved aside: the rest of the attempts here, as a restore at once does
            restore(kReadAttempts - 1);
            break;
        case Read::Stop:
            startAnew();
            break;
        }
    }
    emit loaded();
    // What came while the journal was being read goes in after it, in its order.
    for (const QStringList &pieces : std::exchange(m_heldEntries, {}))
        append(pieces);
    if (std::exchange(m_saveAfterRestore, false))
        save();
}

bool Journal::moveAside(const QString &from, const QString &reason)
{
    // Named after the store whatever leftover was read, so that no later read or save
    // takes it for the journal.
    const QString to = StoreFile::asidePath(storePath());
    if (QDir().rename(from, to)) {
        StoreFile::reportFailure(
            Journal::tr("Could not read the labjournal \"%1\" (%2). It was moved aside to "
                        "\"%3\"; a new labjournal is started.")
                .arg(QFileInfo(from).fileName(), reason, QFileInfo(to).fileName()));
        return true;
    }
    m_saveBlocked = true;
    StoreFile::reportFailure(
        Journal::tr("Could not read the labjournal \"%1\" (%2), nor move it aside. It is "
                    "left untouched and the labjournal is not saved.")
            .arg(QFileInfo(from).fileName(), reason));
    return false;
}

bool Journal::save(JournalAutosave *background)
{
    if (m_loading)
        finishRestore();
    auto fail = [](const QString &why) {
        StoreFile::reportFailure(Journal::tr("Could not save \"%1\": %2").arg(kStoreFileName, why));
        return false;
    };
    if (m_saveBlocked)
        return fail(Journal::tr("the existing labjournal could not be read and is kept as it is"));
    if (!QDir().mkpath(StoreFile::dataFolder()))
        return fail(Journal::tr("cannot create the folder \"%1\"").arg(StoreFile::dataFolder()));
    if (m_linkTargetMissing && !keepUnreadTargetAside())
        return false;
    // Autosave: the files go to disk on a worker thread. Every other save waits for a running
    // one and then writes the journal as it is now, so that nothing is lost at quit.
    if (background)
        return background->writeInBackground(storePath(), fail);
    JournalAutosave::finishAllBackgroundSaves();
    const rtf::BundleResult result = rtf::writeRtfd(m_document, storePath());
    if (!result.ok)
        return fail(result.error);
    return true;
}

bool Journal::keepUnreadTargetAside()
{
    bool dangling = false;
    const QString target = FileWrite::resolveLinks(storePath(), &dangling);
    auto fail = [](const QString &why) {
        StoreFile::reportFailure(Journal::tr("Could not save \"%1\": %2").arg(kStoreFileName, why));
        return false;
    };
    if (dangling)
        return fail(QCoreApplication::translate("StoreFile", "it links to \"%1\", which is missing")
                        .arg(target));
    if (QFileInfo::exists(target)) {
        const QString aside = StoreFile::asidePath(target, QStringLiteral("changed-elsewhere"));
        if (!QDir().rename(target, aside))
            return fail(QCoreApplication::translate(
                "StoreFile", "it was changed by another program and could not be moved aside"));
        StoreFile::tellUser(
            QCoreApplication::translate("StoreFile",
                                        "\"%1\" was changed by another program while this one had "
                                        "changes of its own. The other version was kept as \"%2\"; "
                                        "this program's version was saved.")
                .arg(kStoreFileName, QFileInfo(aside).fileName()));
    }
    m_linkTargetMissing = false;
    return true;
}

void Journal::append(const QStringList &pieces)
{
    if (m_loading) {
        m_heldEntries.append(pieces);
        return;
    }
    emit appended(appendJournalEntry(m_document, pieces).position());
}

void Journal::clear()
{
    if (m_loading)
        finishRestore();
    // Text, pictures, paragraph and character formats all go; the header is plain.
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.insertText(kHeader, QTextCharFormat());
    cursor.endEditBlock();
}
