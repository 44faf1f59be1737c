// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToDoFixture.h"

#include "app/CorvantimbleController.h"
#include "common/Drawer.h"
#include "common/ItemTableModel.h"
#include "common/NotificationCenter.h"
#include "projects/ProjectList.h"

#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

// Opens a main window for each to-do test and works it through its widgets. The observers are
// registered before the window exists, so posts made while it is built are recorded too, and they
// are removed before it goes. The restart helpers swap the window under the same observers.
void ToDoTest::SetUp()
{
    AppTest::SetUp();
    sheets = std::make_unique<SheetsTestDouble>();
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, QStringLiteral("updateDockItemsToDos"),
                   [this](const QVariant &items) { dockPosts.push_back(items.toMap()); });
    nc.addObserver(this, QStringLiteral("saveLabjournal"), [this](const QVariant &) {
        ++journalSaves;
        journalWhenSaved = journalText();
    });
    openWindow();
}

void ToDoTest::TearDown()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    window.reset();
    sheets.reset();
    AppTest::TearDown();
}

void ToDoTest::openWindow(bool fixtureProjects)
{
    window = std::make_unique<MainWindow>();
    window->corvantimbleController()->isApplicationActive = [] { return true; };
    window->corvantimbleController()->activateApplication = [] {};
    window->show();
    widget<QTabWidget>("tabView")->setCurrentIndex(1);
    if (fixtureProjects)
        setProjects({QStringLiteral("apple"), QStringLiteral("General"), QStringLiteral("Zebra")});
    // Clearing comes after the projects are set, so the journal holds the header alone, whatever
    // was written while the window opened.
    journal()->clear();
    QTextCursor(journal()->document()).insertText(QStringLiteral("Corvantimble Logbook \r\r"));
}

void ToDoTest::restart()
{
    // The old window goes before the posts are cleared, so dockPosts then holds the new window's
    // alone; journalSaves counts on across the restart.
    window.reset();
    dockPosts.clear();
    openWindow();
}

void ToDoTest::restartWithRealProjectList()
{
    window.reset();
    dockPosts.clear();
    // Removed between the two windows, so that the new one finds no stored list when it is built.
    QFile::remove(dataFile(QLatin1String(ProjectList::kStoreFileName)));
    openWindow(false);
}

void ToDoTest::setProjects(const QStringList &names)
{
    // Through the project list, as the Projects window edits it.
    ProjectList *list = window->projectList();
    while (list->count() > 0)
        list->removeProject(0);
    for (const QString &name : names) {
        list->addProject();
        // Renaming before the next add leaves one entry at a time with the placeholder name, so
        // indexOf finds the new one wherever the list puts it.
        list->renameProject(int(list->names().indexOf(QLatin1String(ProjectList::kNewProjectName))),
                            name);
    }
}

QString ToDoTest::journalText() const
{
    // toRawText marks paragraph ends with U+2029, so the inserted header reads back with its two
    // carriage returns.
    QString text = journal()->document()->toRawText();
    text.replace(QChar(0x2029), QLatin1Char('\r'));
    return text;
}

void ToDoTest::command(void (CorvantimbleController::*action)())
{
    (window->corvantimbleController()->*action)();
}

void ToDoTest::add(const QString &name, const QString &description, int priorityIndex,
                   int projectIndex)
{
    // Moves the test clock on a minute, so items added in turn get different times.
    clock().advance(60);
    command(&CorvantimbleController::newItem);
    // A failed ASSERT leaves only add(); the calling test runs on.
    ASSERT_TRUE(window->itemDrawer()->isOpen());
    gui().type("toDoName", name);
    gui().type("toDoDescription", description);
    if (priorityIndex >= 0)
        priority()->setCurrentIndex(priorityIndex);
    if (projectIndex >= 0)
        project()->setCurrentIndex(projectIndex);
    ASSERT_TRUE(startButton()->isEnabled());
    gui().click("toDoStartButton");
}

void ToDoTest::chooseSort(int index)
{
    gui().choose("tableViewSortButton", index);
}

void ToDoTest::selectRow(int row)
{
    gui().selectRow("toDoTableView", row);
}

int ToDoTest::selectedRow() const
{
    return gui().selectedRow("toDoTableView");
}

QStringList ToDoTest::rowNames() const
{
    QStringList names;
    for (int row = 0; row < table()->model()->rowCount(); ++row)
        names << cell(row, "name");
    return names;
}

QString ToDoTest::cell(int row, const char *identifier) const
{
    return gui().cell("toDoTableView", row, identifier);
}
