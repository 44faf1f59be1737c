// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/StoreFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class StoreFileTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        StoreFile::setFailureReporter([this](const QString &m) { reported << m; });
    }
    void TearDown() override
    {
        StoreFile::setFailureReporter({});
        AppTest::TearDown();
    }
    QStringList reported;
};

TEST_F(StoreFileTest, CreatesTheFolderAndReadsBack)
{
    StoreFile store(QStringLiteral("Current ToDos.corvantimble"));
    EXPECT_EQ(store.read().status, StoreFile::ReadStatus::Missing);
    EXPECT_FALSE(QFileInfo::exists(dataFolder()));
    ASSERT_TRUE(store.write("first"));
    EXPECT_EQ(store.path(), dataFile(QStringLiteral("Current ToDos.corvantimble")));
    ASSERT_TRUE(store.write("second"));
    const StoreFile::ReadResult r = store.read();
    EXPECT_EQ(r.status, StoreFile::ReadStatus::Read);
    EXPECT_EQ(r.data, QByteArray("second"));
    EXPECT_TRUE(reported.isEmpty());
    // Nothing but the store itself is left in the folder.
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A save does not wait for its folder to be synced; the end of the program waits for every
// folder written to, however many saves asked while a sync was under way.
TEST_F(StoreFileTest, FolderSyncsAreAllMadeWhenAskedFor)
{
    StoreFile todos(QStringLiteral("Current ToDos.corvantimble"));
    StoreFile reminders(QStringLiteral("Current Reminders.corvantimble"));
    StoreFile projects(QStringLiteral("Projectlist.corvantimble")); // written to the copy only
    const QString copy = home() + QStringLiteral("/Copy");
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(todos.write(QByteArray::number(i)));
        ASSERT_TRUE(reminders.write(QByteArray::number(-i)));
        if (i % 10 == 0) {
            StoreFile::setFolderOverride(copy);
            ASSERT_TRUE(projects.write(QByteArray::number(i)));
            StoreFile::setFolderOverride({});
        }
    }
    StoreFile::waitForFolderSyncs();
    StoreFile::waitForFolderSyncs(); // none asked for since: at once
    EXPECT_EQ(todos.read().data, QByteArray("39"));
    EXPECT_EQ(reminders.read().data, QByteArray("-39"));
    EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral("/Projectlist.corvantimble")));
    EXPECT_TRUE(reported.isEmpty());
}

