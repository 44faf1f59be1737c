// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/Journal.h"

#include "common/JournalAppend.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/StoreFile.h"
#include "common/rtf/RtfAttachment.h"
#include "common/rtf/RtfdBundle.h"
#include "journal/JournalAutosave.h"
#include "journal/JournalLog.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

const QString Journal::kHeader = QStringLiteral("Corvantimble Logbook \r\r");
const QString Journal::kStoreFileName = QStringLiteral("Current Labjournal.rtfd");

Journal::Journal(QObject *parent) : QObject(parent), m_document(new QTextDocument(this))
{
    restore();
    m_nc = &NotificationCenter::defaultCenter();
    m_nc->addObserver(this, Notifications::kWillTerminate, [this](const QVariant &) { save(); });
    m_nc->addObserver(this, Notifications::kSaveLabjournal, [this](const QVariant &) { save(); });
}

Journal::~Journal()
{
    if (m_nc)
        m_nc->removeObserver(this);
}

QString Journal::storePath()
{
    return StoreFile::dataFolder() + QLatin1Char('/') + kStoreFileName;
}

void Journal::restore()
{
    // A bundle that cannot be read is moved aside; the reader may then find a whole
    // leftover of an interrupted save (NAME.rtfd.new or .old), so it looks again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Read once, straight into the journal (nothing to keep at start: a failed read is
        // replaced by a new journal below); pictures are decoded when first shown.
        m_document->setUndoRedoEnabled(false);
        const rtf::BundleResult result = rtf::readRtfd(storePath(), m_document);
        m_document->setUndoRedoEnabled(true);
        if (result.ok) {
            m_document->setModified(false);
            m_restored = true;
            qCInfo(lcJournal).noquote() << "Restoring labjournal";
            if (!result.warnings.isEmpty()) {
                StoreFile::reportFailure(
                    Journal::tr("Parts of \"%1\" could not be read: %2")
                        .arg(kStoreFileName, result.warnings.join(QStringLiteral("; "))));
            }
            return;
        }
        if (result.notFound)
            break;
        const QString from = result.readFrom.isEmpty() ? storePath() : result.readFrom;
        if (!moveAside(from, result.error))
            break;
    }
    clear();
    // The journal starts here: nothing before it to undo.
    m_document->clearUndoRedoStacks();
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
    auto fail = [](const QString &why) {
        StoreFile::reportFailure(Journal::tr("Could not save \"%1\": %2").arg(kStoreFileName, why));
        return false;
    };
    if (m_saveBlocked)
        return fail(Journal::tr("the existing labjournal could not be read and is kept as it is"));
    if (!QDir().mkpath(StoreFile::dataFolder()))
        return fail(Journal::tr("cannot create the folder \"%1\"").arg(StoreFile::dataFolder()));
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

void Journal::append(const QStringList &pieces)
{
    emit appended(appendJournalEntry(m_document, pieces).position());
}

void Journal::clear()
{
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
