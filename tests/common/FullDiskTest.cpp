// SPDX-License-Identifier: GPL-3.0-or-later
// Writes that meet a full disk (here: a file-size limit, which fails a write the same way and
// works for root too) keep the old file whole and say so.
#include "TestSupport.h"
#include "common/SettingsWrite.h"
#include "common/StoreFile.h"
#include "formats/FileWrite.h"
#include "formats/rtf/RtfdBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// While alive, no file of this process grows past `bytes`: a write beyond fails (EFBIG) as a
// full disk fails it, instead of killing the process with SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    struct rlimit m_old;
    void (*m_oldHandler)(int);
};

class FullDiskTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        StoreFile::setFailureReporter([this](const QString &m) { reported << m; });
        QDir().mkpath(dataFolder());
    }
    void TearDown() override
    {
        StoreFile::setFailureReporter({});
        AppTest::TearDown();
    }
    QStringList leftOver() const
    {
        return QDir(dataFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QStringList reported;
};

const QByteArray kOld(200, 'o');
const QByteArray kNew(300, 'n'); // past the limit below

// Every way the program replaces a file, and how each says that it failed.
struct Writer
{
    const char *name;
    std::function<bool(const QString &path, const QByteArray &bytes)> write;
};

TEST_F(FullDiskTest, AFailedWriteKeepsTheOldFileWholeAndSaysSo)
{
    const Writer writers[] = {
        {"store",
         [](const QString &path, const QByteArray &bytes) {
             StoreFile store(QFileInfo(path).fileName());
             return store.write(bytes);
         }},
        {"produced store",
         [](const QString &path, const QByteArray &bytes) {
             StoreFile store(QFileInfo(path).fileName());
             return store.write([&](const StoreFile::EarlyBytes &early) {
                 early(QByteArrayView(bytes).first(std::min<qsizetype>(150, bytes.size())));
                 return std::optional<QByteArray>(bytes);
             });
         }},
        {"exported file",
         [](const QString &path, const QByteArray &bytes) {
             QString error;
             const bool ok = FileWrite::replaceFile(path, bytes, &error);
             EXPECT_EQ(ok, error.isEmpty());
             return ok;
         }},
    };
    for (const Writer &writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString path = dataFile(QStringLiteral("Current ToDos.corvantimble"));
        ASSERT_TRUE(writer.write(path, kOld));
        reported.clear();
        {
            const FileSizeLimit limit(256);
            EXPECT_FALSE(writer.write(path, kNew));
        }
        EXPECT_EQ(testsupport::readFile(path), kOld);
        EXPECT_EQ(leftOver(), QStringList{QFileInfo(path).fileName()});
        // Within the limit the same write goes through.
        EXPECT_TRUE(writer.write(path, kNew.first(100)));
        EXPECT_EQ(testsupport::readFile(path), kNew.first(100));
        QFile::remove(path);
    }
    // Both store writes were reported as failed saves, with the reason.
    StoreFile store(QStringLiteral("Current ToDos.corvantimble"));
    reported.clear();
    {
        const FileSizeLimit limit(10);
        EXPECT_FALSE(store.write(kNew));
    }
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.front().startsWith(QStringLiteral("Could not save \"Current ToDos")));
    EXPECT_TRUE(reported.front().contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << reported.front().toStdString();
    // ... and kept to be written again at quit.
    EXPECT_EQ(StoreFile::failedWrites(), QStringList{QStringLiteral("Current ToDos.corvantimble")});
    StoreFile::forgetFailedWrites();
}

TEST_F(FullDiskTest, AJournalBundleThatCannotBeWrittenLeavesTheOldOne)
{
    const QString path = dataFile(QStringLiteral("Current Labjournal.rtfd"));
    rtf::BundleSnapshot old{"{\\rtf1 old}", {{QStringLiteral("a.png"), QByteArray(100, 'a')}}};
    ASSERT_TRUE(rtf::writeSnapshot(old, path).ok);
    rtf::BundleSnapshot next{"{\\rtf1 new}", {{QStringLiteral("b.png"), QByteArray(600, 'b')}}};
    rtf::BundleResult result;
    {
        const FileSizeLimit limit(500);
        result = rtf::writeSnapshot(next, path);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(testsupport::readFile(path + QStringLiteral("/TXT.rtf")), old.text);
    EXPECT_EQ(QDir(path).entryList(QDir::Files, QDir::Name), (QStringList{"TXT.rtf", "a.png"}));
    EXPECT_EQ(leftOver(), QStringList{QStringLiteral("Current Labjournal.rtfd")});
}

TEST_F(FullDiskTest, SettingsThatCannotBeWrittenAreKeptAsTheyWere)
{
    QSettings settings;
    settings.setValue(QStringLiteral("kept"), QStringLiteral("before"));
    ASSERT_TRUE(SettingsWrite::sync(settings));
    const QByteArray before = testsupport::readFile(settings.fileName());
    settings.setValue(QStringLiteral("geometry"), QByteArray(4000, 'g'));
    {
        const FileSizeLimit limit(1000);
        EXPECT_FALSE(SettingsWrite::sync(settings));
    }
    EXPECT_EQ(testsupport::readFile(settings.fileName()), before);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.front().contains(QFileInfo(settings.fileName()).fileName()));
    EXPECT_EQ(QDir(QFileInfo(settings.fileName()).path()).entryList(QDir::Files).size(), 1);
}

// A store linked into a folder that is not there yet (a synced folder not mounted) keeps its
// link: the user is told, nothing is written in its place, and once the target is there the
// store is written through the link.
TEST_F(FullDiskTest, ADanglingStoreLinkIsKeptUntilItsTargetIsThere)
{
    const QString target = home() + QStringLiteral("/Sync/Current ToDos.corvantimble");
    const QString path = dataFile(QStringLiteral("Current ToDos.corvantimble"));
    ASSERT_TRUE(QFile::link(target, path));
    StoreFile store(QStringLiteral("Current ToDos.corvantimble"));
    EXPECT_EQ(store.read().status, StoreFile::ReadStatus::Missing);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.front().contains(target)) << reported.front().toStdString();
    EXPECT_FALSE(store.write("mine"));
    ASSERT_EQ(reported.size(), 2);
    EXPECT_TRUE(reported.back().contains(QStringLiteral("missing")));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(leftOver(), QStringList{QStringLiteral("Current ToDos.corvantimble")});

    // The folder arrives with a file of its own: it is kept aside, ours goes through the link.
    QDir().mkpath(QFileInfo(target).path());
    {
        QFile other(target);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("theirs");
    }
    EXPECT_TRUE(store.write("mine"));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(testsupport::readFile(target), QByteArray("mine"));
    const QStringList beside = QDir(QFileInfo(target).path()).entryList(QDir::Files);
    ASSERT_EQ(beside.size(), 2);
    EXPECT_TRUE(beside.contains(QStringLiteral("Current ToDos.corvantimble")));
    EXPECT_EQ(store.read().data, QByteArray("mine"));
}

} // namespace