// Bytes still being made: a first stretch handed early and the rest make the file, once the
// producer answers; a producer that answers nothing leaves the old file and says nothing.
TEST_F(StoreFileTest, AProducedWriteIsTheWholeContentOrNothing)
{
    StoreFile store(QStringLiteral("Current Experiments.corvantimble"));
    ASSERT_TRUE(store.write("old"));
    QByteArray whole(300 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < whole.size(); ++i)
        whole[i] = char('a' + i % 23);

    for (const qsizetype earlyBytes : {qsizetype(0), qsizetype(1), whole.size() / 2, whole.size()}) {
        int calls = 0;
        ASSERT_TRUE(store.write([&](const StoreFile::EarlyBytes &early) {
            ++calls;
            if (earlyBytes > 0) {
                early(QByteArrayView(whole).first(earlyBytes));
                early(QByteArrayView("ignored: only the first stretch counts"));
            }
            return std::optional<QByteArray>(whole);
        })) << earlyBytes;
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(store.read().data, whole) << earlyBytes;
        ASSERT_TRUE(store.write("old"));
    }

    int calls = 0;
    EXPECT_FALSE(store.write([&](const StoreFile::EarlyBytes &early) {
        ++calls;
        early(QByteArrayView(whole).first(100 * 1024)); // already on its way, then given up
        return std::optional<QByteArray>();
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store.read().data, QByteArray("old"));
    EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
    EXPECT_TRUE(StoreFile::failedWrites().isEmpty());
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A write that fails before the producer is asked still asks it once, so that the bytes
    // are kept for the retry at quit.
    QFile::remove(store.path());
    QDir().rmdir(dataFolder());
    QFile blocker(dataFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    calls = 0;
    EXPECT_FALSE(store.write([&](const StoreFile::EarlyBytes &) {
        ++calls;
        return std::optional<QByteArray>(whole);
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(StoreFile::failedWrites(), QStringList{store.fileName()});
    StoreFile::forgetFailedWrites();
}

// A caller that already holds the bytes (a store decoded ahead at start) gets them back
// without a second copy while the file still holds them, and the file's own bytes otherwise,
// wherever the difference lies (the file is compared in pieces of 1 MiB).
TEST_F(StoreFileTest, AReadAgainstExpectedBytesReturnsWhatTheFileHolds)
{
    StoreFile store(QStringLiteral("Current Experiments.corvantimble"));
    QByteArray onDisk(5 * (1 << 19) + 7, 'x'); // two whole pieces and a part
    for (int i = 0; i < onDisk.size(); i += 4093)
        onDisk[i] = char('a' + i % 26);
    ASSERT_TRUE(store.write(onDisk));
    auto changedAt = [&](int at) {
        QByteArray b = onDisk;
        b.detach();
        b[at] = '!';
        return b;
    };
    const struct
    {
        const char *what;
        QByteArray expected;
    } cases[] = {
        {"the same bytes", QByteArray(onDisk.constData(), onDisk.size())},
        {"the first byte differs", changedAt(0)},
        {"a byte of the second piece differs", changedAt((1 << 20) + 5)},
        {"the last byte differs", changedAt(onDisk.size() - 1)},
        {"shorter", onDisk.left(onDisk.size() - 1)},
        {"longer", onDisk + "y"},
        {"nothing", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const StoreFile::ReadResult r = store.read(c.expected);
        ASSERT_EQ(r.status, StoreFile::ReadStatus::Read);
        EXPECT_EQ(r.data, onDisk);
        if (c.expected == onDisk) { // no second copy of a matching file
            EXPECT_EQ(r.data.constData(), c.expected.constData());
        }
        // What was read is what the next save compares the file with.
        EXPECT_TRUE(store.write("next"));
        ASSERT_TRUE(store.write(onDisk));
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(StoreFileTest, InterruptedWriteLeavesTheOldFileWhole)
{
    StoreFile store(QStringLiteral("Current Experiments.corvantimble"));
    ASSERT_TRUE(store.write("old contents"));
    {
        // A writer that dies before committing: what QSaveFile leaves behind never replaces
        // the file.
        QSaveFile half(store.path());
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
        half.write("new but incomplete");
        half.cancelWriting();
    }
    EXPECT_EQ(store.read().data, QByteArray("old contents"));
}

TEST_F(StoreFileTest, FailedWriteIsReportedAndKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    StoreFile store(QStringLiteral("Projectlist.corvantimble"));
    ASSERT_TRUE(store.write("kept"));
    ASSERT_EQ(chmod(QFile::encodeName(dataFolder()).constData(), 0500), 0);
    QString error;
    EXPECT_FALSE(store.write("lost", &error));
    chmod(QFile::encodeName(dataFolder()).constData(), 0700);
    EXPECT_FALSE(error.isEmpty());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().contains(QStringLiteral("Projectlist.corvantimble")));
    EXPECT_EQ(store.read().data, QByteArray("kept"));
}

TEST_F(StoreFileTest, FolderInTheWayIsReported)
{
    // A plain file where the data folder should be: the write fails with a reason.
    QDir().mkpath(home() + QStringLiteral("/Documents"));
    QFile blocker(dataFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StoreFile store(QStringLiteral("Current ToDos.corvantimble"));
    EXPECT_FALSE(store.write("x"));
    EXPECT_EQ(reported.size(), 1);
}

TEST_F(StoreFileTest, UndecodableFileIsMovedAsideNotOverwritten)
{
    StoreFile store(QStringLiteral("Current Reminders.corvantimble"));
    ASSERT_TRUE(store.write("garbage that no reader accepts"));
    const QString aside = store.moveAside(QStringLiteral("not an archive"));
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_TRUE(QFileInfo(aside).fileName().startsWith(
        QStringLiteral("Current Reminders.corvantimble.unreadable-")));
    EXPECT_EQ(testsupport::readFile(aside), QByteArray("garbage that no reader accepts"));
    EXPECT_EQ(store.read().status, StoreFile::ReadStatus::Missing);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().contains(QStringLiteral("moved aside")));
    // A second bad file the same second gets a name of its own.
    ASSERT_TRUE(store.write("more garbage"));
    const QString aside2 = store.moveAside(QStringLiteral("not an archive"));
    EXPECT_NE(aside2, aside);
    EXPECT_TRUE(QFileInfo::exists(aside));
}

TEST_F(StoreFileTest, UnopenableFileIsMovedAside)
{
    // A folder standing where the store file should be cannot be read as a file.
    StoreFile store(QStringLiteral("Current ToDos.corvantimble"));
    ASSERT_TRUE(QDir().mkpath(store.path()));
    EXPECT_EQ(store.read().status, StoreFile::ReadStatus::Unreadable);
    EXPECT_FALSE(QFileInfo::exists(store.path()));
    EXPECT_EQ(reported.size(), 1);
    EXPECT_TRUE(store.write("fresh"));
    EXPECT_EQ(store.read().data, QByteArray("fresh"));
}

TEST_F(StoreFileTest, AStoreThatCannotBeMovedAsideIsNeverWritten)
{
    // A directory in place of the file cannot be read; here it is made immovable by putting
    // it in a folder we then lock (skipped as root, where locks do not hold).
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    StoreFile store(QStringLiteral("Current ToDos.corvantimble"));
    ASSERT_TRUE(QDir().mkpath(store.path()));
    ASSERT_EQ(chmod(QFile::encodeName(dataFolder()).constData(), 0500), 0);
    EXPECT_EQ(store.read().status, StoreFile::ReadStatus::Unreadable);
    chmod(QFile::encodeName(dataFolder()).constData(), 0700);
    EXPECT_FALSE(store.write("would replace it"));
    EXPECT_TRUE(QFileInfo(store.path()).isDir());
}

} // namespace

namespace {

// HOME unset or empty: the data folder comes from the password database, never from "/".
TEST(StoreFileHome, ComesFromTheEnvironmentElseThePasswordDatabase)
{
    const struct passwd *root = ::getpwuid(0);
    ASSERT_NE(root, nullptr);
    const QString rootHome = QDir::cleanPath(QFile::decodeName(root->pw_dir));
    struct Case
    {
        QByteArray variable;
        unsigned int uid;
        QString expected;
    } cases[] = {
        {"/home/ada", 0, QStringLiteral("/home/ada")},
        {"/home/ada/", 0, QStringLiteral("/home/ada")},
        {"", 0, rootHome},
        {"/home/ada", 54321, QStringLiteral("/home/ada")},
        {"", 54321, QString()}, // nobody in the database: no home folder at all
    };
    for (const Case &c : cases)
        EXPECT_EQ(StoreFile::homeFolderFor(c.variable, c.uid), c.expected)
            << c.variable.constData() << " uid " << c.uid;
}

TEST(StoreFileHome, UnsetHomeIsSettledFromThePasswordDatabase)
{
    const QByteArray saved = qgetenv("HOME");
    qunsetenv("HOME");
    const struct passwd *me = ::getpwuid(::getuid());
    ASSERT_NE(me, nullptr);
    const QString expected = QDir::cleanPath(QFile::decodeName(me->pw_dir));
    EXPECT_EQ(StoreFile::dataFolder(), expected + QStringLiteral("/Documents/Corvantimble Data"));
    EXPECT_TRUE(StoreFile::settleHomeFolder());
    EXPECT_EQ(qgetenv("HOME"), QFile::encodeName(expected));
    qputenv("HOME", saved);
}

} // namespace
