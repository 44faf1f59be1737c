// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToDoFixture.h"
#include "app/CorvantimbleController.h"
#include "common/ItemStore.h"
#include "projects/ProjectsWindow.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using C = CorvantimbleController;

// The editor's project and priority survive changes made elsewhere: a project list edited in
// the Projects window while the editor is open, or a title the pop-up no longer offers.
class ToDoFilingTest : public ToDoTest
{
protected:
    // Works the Projects window as the user does.
    void clickProjectAdd()
    {
        QTest::mouseClick(window->projectsWindow()->projectAddButton(), Qt::LeftButton);
    }
    void deleteProject(const QString &name)
    {
        QTableView *view = window->projectsWindow()->projectTableView();
        int row = -1;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            if (view->model()->index(r, 0).data().toString() == name)
                row = r;
        }
        ASSERT_GE(row, 0) << name.toStdString();
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        QTest::mouseClick(window->projectsWindow()->projectDeleteButton(), Qt::LeftButton);
    }
    void pressUpdate()
    {
        ASSERT_EQ(startButton()->text(), QStringLiteral("Update"));
        QTest::mouseClick(startButton(), Qt::LeftButton);
    }
    // What a fresh start reads back for the one stored to-do.
    ToDo storedToDo()
    {
        ItemStore<ToDo> reread(ToDoList::kStoreFileName);
        reread.load(&ToDo::sortToDosOnPriority);
        EXPECT_EQ(reread.count(), 1);
        return reread.count() == 1 ? *reread.recordAt(0) : ToDo();
    }
    // The pop-up's titles, with "---" for a separator.
    static QStringList entries(const QComboBox *popUp)
    {
        QStringList titles;
        for (int i = 0; i < popUp->count(); ++i) {
            const bool separator = popUp->itemData(i, Qt::AccessibleDescriptionRole).toString() ==
                                   QLatin1String("separator");
            titles << (separator ? QStringLiteral("---") : popUp->itemText(i));
        }
        return titles;
    }
};

TEST_F(ToDoFilingTest, AnOpenEditorKeepsItsProjectWhileTheListChanges)
{
    // The real list: "General" and "Untitled project"; the to-do goes under the second.
    restartWithRealProjectList();
    clickProjectAdd();
    add(QStringLiteral("Autoclave"), {}, -1, 1);
    ASSERT_EQ(list().at(0)->project(), QStringLiteral("Untitled project"));

    selectRow(0);
    command(&C::editItem);
    ASSERT_EQ(project()->currentText(), QStringLiteral("Untitled project"));
    clickProjectAdd(); // the list is refilled while the editor is open
    EXPECT_EQ(project()->currentText(), QStringLiteral("Untitled project"));
    pressUpdate();
    EXPECT_EQ(list().at(0)->project(), QStringLiteral("Untitled project"));
    EXPECT_EQ(storedToDo().project(), QStringLiteral("Untitled project"));
}

TEST_F(ToDoFilingTest, DeletingTheOpenToDosProjectKeepsItAsAnEntrySetApart)
{
    restartWithRealProjectList();
    clickProjectAdd();
    add(QStringLiteral("Autoclave")); // under "General", the first project
    selectRow(0);
    command(&C::editItem);
    deleteProject(QStringLiteral("General"));

    EXPECT_EQ(project()->currentText(), QStringLiteral("General"));
    EXPECT_EQ(entries(project()), (QStringList{"Untitled project", "---", "General"}));
    pressUpdate();
    EXPECT_EQ(storedToDo().project(), QStringLiteral("General"));
    EXPECT_EQ(cell(0, "project"), QStringLiteral("General"));
}

TEST_F(ToDoFilingTest, AToDoWhoseProjectHasGoneKeepsItUntilTheUserPicksAnother)
{
    restartWithRealProjectList();
    clickProjectAdd();
    add(QStringLiteral("Autoclave")); // "General"
    deleteProject(QStringLiteral("General"));

    selectRow(0);
    command(&C::editItem);
    EXPECT_EQ(project()->currentText(), QStringLiteral("General"));
    EXPECT_EQ(entries(project()), (QStringList{"Untitled project", "---", "General"}));
    pressUpdate();
    EXPECT_EQ(storedToDo().project(), QStringLiteral("General"));

    // Picking a listed project files it there; the extra entry is gone the next time.
    selectRow(0);
    command(&C::editItem);
    project()->setCurrentIndex(0);
    emit project()->activated(0);
    pressUpdate();
    EXPECT_EQ(storedToDo().project(), QStringLiteral("Untitled project"));
    command(&C::newItem);
    EXPECT_EQ(entries(project()), (QStringList{"Untitled project"}));
}

TEST_F(ToDoFilingTest, APriorityTheEditorDoesNotOfferIsKept)
{
    // Written by another version: a title this editor does not offer, with its own index.
    {
        ItemStore<ToDo> store(ToDoList::kStoreFileName);
        auto record = std::make_unique<ToDo>();
        record->setName(QStringLiteral("Order gloves"));
        record->setPriority(QStringLiteral("Urgent"));
        record->setPriorityIndex(1);
        record->setProject(QStringLiteral("General"));
        record->setEntrydate(Clock::nowDate());
        store.insert(Clock::nowDate(), std::move(record));
        ASSERT_TRUE(store.store());
    }
    restartWithRealProjectList();
    selectRow(0);
    command(&C::editItem);
    EXPECT_EQ(priority()->currentText(), QStringLiteral("Urgent"));
    EXPECT_EQ(entries(priority()).mid(entries(priority()).size() - 2),
              (QStringList{"---", "Urgent"}));
    pressUpdate();
    const ToDo back = storedToDo();
    EXPECT_EQ(back.priority(), QStringLiteral("Urgent"));
    EXPECT_EQ(back.priorityIndex(), 1);
    EXPECT_EQ(cell(0, "priority"), QStringLiteral("Urgent"));

    // A title the editor offers replaces it, with that title's index.
    selectRow(0);
    command(&C::editItem);
    priority()->setCurrentIndex(0);
    emit priority()->activated(0);
    pressUpdate();
    EXPECT_EQ(storedToDo().priority(), QStringLiteral("Highest"));
    EXPECT_EQ(storedToDo().priorityIndex(), 0);
}

} // namespace
