// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolStore.h"

#include "TestSupport.h"
#include "common/StoreArchive.h"
#include "common/StoreFile.h"
#include "formats/typedstream/TypedStream.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Checks how protocols are kept on disk: what a store writes can be read back by another store, by
// the archive reader and by the inspect tool, and what it cannot read is moved aside. Most tests
// start from the same sample protocol and go through the real file in the test's data folder. The
// format tests work on bytes instead, taking an encoded archive apart field by field or building
// one by hand with the archive writer. Such hand-built archives have to match the order and counts
// the decoder expects, since the fields are read by position.
class ProtocolStoreTest : public testsupport::AppTest
{
protected:
    // One step has a note and waits, the other has neither, so a comparison covers both the set
    // and the empty form of these fields.
    static Protocol miniprep()
    {
        Protocol p;
        p.name = QStringLiteral("Miniprep");
        p.project = QStringLiteral("Cloning");
        p.description = QStringLiteral("Alkaline lysis");
        p.steps = {{QStringLiteral("Lyse"), 300, QStringLiteral("on ice"), true},
                   {QStringLiteral("Spin"), 600, QString(), false}};
        return p;
    }
    // Creates the folder first, since a test may write the file before any store has made one. A
    // file already there is overwritten.
    void writeData(const QByteArray &bytes)
    {
        QDir().mkpath(dataFolder());
        QFile f(dataFile(ProtocolStore::kFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Matches by the start of the name, as each file moved aside gets a different ending.
    QStringList asideFiles() const
    {
        return QDir(dataFolder()).entryList({QStringLiteral("Protocols.corvantimble.unreadable*")});
    }
};

TEST_F(ProtocolStoreTest, StoresAndRestoresInNameOrder)
{
    {
        // The block ends this store before the next one loads, so what is restored can come only
        // from the file.
        ProtocolStore store;
        EXPECT_EQ(store.load(), ProtocolStore::LoadResult::NoFile);
        Protocol b = miniprep();
        b.name = QStringLiteral("bradford");
        store.insert(Clock::nowDate(), miniprep());
        store.insert(Clock::nowDate(), b); // the same instant: a fresh key all the same
        ASSERT_TRUE(store.store());
    }
    ProtocolStore again;
    ASSERT_EQ(again.load(), ProtocolStore::LoadResult::Restored);
    ASSERT_EQ(again.count(), 2);
    // Names sort without regard to case: by character code "Miniprep" would come first, as a
    // capital M is below a small b.
    EXPECT_EQ(again.at(0)->name, QStringLiteral("bradford"));
    EXPECT_EQ(*again.at(1), miniprep());
    EXPECT_NE(again.keyAt(0).compare(again.keyAt(1)), 0);
    // A name counts as taken whatever its case, and the free one keeps the spelling asked for.
    EXPECT_EQ(again.freeName(QStringLiteral("MINIPREP")), QStringLiteral("MINIPREP (2)"));
    EXPECT_EQ(again.rowOfName(QStringLiteral("miniprep")), 1);
}

TEST_F(ProtocolStoreTest, TheArchiveHoldsStepsAsDictionariesThenTheVersions)
{
    Protocol p = miniprep();
    p.steps[1].amounts = {{QStringLiteral("P1"), 250, QStringLiteral("µl"), QString()}};
    // A length of 0 makes this a checklist step.
    p.steps.push_back({QStringLiteral("Tick"), 0});
    p.versionRun = true;
    // The added version becomes the current one: p now has miniprep()'s two steps and not the
    // three built above, which is why the archive's array holds 2 and the version read back is 2.
    p.addVersion(miniprep(), Clock::nowDate());
    p.versionDate = Clock::nowDate();
    const QByteArray bytes = ProtocolStore::encode({{Clock::nowDate(), p}});
    ts::FlatArchive archive;
    // The reader returns its error as text, so an empty string means success.
    ASSERT_EQ(ts::readArchive(bytes, archive), QString());
    const auto pairs = ts::readDictionary({&archive, archive.rootObject()});
    ASSERT_TRUE(pairs);
    ASSERT_EQ(pairs->size(), 1u);
    const ts::FlatRef record = pairs->front().second;
    EXPECT_TRUE(record.isClass("Protocol"));
    ts::FlatDecoder coder(record);
    EXPECT_EQ(coder.classVersion(), 2);
    EXPECT_EQ(coder.decodeString(), QStringLiteral("Miniprep"));
    // The decoder reads in the order written; these two strings are read only to get to the steps
    // behind them.
    coder.decodeString();
    coder.decodeString();
    const auto steps = ts::readArray(coder.decodeObject());
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->size(), 2u);
    const auto first = ts::readDictionary(steps->front());
    ASSERT_TRUE(first);
    QStringList keys;
    for (const auto &[k, v] : *first)
        keys << ts::readString(k).value_or(QString());
    // The order counts as well as the names. This step has no amounts, yet its key is written all
    // the same.
    EXPECT_EQ(keys, (QStringList{"name", "seconds", "note", "waitForMe", "amounts"}));
    const auto versions = ts::readDictionary(coder.decodeObject());
    ASSERT_TRUE(versions);
    keys.clear();
    for (const auto &[k, v] : *versions)
        keys << ts::readString(k).value_or(QString());
    EXPECT_EQ(keys, (QStringList{"version", "versionDate", "versionRun", "history"}));
    EXPECT_TRUE(coder.ok());

    const auto back = ProtocolStore::decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->front().second.history, p.history);
    EXPECT_EQ(back->front().second.steps, p.steps);
    EXPECT_EQ(back->front().second.version, 2);

    // A record of version 1 (before checklist steps, amounts and versions) is version 1 of
    // its protocol.
    ts::ArchiveWriter w;
    ArchiveDates dates;
    // Each value in the stream is announced by its type, '@' for an object, before it is written.
    // Here that is the dictionary, then its key (a date), then its value (the record).
    w.beginGroup('@');
    ts::beginCollection(w, "NSMutableDictionary", 1);
    w.beginGroup('@');
    dates.write(w, Clock::nowDate());
    w.beginGroup('@');
    w.beginObject(ts::customClass("Protocol", 1));
    ts::StreamEncoder enc(w);
    enc.encodeString(QStringLiteral("Old")).encodeString({}).encodeString({});
    w.beginGroup('@');
    ts::beginCollection(w, "NSArray", 1);
    w.beginGroup('@');
    // The count is of pairs, so 2 means that four objects must follow: "name", "Spin", "seconds"
    // and 60.
    ts::beginCollection(w, "NSDictionary", 2);
    for (const char *text : {"name", "Spin"}) {
        w.beginGroup('@');
        w.writeString(QString::fromLatin1(text));
    }
    w.beginGroup('@');
    w.writeString(QStringLiteral("seconds"));
    w.beginGroup('@');
    ts::writeNumber(w, 'q', 60);
    // Closes from the inside out: the step, the array of steps, the Protocol and the outer
    // dictionary. Nothing is written after the steps, as this record has no dictionary of
    // versions.
    w.endObject();
    w.endObject();
    w.endObject();
    w.endObject();
    const auto old = ProtocolStore::decode(w.finish());
    ASSERT_TRUE(old);
    const Protocol &o = old->front().second;
    EXPECT_EQ(o.name, QStringLiteral("Old"));
    EXPECT_EQ(o.steps, (std::vector<ProtocolStep>{{QStringLiteral("Spin"), 60}}));
    EXPECT_EQ(o.version, 1);
    EXPECT_FALSE(o.versionRun);
    EXPECT_TRUE(o.history.empty());
}

TEST_F(ProtocolStoreTest, AnUnreadableStoreIsMovedAsideAndNeverOverwritten)
{
    // Not an archive; an archive of something else; a Protocol of another version; a step
    // without a length.
    auto storeOf = [](const ts::Class *cls, bool withSteps) {
        ts::ArchiveWriter w;
        ArchiveDates dates;
        w.beginGroup('@');
        ts::beginCollection(w, "NSMutableDictionary", 1);
        w.beginGroup('@');
        dates.write(w, Clock::nowDate());
        w.beginGroup('@');
        w.beginObject(cls);
        ts::StreamEncoder coder(w);
        // Without steps the record ends after its name. That will do for the version 3 case, which
        // has to be refused whatever follows.
        coder.encodeString(QStringLiteral("x"));
        if (withSteps) {
            coder.encodeString({}).encodeString({});
            w.beginGroup('@');
            ts::beginCollection(w, "NSArray", 1);
            w.beginGroup('@');
            // One pair only, the name: this is the step without a length.
            ts::beginCollection(w, "NSDictionary", 1);
            w.beginGroup('@');
            w.writeString(QStringLiteral("name"));
            w.beginGroup('@');
            w.writeString(QStringLiteral("a"));
            w.endObject();
            w.endObject();
        }
        w.endObject();
        w.endObject();
        return w.finish();
    };
    // A well-formed archive whose root is an array, where a store has a dictionary.
    ts::ArchiveWriter array;
    array.beginGroup('@');
    ts::beginCollection(array, "NSArray", 1);
    array.beginGroup('@');
    array.writeString(QStringLiteral("x"));
    array.endObject();
    const QByteArray files[] = {
        QByteArray("not a typedstream"),
        array.finish(),
        storeOf(ts::customClass("Protocol", 3), false),
        storeOf(ts::customClass("Protocol", 1), true),
    };
    int n = 0;
    for (const QByteArray &bytes : files) {
        SCOPED_TRACE(n);
        writeData(bytes);
        ProtocolStore store;
        EXPECT_EQ(store.load(), ProtocolStore::LoadResult::MovedAside);
        EXPECT_EQ(store.count(), 0);
        // The count grows by one each pass, so files moved aside earlier must still be there:
        // after the fourth, four.
        EXPECT_EQ(asideFiles().size(), ++n);
        EXPECT_FALSE(QFile::exists(dataFile(ProtocolStore::kFileName)));
        clock().advance(1); // a new name for the next one aside
    }
}

TEST_F(ProtocolStoreTest, InspectToolPrintsTheProtocolsAsJson)
{
    ProtocolStore store;
    store.insert(Clock::nowDate(), miniprep());
    ASSERT_TRUE(store.store());
    QProcess inspect;
    // Runs the built tool as a process of its own on the file just stored, so the store has to be
    // written before this.
    inspect.start(
        QStringLiteral(CORVANTIMBLE_BINARY_DIR "/corvantimble-inspect"),
        {QStringLiteral("store"), dataFile(ProtocolStore::kFileName), QStringLiteral("--json")});
    ASSERT_TRUE(inspect.waitForFinished(30000));
    EXPECT_EQ(inspect.exitCode(), 0) << inspect.readAllStandardError().toStdString();
    const QByteArray out = inspect.readAllStandardOutput();
    EXPECT_TRUE(QJsonDocument::fromJson(out).isObject() || QJsonDocument::fromJson(out).isArray())
        << out.toStdString();
    // The quotes are part of what is looked for, so these match whole JSON strings; 600 is the
    // bare number, the length of "Spin".
    for (const char *text : {"\"Protocol\"", "\"Miniprep\"", "\"Cloning\"", "\"Lyse\"",
                             "\"on ice\"", "\"waitForMe\"", "600"})
        EXPECT_TRUE(out.contains(text)) << text << "\n" << out.toStdString();
}

} // namespace
