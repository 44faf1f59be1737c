// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectFixture.h"
#include "common/ProjectPopUp.h"
#include "common/StoreFile.h"
#include "formats/typedstream/TypedStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Builds the expected name lists. Order and repeats are kept, so a comparison against the result
// checks the sort order and the number of equal names as well as the names themselves.
QStringList list(std::initializer_list<const char *> names)
{
    QStringList result;
    for (const char *name : names)
        result << QString::fromUtf8(name);
    return result;
}

// The data folder holds no store file, so the list makes up "General" itself and writes it during
// construction. The log tells the two ways of starting apart: a "Storing" line here, and no
// "Restoring" line because nothing was read.
TEST_F(ProjectTest, FirstRunStartsWithGeneralAndStoresItAtOnce)
{
    start();
    EXPECT_EQ(rows(), list({"General"}));
    EXPECT_EQ(storedList(), list({"General"}));
    EXPECT_EQ(storeLines(),
              QStringList{QStringLiteral("Storing projectlist in %1 ...").arg(storePath())});
    EXPECT_EQ(logCount(QStringLiteral("Restoring projectlist")), 0);
    for (const QComboBox *popUp : {&experimentProject, &toDoProject, &reminderProject})
        EXPECT_EQ(items(*popUp), list({"General"}));
    // Nothing is selected yet, so there is nothing to delete.
    EXPECT_FALSE(window->projectDeleteButton()->isEnabled());
    EXPECT_TRUE(reported.isEmpty());
}

// Loading sorts in memory and leaves the file as it was: "beta" still comes before "Alpha" in the
// store afterwards, and no "Storing" line is logged. A start that wrote the sorted order back
// would fail the last two checks.
TEST_F(ProjectTest, StoredListIsRestoredInCaseInsensitiveOrderWithoutWriting)
{
    writeStoredList(list({"beta", "Alpha", "gamma"}));
    start();
    EXPECT_EQ(rows(), list({"Alpha", "beta", "gamma"}));
    EXPECT_EQ(items(reminderProject), list({"Alpha", "beta", "gamma"}));
    EXPECT_EQ(logCount(QStringLiteral("Restoring projectlist")), 1);
    EXPECT_TRUE(storeLines().isEmpty());
    EXPECT_EQ(storedList(), list({"beta", "Alpha", "gamma"}));
}

// Each add appends, selects the last row by number and then sorts, and the row number is what
// survives. With General and Zebra the new project is appended as row 2 and row 2 is selected;
// sorting moves the new project to row 1, so the selection ends on Zebra.
TEST_F(ProjectTest, AddAppendsUntitledProjectAndSelectsTheLastRowBeforeSorting)
{
    struct Case
    {
        QStringList stored;
        int adds;
        QStringList expected;
        int selected;
    };
    const Case cases[] = {
        {list({"General"}), 1, list({"General", "Untitled project"}), 1},
        {list({"General"}), 2, list({"General", "Untitled project", "Untitled project"}), 2},
        // The selection stays on the last row, which is "Zebra", not the new project.
        {list({"General", "Zebra"}), 1, list({"General", "Untitled project", "Zebra"}), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.join(QLatin1Char(',')).toStdString());
        // The file has to be in place before restart(), because the list loads itself when it is
        // constructed.
        writeStoredList(c.stored);
        restart();
        for (int i = 0; i < c.adds; ++i)
            clickAdd();
        EXPECT_EQ(rows(), c.expected);
        EXPECT_EQ(selectedRow(), c.selected);
        EXPECT_EQ(storedList(), c.expected);
        // restart() cleared the log and loading an existing list writes nothing, so the count is
        // one write for each click on Add.
        EXPECT_EQ(storeLines().size(), c.adds);
        for (const QComboBox *popUp : {&experimentProject, &toDoProject, &reminderProject})
            EXPECT_EQ(items(*popUp), c.expected);
    }
}

TEST_F(ProjectTest, ANewProjectOpensForTypingAndReturnEndsTheEditWithoutAddingAnother)
{
    writeStoredList(list({"General", "Zebra"}));
    restart();
    window->show();
    clickAdd();
    auto *table = gui().find<QTableView>("projectTableView");
    // An open in-place editor is a child of the table's viewport, so finding a line edit there
    // shows that the cell is being edited.
    auto *editor = table->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor) << "the new project is not open for editing";
    EXPECT_EQ(editor->text(), QStringLiteral("Untitled project"));

    // Selecting the whole text makes the typed name replace "Untitled project" instead of being
    // added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Gel"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegates commit on Return through a queued call, so the rename reaches the list
    // only once events have been processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), list({"Gel", "General", "Zebra"}));
    EXPECT_EQ(storedList(), list({"Gel", "General", "Zebra"}));
    // A closed editor can stay in the viewport until its deferred deletion has run. One that is
    // still found is accepted as long as it is hidden.
    EXPECT_FALSE(table->viewport()->findChild<QLineEdit *>() &&
                 table->viewport()->findChild<QLineEdit *>()->isVisible());
}

