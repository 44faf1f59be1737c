// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The data the crash-safety writer saves, as a function of a version number, so that the
// test can tell every file's content apart and check it byte for byte: version v of each
// store and of the journal differs from every other version in content and in size.

#include "common/ItemStore.h"
#include "common/StoreArchive.h"
#include "common/StoreFile.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfWriter.h"
#include "formats/rtf/RtfdBundle.h"
#include "experiments/Experiment.h"
#include "reminders/Reminder.h"
#include "todos/ToDo.h"

#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>

namespace crashcontent {

inline const QString kExperiments = QStringLiteral("Current Experiments.corvantimble");
inline const QString kToDos = QStringLiteral("Current ToDos.corvantimble");
inline const QString kReminders = QStringLiteral("Current Reminders.corvantimble");
inline const QString kProjects = QStringLiteral("Projectlist.corvantimble");
inline const QString kJournal = QStringLiteral("Current Labjournal.rtfd");

inline int recordCount(int version)
{
    return 40 + (version * 37) % 120;
}

inline CalendarDate keyDate(int version, int i)
{
    static const QTimeZone berlin("Europe/Berlin");
    return CalendarDate::fromFields(2024, 3, 15, 10, 30, 0, berlin)
        .addingTimeInterval(version * 3600.0 + i * 1.5);
}

inline void fillExperiments(ItemStore<Experiment> &store, int version)
{
    for (int i = 0; i < recordCount(version); ++i) {
        auto e = std::make_unique<Experiment>();
        e->setStartdate(keyDate(version, i));
        e->setName(QStringLiteral("v%1 incubation %2").arg(version).arg(i));
        e->setDescription(QStringLiteral("Sample %1 at 37 °C").arg(i));
        e->setProject(QStringLiteral("Project %1").arg(i % 5));
        e->setTime(600 + version + i);
        e->setDuration(QStringLiteral("0d 00h 10m"));
        e->setLogging(i % 2);
        store.insert(keyDate(version, i), std::move(e));
    }
}

inline void fillToDos(ItemStore<ToDo> &store, int version)
{
    for (int i = 0; i < recordCount(version + 1); ++i) {
        auto t = std::make_unique<ToDo>();
        t->setEntrydate(keyDate(version, i));
        t->setName(QStringLiteral("v%1 order %2").arg(version).arg(i));
        t->setDescription(QStringLiteral("Box of %1 tips").arg(96 + i));
        t->setProject(QStringLiteral("Project %1").arg(i % 3));
        t->setPriority(QStringLiteral("High"));
        t->setPriorityIndex(i % 3);
        store.insert(keyDate(version, i), std::move(t));
    }
}

inline void fillReminders(ItemStore<Reminder> &store, int version)
{
    for (int i = 0; i < recordCount(version + 2); ++i) {
        auto r = std::make_unique<Reminder>();
        r->setEntrydate(keyDate(version, i));
        r->setDuedate(keyDate(version, i + 1000));
        r->setName(QStringLiteral("v%1 feed cells %2").arg(version).arg(i));
        r->setDescription(QStringLiteral("Medium change in flask %1").arg(i));
        r->setProject(QStringLiteral("Project %1").arg(i % 4));
        r->setRepeats(QStringLiteral("Weekly"));
        r->setRepeatIndex(i % 12);
        r->setLogging(true);
        store.insert(keyDate(version, i), std::move(r));
    }
}

inline QStringList projectNames(int version)
{
    QStringList names;
    for (int i = 0; i < 5 + version % 40; ++i)
        names << QStringLiteral("v%1 project %2").arg(version).arg(i);
    return names;
}

inline QByteArray projectListBytes(int version)
{
    return encodeStringList(projectNames(version));
}

// A picture whose bytes depend on the version; noise keeps it from compressing (~10 KB).
inline QByteArray journalPicture(int version)
{
    QImage image(56, 56, QImage::Format_RGB32);
    quint32 x = 2463534242u ^ quint32(version);
    for (int row = 0; row < image.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int col = 0; col < image.width(); ++col) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            line[col] = 0xff000000 | (x & 0xffffff);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline void fillJournal(QTextDocument &doc, int version)
{
    doc.clear();
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Helvetica")});
    plain.setFontPointSize(12);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Corvantimble Logbook \r\r"), plain);
    for (int i = 0; i < 60 + version % 150; ++i) {
        c.insertText(QStringLiteral("v%1 entry %2: ").arg(version).arg(i), bold);
        c.insertText(QStringLiteral("finished the incubation of sample %1 at 37 °C\r").arg(i),
                     plain);
        if (i == 50)
            rtf::insertAttachment(c, journalPicture(version));
    }
}

// The bytes ItemStore::store() writes for a store filled by `fill`.
template <class Record> QByteArray storeBytes(void (*fill)(ItemStore<Record> &, int), int version)
{
    ItemStore<Record> store(QStringLiteral("unused"));
    fill(store, version);
    std::vector<std::pair<CalendarDate, const Record *>> entries;
    for (int row = 0; row < store.count(); ++row)
        entries.emplace_back(store.keyAt(row), store.recordAt(row));
    return encodeStore<Record>(entries);
}

// Builds everything a save builds, without writing: the first save after start-up then
// takes as long as every later one (time zones, fonts and image plug-ins are loaded).
inline void warmUp(int version)
{
    storeBytes<Experiment>(&fillExperiments, version);
    storeBytes<ToDo>(&fillToDos, version);
    storeBytes<Reminder>(&fillReminders, version);
    projectListBytes(version);
    QTextDocument doc;
    fillJournal(doc, version);
    rtf::writeRtf(&doc);
}

// Writes version `version` of every file the way the program saves them. False, with the
// reason, when a write failed.
inline bool saveAll(int version, QString *error)
{
    {
        ItemStore<Experiment> store(kExperiments);
        fillExperiments(store, version);
        if (!store.store())
            return *error = kExperiments, false;
    }
    {
        ItemStore<ToDo> store(kToDos);
        fillToDos(store, version);
        if (!store.store())
            return *error = kToDos, false;
    }
    {
        ItemStore<Reminder> store(kReminders);
        fillReminders(store, version);
        if (!store.store())
            return *error = kReminders, false;
    }
    if (!StoreFile(kProjects).write(projectListBytes(version), error))
        return false;
    QTextDocument doc;
    fillJournal(doc, version);
    const rtf::BundleResult written =
        rtf::writeRtfd(&doc, StoreFile::dataFolder() + QLatin1Char('/') + kJournal);
    if (!written.ok)
        return *error = written.error, false;
    return true;
}

} // namespace crashcontent
