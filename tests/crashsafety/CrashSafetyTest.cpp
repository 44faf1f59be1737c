// SPDX-License-Identifier: GPL-3.0-or-later
// Kills a process with SIGKILL while it saves the stores and the journal, again and again,
// and checks after every kill that each file reads back whole: byte for byte one of the two
// versions that can be on disk (the last one saved completely, or the one being saved), and
// the journal with its text and picture intact, wherever the reader finds it.
//
// CORVANTIMBLE_CRASH_ROUNDS (default 200) sets the number of kills, CORVANTIMBLE_CRASH_SEED
// the seed of the random delays (0-30 ms after the writer is ready); the seed is printed.
#include "CrashContent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <thread>

namespace {

using namespace crashcontent;

struct Expected
{
    QByteArray experiments, toDos, reminders, projects;
    QString journalText;
    QByteArray picture;
};

const Expected &expected(int version)
{
    static std::map<int, Expected> cache;
    auto it = cache.find(version);
    if (it == cache.end()) {
        Expected e;
        e.experiments = storeBytes<Experiment>(&fillExperiments, version);
        e.toDos = storeBytes<ToDo>(&fillToDos, version);
        e.reminders = storeBytes<Reminder>(&fillReminders, version);
        e.projects = projectListBytes(version);
        QTextDocument doc;
        fillJournal(doc, version);
        e.journalText = doc.toPlainText();
        e.picture = journalPicture(version);
        it = cache.emplace(version, std::move(e)).first;
    }
    return it->second;
}

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

class CrashSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_data = m_home.path() + QStringLiteral("/Documents/Corvantimble Data");
        m_writer = QCoreApplication::applicationDirPath() + QStringLiteral("/CrashWriter");
        ASSERT_TRUE(QFile::exists(m_writer)) << m_writer.toStdString();
    }

    void start(QProcess &p, const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(m_writer, args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // Which of the versions in `candidates` the file holds, or -1 (with the reason in *why)
    // when it is none of them: damaged.
    int storeVersion(const QString &name, QByteArray Expected::*field,
                     const std::vector<int> &candidates, QString *why)
    {
        QFile f(m_data + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            return *why = name + QStringLiteral(": cannot be opened"), -1;
        const QByteArray bytes = f.readAll();
        for (int v : candidates)
            if (bytes == expected(v).*field)
                return v;
        QString error;
        const bool decodes = name == kProjects    ? bool(decodeStringList(bytes, &error))
                             : name == kToDos     ? bool(decodeStore<ToDo>(bytes, &error))
                             : name == kReminders ? bool(decodeStore<Reminder>(bytes, &error))
                                                  : bool(decodeStore<Experiment>(bytes, &error));
        *why = QStringLiteral("%1: %2 bytes, none of the versions written (%3)")
                   .arg(name)
                   .arg(bytes.size())
                   .arg(decodes ? QStringLiteral("decodes") : error);
        return -1;
    }

    int journalVersion(const std::vector<int> &candidates, QString *why, QString *readFrom)
    {
        QTextDocument doc;
        const rtf::BundleResult read = rtf::readRtfd(m_data + QLatin1Char('/') + kJournal, &doc);
        *readFrom = read.readFrom;
        if (!read.ok)
            return *why = QStringLiteral("journal: ") + read.error, -1;
        const QString text = doc.toPlainText();
        const QList<rtf::Attachment> pictures = rtf::attachments(&doc);
        for (int v : candidates) {
            if (text == expected(v).journalText) {
                if (pictures.size() == 1 && pictures.first().bytes == expected(v).picture)
                    return v;
                return *why = QStringLiteral("journal: text of version %1, picture damaged").arg(v),
                       -1;
            }
        }
        return *why = QStringLiteral("journal: text of none of the versions written"), -1;
    }

    QTemporaryDir m_home;
    QString m_data;
    QString m_writer;
};

TEST_F(CrashSafety, EveryFileReadsBackWholeAfterEveryKill)
{
    const int rounds = envInt("CORVANTIMBLE_CRASH_ROUNDS", 200);
    const quint32 seed = quint32(envInt("CORVANTIMBLE_CRASH_SEED", 20240315));
    std::cout << "crash safety: " << rounds << " kills, seed " << seed << std::endl;
    QRandomGenerator rng(seed);

    {
        QProcess first;
        start(first, {QStringLiteral("0"), QStringLiteral("--once")});
        ASSERT_TRUE(first.waitForFinished(30000));
        ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardOutput().toStdString();
    }

    int next = 1; // the first version the next writer saves, newer than anything on disk
    std::vector<int> fileVersions(5, 0); // what each file held after the last kill
    int damaged = 0;                     // files that were none of the versions that can be on disk
    int mixed = 0;     // kills that left files of two versions (a kill inside a save)
    int leftovers = 0; // kills after which the journal was read from a .new/.old leftover
    int halfBuilt = 0; // kills that left a .new or .old journal folder beside the bundle
    int completed = 0; // versions saved completely, over all rounds
    for (int round = 0; round < rounds; ++round) {
        QProcess p;
        start(p, {QString::number(next)});
        while (!p.readAllStandardOutput().contains("ready"))
            ASSERT_TRUE(p.waitForReadyRead(10000)) << "round " << round;
        const int delayMs = int(rng.bounded(31));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        p.kill();
        ASSERT_TRUE(p.waitForFinished(10000));
        int lastSaved = -1;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            ASSERT_FALSE(line.startsWith("failed")) << line.toStdString();
            if (line.startsWith("saved ")) {
                lastSaved = line.mid(6).toInt();
                ++completed;
            }
        }
        // A file holds the last version saved completely or the one being saved when the
        // kill came; when no version was completed, its old content or the one being saved.
        auto candidates = [&](int file) {
            return lastSaved >= 0 ? std::vector<int>{lastSaved, lastSaved + 1}
                                  : std::vector<int>{fileVersions[size_t(file)], next};
        };
        auto damage = [&](const QString &why) {
            ++damaged;
            ADD_FAILURE() << "round " << round << " (delay " << delayMs
                          << " ms): " << why.toStdString();
        };
        QString why;
        int file = 0;
        for (auto [name, field] :
             {std::pair{kExperiments, &Expected::experiments}, std::pair{kToDos, &Expected::toDos},
              std::pair{kReminders, &Expected::reminders},
              std::pair{kProjects, &Expected::projects}}) {
            const int v = storeVersion(name, field, candidates(file), &why);
            if (v < 0)
                damage(why);
            fileVersions[size_t(file++)] = v;
        }
        QString readFrom;
        const int v = journalVersion(candidates(file), &why, &readFrom);
        if (v < 0)
            damage(why);
        fileVersions[size_t(file)] = v;
        if (!readFrom.endsWith(kJournal))
            ++leftovers;
        const QString journal = m_data + QLatin1Char('/') + kJournal;
        if (QFileInfo::exists(journal + QStringLiteral(".new")) ||
            QFileInfo::exists(journal + QStringLiteral(".old")))
            ++halfBuilt;
        if (std::any_of(fileVersions.begin(), fileVersions.end(),
                        [&](int x) { return x != fileVersions[0]; }))
            ++mixed;
        if (damaged)
            break; // the versions on disk are unknown from here on
        next = (lastSaved >= 0 ? lastSaved + 1 : next) + 1;
    }

    // A clean save afterwards recovers any leftover and leaves no stray files behind.
    QProcess last;
    start(last, {QString::number(next), QStringLiteral("--once")});
    ASSERT_TRUE(last.waitForFinished(30000));
    EXPECT_EQ(last.exitCode(), 0);
    // What may be left besides the five files: the temporary files of saves that were killed
    // (QSaveFile's NAME.XXXXXX, never read). No journal leftover survives a clean save.
    QStringList present =
        QDir(m_data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    int strayTemporaries = 0;
    for (const QString &store : {kExperiments, kToDos, kReminders, kProjects})
        strayTemporaries += int(present.removeIf([&](const QString &name) {
            return name.size() == store.size() + 7 && name.startsWith(store + QLatin1Char('.'));
        }));
    EXPECT_EQ(present, (QStringList{kExperiments, kJournal, kReminders, kToDos, kProjects}))
        << present.join(QStringLiteral(", ")).toStdString();

    std::cout << "crash safety: " << rounds << " kills, " << completed
              << " versions saved completely, " << mixed << " kills inside a save, " << halfBuilt
              << " with a journal .new/.old folder left, " << leftovers
              << " journal reads from a leftover, " << strayTemporaries
              << " temporary store files left by killed saves, " << damaged << " damaged files"
              << std::endl;
    RecordProperty("kills", rounds);
    RecordProperty("damaged", damaged);
    EXPECT_EQ(damaged, 0);
}

} // namespace