// Tries the three ways to delete, which are the button, the controller's method and the menu
// action. The method is called directly, so it must check for a selection itself and not rely on
// the disabled button.
TEST_F(ProjectTest, DeleteWithoutSelectionChangesAndWritesNothing)
{
    writeStoredList(list({"General", "Lab"}));
    start();
    // With the file gone, any write would bring it back, so its absence at the end proves that
    // nothing was stored, not even an unchanged list.
    ASSERT_TRUE(removeStoreFile());
    EXPECT_FALSE(window->projectDeleteButton()->isEnabled());
    clickDelete();
    controller->deleteProject();
    window->findChild<QAction *>(QStringLiteral("actionDeleteProject"))->trigger();
    EXPECT_EQ(rows(), list({"General", "Lab"}));
    EXPECT_EQ(items(experimentProject), list({"General", "Lab"}));
    EXPECT_FALSE(QFileInfo::exists(storePath()));
    EXPECT_TRUE(storeLines().isEmpty());
}

TEST_F(ProjectTest, DeletingGeneralPersistsAndSelectsTheLastRow)
{
    writeStoredList(list({"General", "Lab", "Zebra"}));
    start();
    clickRow(0);
    ASSERT_EQ(selectedRow(), 0);
    EXPECT_TRUE(window->projectDeleteButton()->isEnabled());
    clickDelete();
    EXPECT_EQ(rows(), list({"Lab", "Zebra"}));
    // Row 0 was deleted, yet the selection goes to the last row, 1 (Zebra), and not to Lab, which
    // moved up into row 0.
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(items(toDoProject), list({"Lab", "Zebra"}));
    EXPECT_EQ(storedList(), list({"Lab", "Zebra"}));

    // "General" comes back only when there is no store file at all.
    restart();
    EXPECT_EQ(rows(), list({"Lab", "Zebra"}));
    EXPECT_TRUE(storeLines().isEmpty());
}

// An empty list is a valid stored state and differs from having no file. The deletion writes an
// empty array, and the next start restores it instead of creating "General" again.
TEST_F(ProjectTest, DeletingTheOnlyProjectLeavesEverythingEmpty)
{
    start();
    clickRow(0);
    clickDelete();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_FALSE(window->projectDeleteButton()->isEnabled());
    for (const QComboBox *popUp : {&experimentProject, &toDoProject, &reminderProject}) {
        EXPECT_EQ(popUp->count(), 0);
        EXPECT_EQ(popUp->currentIndex(), -1);
    }
    // storedList() gives no value when the file is absent or unreadable, so equality with an empty
    // list also proves that a readable file was written.
    EXPECT_EQ(storedList(), QStringList{});

    restart();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(logCount(QStringLiteral("Restoring projectlist")), 1);
}

// The new text is compared exactly with the old one. "General" to "General" writes nothing, while
// "general" does. After a real change the list is sorted again, so Zoo moves behind Lab and the
// empty name comes first.
TEST_F(ProjectTest, RenameInPlaceWritesOnlyAChange)
{
    struct Case
    {
        const char *newName;
        bool writes;
        QStringList expected;
    };
    const Case cases[] = {
        {"General", false, list({"General", "Lab"})},
        // A change of letter case alone is a rename.
        {"general", true, list({"general", "Lab"})},
        {"Zoo", true, list({"Lab", "Zoo"})},
        // Any text is a name, the empty one included, and a name may repeat.
        {"", true, list({"", "Lab"})},
        {"Lab", true, list({"Lab", "Lab"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.newName);
        writeStoredList(list({"General", "Lab"}));
        restart();
        // Removed after the list has loaded it, so that a file found later can only come from the
        // rename.
        ASSERT_TRUE(removeStoreFile());
        renameRow(0, QString::fromUtf8(c.newName));
        EXPECT_EQ(rows(), c.expected);
        EXPECT_EQ(items(experimentProject), c.expected);
        EXPECT_EQ(QFileInfo::exists(storePath()), c.writes);
        EXPECT_EQ(storeLines().size(), c.writes ? 1 : 0);
        if (c.writes) {
            EXPECT_EQ(storedList(), c.expected);
        }
    }
}

namespace {
// An archive whose root object `writeRoot` writes.
template <class Write> QByteArray archiveOf(Write writeRoot)
{
    ts::ArchiveWriter w;
    w.beginGroup('@');
    // The callback writes just the root object itself; the group that holds it has already been
    // opened, and finish() then yields the bytes.
    writeRoot(w);
    return w.finish();
}
} // namespace

// Content that cannot be used is kept for the user. The file is moved to a name containing
// ".unreadable-", one failure is reported, and the program goes on as on a first run. The cases
// fail at successive stages: parsing the archive, the type of the root, and the type of an entry.
TEST_F(ProjectTest, UnreadableListIsMovedAsideAndStartsAgainWithGeneral)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"not an archive", QByteArray("projects: General, Lab\n")},
        {"not a list",
         archiveOf([](ts::ArchiveWriter &w) { w.writeString(QStringLiteral("General")); })},
        {"not only names", archiveOf([](ts::ArchiveWriter &w) {
             // A well-formed array of two entries, a string and a date. One entry that is not a
             // string spoils the whole list: "Lab" is not rescued, and the rows show just
             // "General".
             ts::beginCollection(w, "NSMutableArray", 2);
             w.beginGroup('@');
             w.writeString(QStringLiteral("Lab"));
             w.beginGroup('@');
             ts::writeDate(w, 0);
             w.endObject();
         })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the file that the previous case set aside; otherwise the count of one below
        // would fail from the second case on.
        QDir(dataFolder()).removeRecursively();
        ASSERT_TRUE(StoreFile(QStringLiteral("Projectlist.corvantimble")).write(c.bytes));
        // restart() clears the log but not the recorded failures, and the report comes while the
        // list is loading, so this has to happen before it.
        reported.clear();
        restart();
        EXPECT_EQ(rows(), list({"General"}));
        EXPECT_EQ(storedList(), list({"General"}));
        EXPECT_EQ(logCount(QStringLiteral("Restoring projectlist")), 0);
        EXPECT_EQ(reported.size(), 1);
        const QStringList aside = QDir(dataFolder()).entryList({QStringLiteral("*.unreadable-*")});
        ASSERT_EQ(aside.size(), 1);
        // The bytes must match exactly: the file is set aside as it was, not written anew.
        EXPECT_EQ(testsupport::readFile(dataFile(aside.first())), c.bytes);
    }
}

