// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellFixture.h"
#include "app/ApplicationLifecycle.h"
#include "common/StoreFile.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <deque>

namespace {

// Quitting while the data folder cannot be written: the data folder's path is taken by a
// plain file, so that every save fails, for root too.
class SaveAtQuitTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        window->lifecycle()->quitEventLoop = [this] { ++quits; };
        window->lifecycle()->chooseCopyFolder = [this] { return copyFolder.path(); };
        window->lifecycle()->notifyDesktop = [this](const QString &title, const QString &body) {
            notified << title + QStringLiteral(": ") + body;
        };
    }
    void TearDown() override
    {
        answerTimer.stop();
        ShellTest::TearDown();
    }

    void blockDataFolder()
    {
        QDir(dataFolder()).removeRecursively();
        QDir().mkpath(home() + QStringLiteral("/Documents"));
        QFile blocker(dataFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    void unblockDataFolder() { QFile::remove(dataFolder()); }

    // Answers the save-failure dialogs as they come up, clicking the named buttons in turn;
    // before each click, `beforeClick` may change the world (fix the folder).
    void answerDialogs(std::deque<const char *> buttons, std::function<void(int)> beforeClick = {})
    {
        answers = std::move(buttons);
        beforeClick_ = std::move(beforeClick);
        QObject::connect(&answerTimer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QStringLiteral("saveFailureDialog"))
                return;
            dialogTexts << box->text();
            if (answers.empty()) {
                ADD_FAILURE() << "one dialog too many";
                answers.push_back("quitAnywayButton");
            }
            const char *name = answers.front();
            answers.pop_front();
            if (beforeClick_)
                beforeClick_(int(dialogTexts.size()));
            auto *button = box->findChild<QAbstractButton *>(QLatin1StringView(name));
            ASSERT_TRUE(button) << name;
            QTest::mouseClick(button, Qt::LeftButton);
        });
        answerTimer.start(10);
    }

    QTimer answerTimer;
    std::deque<const char *> answers;
    std::function<void(int)> beforeClick_;
    QStringList dialogTexts;
    QStringList notified;
    QTemporaryDir copyFolder;
    int quits = 0;
};

const QString experiments = ExperimentList::kStoreFileName;

TEST_F(SaveAtQuitTest, RetryAfterTheCauseIsFixedSavesEverythingAndQuitsNormally)
{
    blockDataFolder();
    // A to-do list saved during the session failed as well; the retry writes it too.
    EXPECT_FALSE(StoreFile(QStringLiteral("Current ToDos.corvantimble")).write("to-dos"));

    answerDialogs({"retryButton", "retryButton"}, [this](int shown) {
        if (shown == 2)
            unblockDataFolder();
    });
    trigger("actionQuit");

    ASSERT_EQ(dialogTexts.size(), 2); // still failing after the first retry
    EXPECT_TRUE(dialogTexts[0].contains(experiments)) << dialogTexts[0].toStdString();
    EXPECT_TRUE(dialogTexts[0].contains(QStringLiteral("Current ToDos.corvantimble")));
    EXPECT_TRUE(dialogTexts[0].contains(QStringLiteral("cannot create the folder")));
    EXPECT_TRUE(QFileInfo::exists(dataFile(experiments)));
    EXPECT_EQ(testsupport::readFile(dataFile(QStringLiteral("Current ToDos.corvantimble"))),
              QByteArray("to-dos"));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(window->lifecycle()->exitCode(), 0);
    EXPECT_TRUE(notified.isEmpty());
}

TEST_F(SaveAtQuitTest, ACopyElsewhereHoldsEveryStore)
{
    blockDataFolder();
    EXPECT_FALSE(StoreFile(QStringLiteral("Current ToDos.corvantimble")).write("to-dos"));
    answerDialogs({"saveCopyButton"});
    window->show();
    window->close();

    EXPECT_EQ(dialogTexts.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(copyFolder.filePath(experiments)));
    EXPECT_EQ(
        testsupport::readFile(copyFolder.filePath(QStringLiteral("Current ToDos.corvantimble"))),
        QByteArray("to-dos"));
    // The data folder itself is as it was, and the next save goes there again.
    EXPECT_TRUE(QFileInfo(dataFolder()).isFile());
    EXPECT_EQ(StoreFile::dataFolder(), dataFolder());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(window->lifecycle()->exitCode(), 0);
}

TEST_F(SaveAtQuitTest, QuitAnywayEndsInFailure)
{
    blockDataFolder();
    answerDialogs({"quitAnywayButton"});
    trigger("actionQuit");
    EXPECT_EQ(dialogTexts.size(), 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(window->lifecycle()->exitCode(), 1);
}

// Nobody to answer: no dialog, a notification and the log say what was lost, and the
// process ends in failure.
TEST_F(SaveAtQuitTest, UnderSigtermTheFailureIsNotifiedAndTheExitFails)
{
    blockDataFolder();
    answerDialogs({});
    ASSERT_TRUE(window->lifecycle()->installSignalHandlers());
    ::raise(SIGTERM);
    for (int i = 0; i < 100 && quits == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    window->lifecycle()->removeSignalHandlers();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(dialogTexts.isEmpty());
    ASSERT_EQ(notified.size(), 1);
    EXPECT_TRUE(notified[0].contains(experiments)) << notified[0].toStdString();
    EXPECT_EQ(window->lifecycle()->exitCode(), 1);
}

TEST_F(SaveAtQuitTest, ASaveThatWorksAsksNothing)
{
    answerDialogs({});
    trigger("actionQuit");
    EXPECT_TRUE(dialogTexts.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dataFile(experiments)));
    EXPECT_EQ(window->lifecycle()->exitCode(), 0);
}

} // namespace
