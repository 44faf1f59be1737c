// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/Scripting.h"
#include "app/ScriptingCommands.h"
#include "common/StoreArchive.h"
#include "experiments/ExperimentList.h"
#include "protocols/ProtocolController.h"
#include "protocols/ProtocolLibrary.h"
#include "reminders/ReminderList.h"
#include "todos/ToDoList.h"

#include <QFile>
#include <QStatusBar>
#include <QTableView>
#include <functional>

namespace {

// A command whose change cannot be saved (the disk is full) says so: exit status 1 and the
// store's message, never success. The window shows what the program holds, and says the same.
class NotSavedTest : public testsupport::AppTest
{
protected:
    // The window comes first because Scripting is built from the lists it hands out, and the
    // commands then take the raw scripting pointer and the window's protocol library. The command
    // line therefore works on the same objects that the window shows, which lets the tests compare
    // the two.
    void SetUp() override
    {
        AppTest::SetUp();
        window = std::make_unique<MainWindow>();
        scripting = std::make_unique<Scripting>(window->experimentList(), window->toDoList(),
                                                window->reminderList());
        addScriptingCommands(commandLine, scripting.get());
        addProtocolCommands(commandLine, &window->protocolController()->library());
        scripting->runProtocolsWith(&window->protocolController()->library());
    }
    // Takes things down in the reverse order of SetUp: scripting was built on the window's lists,
    // so it goes before the window.
    void TearDown() override
    {
        scripting.reset();
        window.reset();
        AppTest::TearDown();
    }
    CommandReply run(const QStringList &arguments)
    {
        return commandLine.run(QStringList{QStringLiteral("corvantimble")} + arguments, home());
    }
    // Decodes the store file itself instead of asking the window's list, so it tells what was
    // saved and not what is held in memory. A file that cannot be decoded gives an empty list,
    // just as an empty store does.
    QStringList onDisk()
    {
        QStringList names;
        if (auto entries = decodeStore<Experiment>(
                testsupport::readFile(dataFile(ExperimentList::kStoreFileName)), nullptr))
            for (const auto &entry : *entries)
                names << entry.second->name();
        names.sort();
        return names;
    }