// A failing store does not undo the change. The list keeps it in memory and reports each failed
// write, so there is one report for the "General" of the first start and a second one for the
// added project.
TEST_F(ProjectTest, FailedWriteIsReportedAndTheListStaysInMemory)
{
    // A plain file where the data folder should be: nothing can be stored.
    QDir(home()).mkpath(QStringLiteral("Documents"));
    // The parent folder has to exist for this file to be created. Its name then occupies the place
    // where the data folder would go.
    QFile blocker(dataFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    start();
    EXPECT_EQ(rows(), list({"General"}));
    EXPECT_EQ(storeLines().size(), 1);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().contains(QLatin1String("Projectlist.corvantimble")));
    clickAdd();
    EXPECT_EQ(rows(), list({"General", "Untitled project"}));
    EXPECT_EQ(reported.size(), 2);
}

// The list is a model of its own: a pop-up bound to it follows its changes without any
// window, and it stores them.
TEST_F(ProjectTest, TheListAloneStoresItsChangesAndItsPopUpsFollow)
{
    // Constructed without start(), so no window or controller takes part. The data folder is
    // empty, and the list begins with "General".
    ProjectList alone;
    QComboBox popUp;
    ProjectPopUp::bind(&popUp, &alone);
    alone.addProject();
    EXPECT_EQ(items(popUp), list({"General", "Untitled project"}));
    // Renaming row 1 sorts the list again, so "Assays" moves to row 0. That is why the next call,
    // for row 0 with the same name, changes nothing and returns false.
    EXPECT_TRUE(alone.renameProject(1, QStringLiteral("Assays")));
    EXPECT_FALSE(alone.renameProject(0, QStringLiteral("Assays"))); // sorted first, unchanged
    EXPECT_EQ(items(popUp), list({"Assays", "General"}));
    alone.removeProject(5); // no such row
    // Row 0 is "Assays" after the sort, which leaves "General" both in the pop-up and in the file.
    alone.removeProject(0);
    EXPECT_EQ(items(popUp), list({"General"}));
    EXPECT_EQ(storedList(), list({"General"}));
}

// A sync client or a second machine rewrites the list while the program runs: the pop-ups
// show the new list, and a pop-up's choice that is still listed stays chosen.
TEST_F(ProjectTest, AListChangedByAnotherProgramIsReadBack)
{
    writeStoredList(list({"Assays", "General"}));
    ProjectList projects;
    QComboBox popUp;
    ProjectPopUp::bind(&popUp, &projects);
    // Chosen by title, because the position is going to change: "General" is at index 1 here and
    // at index 2 once "Cloning" has been sorted in before it.
    popUp.setCurrentIndex(popUp.findText(QStringLiteral("General")));

    writeStoredList(list({"Cloning", "General", "Assays"}));
    // Runs the check for changed files at once, so the test does not have to wait for whatever
    // would set it off in the running program.
    StoreFile::checkWatchedStores();
    EXPECT_EQ(projects.names(), list({"Assays", "Cloning", "General"}));
    EXPECT_EQ(items(popUp), list({"Assays", "Cloning", "General"}));
    // The choice follows the title and not the index. Had index 1 been kept, the pop-up would now
    // show "Cloning".
    EXPECT_EQ(popUp.currentText(), QStringLiteral("General"));
    // Read back, not written over.
    EXPECT_EQ(storedList(), list({"Cloning", "General", "Assays"}));
}

} // namespace
