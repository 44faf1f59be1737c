// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/LabLibrary.h"

#include "TestSupport.h"
#include "WebDavServer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

namespace {

// Drives LabLibrary against a WebDavServer started for each test, from one or two simulated
// computers. Each Desk has a temporary home folder and a library object, and its helpers turn the
// library's signals into one short string for a test to compare. The desks in a test have only the
// server in common, so what one shows of another's work has come through it. HOME belongs to the
// whole process, so the helpers that talk to the server set it again before they act.
Protocol miniprep(const QString &lysis = QStringLiteral("Lyse on ice"))
{
    Protocol p;
    p.name = QStringLiteral("Miniprep");
    p.project = QStringLiteral("Cloning");
    p.steps = {{lysis, 600, QStringLiteral("keep on ice"), false},
               {QStringLiteral("Spin"), 1800, {}, true}};
    return p;
}

// One computer with its own data folder and its own view of the library.
struct Desk
{
    // HOME is switched before the library is made, so that whatever it looks up there while being
    // built or given its account lands in this desk's folder.
    explicit Desk(const QUrl &folder)
    {
        use();
        library = std::make_unique<LabLibrary>();
        // Kept below the 15 seconds the helpers wait, so that a request that times out can still
        // be reported as an error and not as "no answer".
        library->setTimeout(5000);
        library->setAccount(folder, QString::fromLatin1(WebDavServer::kUser),
                            QString::fromLatin1(WebDavServer::kPassword));
    }
    void use() { qputenv("HOME", home.path().toLocal8Bit()); }
    // Returns the text that the refreshed signal carries, empty on success. wait() counts only
    // signals that arrive while it runs, so the answer has to come through the event loop after
    // refresh() has returned.
    QString refresh()
    {
        use();
        QSignalSpy spy(library.get(), &LabLibrary::refreshed);
        library->refresh();
        if (!spy.wait(15000))
            return QStringLiteral("no answer");
        return spy.first().at(0).toString();
    }
    // The outcome of a publish: "published N", "conflict N" (their revision) or "failed ...".
    QString publish(const Protocol &protocol, const QString &basedOn = {})
    {
        use();
        QSignalSpy done(library.get(), &LabLibrary::published);
        QSignalSpy conflict(library.get(), &LabLibrary::publishConflict);
        QSignalSpy failed(library.get(), &LabLibrary::publishFailed);
        // Attached before publish(), because the refresh that follows an outcome may finish while
        // the loop below is still running. The check after the loop then skips the second wait.
        QSignalSpy refreshed(library.get(), &LabLibrary::refreshed);
        library->publish(protocol, basedOn, QStringLiteral("alice"));
        // Each wait runs the event loop for at most 50 ms, so that a conflict or a failure ends
        // the loop too and not only the signal being waited for. 300 rounds give up after about 15
        // seconds.
        for (int i = 0; i < 300 && done.isEmpty() && conflict.isEmpty() && failed.isEmpty(); ++i)
            done.wait(50);
        // Every outcome but a failure refreshes the library afterwards.
        if (failed.isEmpty() && refreshed.isEmpty())
            refreshed.wait(15000);
        if (!done.isEmpty())
            return QStringLiteral("published %1").arg(done.first().at(1).toInt());
        if (!conflict.isEmpty())
            return QStringLiteral("conflict %1")
                .arg(conflict.first().at(1).value<LabProtocol>().revision);
        if (!failed.isEmpty())
            return QStringLiteral("failed ") + failed.first().at(1).toString();
        return QStringLiteral("no answer");
    }
    // One line per protocol, such as "Miniprep r1 Lyse on ice (alice)". front() requires each
    // listed protocol to have at least one step.
    QStringList shown() const
    {
        QStringList out;
        for (const LabProtocol &p : library->protocols())
            out << QStringLiteral("%1 r%2 %3 (%4)")
                       .arg(p.protocol.name)
                       .arg(p.revision)
                       .arg(p.protocol.steps.front().name, p.publishedBy);
        return out;
    }

    // Declared before the library so that it is destroyed after it: the folder still exists while
    // the library shuts down.
    QTemporaryDir home;
    std::unique_ptr<LabLibrary> library;
};

class LabLibraryTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The signal spies keep arguments as QVariant, so publish() can read the revision out of a
        // conflict only if this type is known to the meta-type system.
        qRegisterMetaType<LabProtocol>();
        // A skip in SetUp() also keeps the test body from running, so a computer without the
        // server reports a skip and not a failure.
        if (!server.start())
            GTEST_SKIP() << server.error().toStdString();
    }
    WebDavServer server;
};

TEST_F(LabLibraryTest, AProtocolPublishedAtOneDeskIsReadAtAnother)
{
    Desk lab(server.url());
    Desk office(server.url());
    EXPECT_EQ(lab.publish(miniprep()), QStringLiteral("published 1"));
    EXPECT_EQ(office.refresh(), QString());
    EXPECT_EQ(office.shown(), QStringList{QStringLiteral("Miniprep r1 Lyse on ice (alice)")});
    EXPECT_EQ(office.library->protocols().front().protocol, miniprep());
    // The file on the server is a protocol file any reader takes.
    QFile file(server.folder() + QStringLiteral("/Miniprep.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"format\": \"corvantimble-protocol\""));
}