    // The QFile is closed when it goes out of scope, so the text is complete on disk by the time
    // the caller gets the path.
    QString protocolFile(const QString &name, const QByteArray &text)
    {
        const QString path = home() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Scripting> scripting;
    // Its commands were given the raw scripting pointer, so nothing may be run on it after
    // TearDown has reset that.
    CommandLine commandLine;
};

TEST_F(NotSavedTest, ACommandWhoseSaveFailedExitsOneWithTheStoresMessage)
{
    // These two saves happen with room on the disk. "Kept" is what the experiments file must go on
    // holding, and "Lysis" is the protocol that is run later.
    ASSERT_EQ(run({"--start-experiment", "Kept", "--minutes", "30"}).exitCode, 0);
    ASSERT_EQ(run({"--import-protocol", protocolFile("lysis.txt", "Lysis\nLyse on ice 10 min\n")})
                  .exitCode,
              0);
    // Written before a size limit is in force, so the import finds a whole file to read and fails
    // only when it saves.
    const QString gel = protocolFile("gel.txt", "Gel\nRun 40 min\n");
    // The rows share one window and build on each other, so their order matters. Kept plus Digest
    // make 2 experiments, finishing Kept leaves 1, the import adds none, and running Lysis adds
    // its step for 2 again. Moving a row changes the rowsAfter of its neighbours.
    const struct
    {
        QStringList arguments;
        const char *store; // the file named in the message
        int rowsAfter;     // the experiments the window holds and shows
    } commands[] = {
        {{"--start-experiment", "Digest", "--minutes", "10"},
         "Current Experiments.corvantimble",
         2},
        {{"--finish-experiment", "Kept"}, "Current Experiments.corvantimble", 1},
        {{"--import-protocol", gel}, "Protocols.corvantimble", 1},
        // Its step's experiment is under way, but neither it nor the run is on disk.
        {{"--run-protocol", "Lysis"}, "Protocol Runs.json", 2},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        CommandReply reply;
        {
            // The block ends the limit right after the command, so the checks below run with room
            // on the disk.
            testsupport::FileSizeLimit fullDisk(10);
            reply = run(c.arguments);
        }
        // Status 1 means the command was carried out but not saved; bad arguments end with 2
        // instead.
        EXPECT_EQ(reply.exitCode, 1);
        EXPECT_TRUE(reply.out.isEmpty());
        EXPECT_TRUE(reply.err.startsWith(QStringLiteral("Could not save \"%1\": ").arg(c.store)))
            << reply.err.toStdString();
        EXPECT_TRUE(
            window->statusBar()->currentMessage().startsWith(QStringLiteral("Could not save")));
        // A failed save does not undo the change: the list and the table model must both have
        // moved on.
        EXPECT_EQ(window->experimentList()->count(), c.rowsAfter);
        EXPECT_EQ(window->findChild<QTableView *>("experimentTableView")->model()->rowCount(),
                  c.rowsAfter);
        // This holds even after Kept was finished: the window no longer has it, but the file still
        // does.
        EXPECT_EQ(onDisk(), QStringList{"Kept"}); // the file as it was
    }
    // D-Bus runs a protocol through the same answer.
    {
        testsupport::FileSizeLimit fullDisk(10);
        const ScriptAnswer answer = scripting->runProtocol(QStringLiteral("Lysis"));
        EXPECT_EQ(answer.kind, ScriptAnswer::Kind::NotSaved);
        EXPECT_TRUE(answer.message.startsWith(QStringLiteral("Could not save")))
            << answer.message.toStdString();
    }
    // Gel stayed in the library although its import was not saved. The two runs are the one from
    // the command and the one started directly on scripting.
    EXPECT_EQ(window->protocolController()->library().count(), 2);
    EXPECT_EQ(window->protocolController()->library().runs().size(), 2u);
    // With room again, the next save writes what the window holds.
    EXPECT_TRUE(window->experimentList()->store());
    // Kept was finished, so it must not come back with this save.
    const QStringList written = onDisk();
    ASSERT_EQ(written.size(), 3); // Digest and the two runs' step
    EXPECT_EQ(written.first(), QStringLiteral("Digest"));
}

TEST_F(NotSavedTest, AToDoOrReminderWhoseSaveFailedExitsOneAndTheWindowShowsIt)
{
    const struct
    {
        QStringList arguments;
        QString file;
        // A function and not a number, because the count has to be read after the command has run,
        // not when this table is built.
        std::function<int()> rows;
        const char *table;
    } commands[] = {
        {{"--add-todo", "Order agar"},
         ToDoList::kStoreFileName,
         [this] { return window->toDoList()->count(); },
         "toDoTableView"},
        {{"--set-reminder", "Feed cells", "--minutes", "30"},
         ReminderList::kStoreFileName,
         [this] { return window->reminderList()->count(); },
         "reminderTableView"},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        CommandReply reply;
        {
            testsupport::FileSizeLimit fullDisk(10);
            reply = run(c.arguments);
        }
        EXPECT_EQ(reply.exitCode, 1);
        EXPECT_TRUE(reply.out.isEmpty());
        EXPECT_TRUE(reply.err.startsWith(QStringLiteral("Could not save \"%1\"").arg(c.file)))
            << reply.err.toStdString();
        // The window holds and shows the item, and says it is not on disk.
        EXPECT_EQ(c.rows(), 1);
        EXPECT_EQ(window->findChild<QTableView *>(c.table)->model()->rowCount(), 1);
        EXPECT_TRUE(
            window->statusBar()->currentMessage().startsWith(QStringLiteral("Could not save")));
        // Neither store had been saved before, so the failed save must leave no file at all, not
        // even a partial one. In the test above there was an earlier file, and that one had to
        // survive.
        EXPECT_FALSE(QFile::exists(dataFile(c.file)));
    }
}

} // namespace
