// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class JournalAutosave;
class NotificationCenter;
class QTextDocument;

// The lab journal: the one owner of the journal's document, restored from
// "Current Labjournal.rtfd" in the data folder when it is created and written back on
// "saveLabjournal" and at termination. Every page adds its entries through append(); the
// Labjournal page shows and edits the document.
class Journal : public QObject
{
    Q_OBJECT

public:
    static const QString kHeader;        // "Corvantimble Logbook \r\r"
    static const QString kStoreFileName; // "Current Labjournal.rtfd"

    // Restores the journal, or starts it with the header; registers the save observers.
    explicit Journal(QObject *parent = nullptr);
    ~Journal() override;

    // $HOME/Documents/Corvantimble Data/Current Labjournal.rtfd.
    static QString storePath();

    QTextDocument *document() const { return m_document; }
    // Whether the store was read, or the journal started anew with the header.
    bool wasRestored() const { return m_restored; }

    // Adds an entry by the journal's append rule (common/JournalAppend.h): in front of the
    // journal's final return, each piece typed in with the character format in force there,
    // one undo step. Not saved: the writers of item entries post "saveLabjournal" afterwards.
    void append(const QStringList &pieces);

    // Writes the journal to the store. A failure is shown to the user; false then.
    // Given the autosave, only the RTF is made now and the files are written on its worker
    // (a failure is shown when it is done); any other save first waits for a running one.
    bool save(JournalAutosave *background = nullptr);
    // Replaces the whole journal, text, pictures and formatting, with the header, as one
    // edit that can be undone.
    void clear();

signals:
    // An entry went in; the position just after it, where the user goes on typing.
    void appended(int position);

private:
    void restore();
    bool moveAside(const QString &from, const QString &reason);

    QTextDocument *m_document; // child of this
    NotificationCenter *m_nc = nullptr;
    // An unreadable journal that could not be moved aside: saving would overwrite it.
    bool m_saveBlocked = false;
    bool m_restored = false;
};