TEST_F(LabLibraryTest, AVersionPublishedMeanwhileIsAConflictNeverAnOverwrite)
{
    Desk lab(server.url());
    Desk office(server.url());
    ASSERT_EQ(lab.publish(miniprep()), QStringLiteral("published 1"));
    server.settle();
    ASSERT_EQ(lab.refresh(), QString());
    ASSERT_EQ(office.refresh(), QString());
    // Both desks name this href as the basis of their next version. The lab knows the current
    // version, so its publish becomes 2; the office still knows version 1 and gets "conflict 2",
    // the revision found on the server.
    const QString href = office.library->protocols().front().href;

    // The lab publishes version 2 first; the office's version 2, made from version 1, is
    // refused and the office is shown the lab's.
    EXPECT_EQ(lab.publish(miniprep(QStringLiteral("Lyse 5 min")), href),
              QStringLiteral("published 2"));
    server.settle();
    // No office.refresh() may come before this call: with version 2 read, the publish would be
    // accepted, as it is at the end of the test.
    EXPECT_EQ(office.publish(miniprep(QStringLiteral("Lyse 20 min")), href),
              QStringLiteral("conflict 2"));
    EXPECT_EQ(office.shown(), QStringList{QStringLiteral("Miniprep r2 Lyse 5 min (alice)")});
    // A new protocol under a name the library has is a conflict too.
    EXPECT_EQ(office.publish(miniprep(QStringLiteral("Lyse 20 min"))),
              QStringLiteral("conflict 2"));
    // Once the office has read version 2, its version 3 goes out.
    server.settle();
    ASSERT_EQ(office.refresh(), QString());
    EXPECT_EQ(office.publish(miniprep(QStringLiteral("Lyse 20 min")),
                             office.library->protocols().front().href),
              QStringLiteral("published 3"));
}

TEST_F(LabLibraryTest, AnUnchangedLibraryCostsOneRequest)
{
    Desk lab(server.url());
    for (int i = 0; i < 30; ++i) {
        Protocol p = miniprep();
        // The slash, the en dash and the µ need escaping in a URL, so the 30 entries counted below
        // also show that such names survive the way to the server and back.
        p.name = QStringLiteral("Protocol %1 – µl/ml").arg(i);
        ASSERT_EQ(lab.publish(p), QStringLiteral("published 1"));
    }
    server.settle();
    Desk office(server.url());
    ASSERT_EQ(office.refresh(), QString());
    ASSERT_EQ(office.library->protocols().size(), 30);
    // The first refresh has to read all 30 protocols, so only the difference made by the second
    // one is measured.
    const int before = office.library->requestCount();
    ASSERT_EQ(office.refresh(), QString());
    EXPECT_EQ(office.library->requestCount() - before, 1);
    EXPECT_EQ(office.library->protocols().size(), 30);
}

TEST_F(LabLibraryTest, WithoutTheServerTheLastCopyIsShownMarkedOffline)
{
    auto lab = std::make_unique<Desk>(server.url());
    ASSERT_EQ(lab->publish(miniprep()), QStringLiteral("published 1"));
    server.stop();
    EXPECT_NE(lab->refresh(), QString());
    EXPECT_TRUE(lab->library->isOffline());
    EXPECT_EQ(lab->shown(), QStringList{QStringLiteral("Miniprep r1 Lyse on ice (alice)")});
    EXPECT_TRUE(lab->publish(miniprep()).startsWith(QStringLiteral("failed")));

    // After a restart, the cache is shown before the server answers; once it is back, the
    // library is read again.
    lab->library = std::make_unique<LabLibrary>();
    lab->library->setTimeout(5000);
    // Giving the account is enough to bring up the cached list: the server is still stopped and
    // shown() is checked without a refresh. HOME still points to this desk's folder, where the
    // earlier library object left its copy.
    lab->library->setAccount(server.url(), QString::fromLatin1(WebDavServer::kUser),
                             QString::fromLatin1(WebDavServer::kPassword));
    EXPECT_EQ(lab->shown(), QStringList{QStringLiteral("Miniprep r1 Lyse on ice (alice)")});
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    EXPECT_EQ(lab->refresh(), QString());
    EXPECT_FALSE(lab->library->isOffline());
    EXPECT_EQ(lab->library->protocols().size(), 1);
}

TEST_F(LabLibraryTest, TheCacheOfAnotherFolderIsNotShown)
{
    Desk lab(server.url());
    ASSERT_EQ(lab.publish(miniprep()), QStringLiteral("published 1"));
    // An absolute path replaces the whole path of the URL, so server and user stay the same and
    // only the folder differs. No refresh follows, so the list is empty because the cache was not
    // taken, not because a server answered.
    lab.library->setAccount(server.url().resolved(QUrl(QStringLiteral("/other/"))),
                            QString::fromLatin1(WebDavServer::kUser),
                            QString::fromLatin1(WebDavServer::kPassword));
    EXPECT_TRUE(lab.shown().isEmpty());
}

} // namespace
