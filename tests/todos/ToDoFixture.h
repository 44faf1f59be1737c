// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GuiDriver.h"
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "todos/ToDoController.h"
#include "todos/ToDoEditor.h"
#include "todos/ToDoList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTextEdit>
#include <QVariantMap>
#include <memory>
#include <vector>

// The real main window on the To Do List page, the project pop-up filled as the project
// list fills it, the journal holding its header, sheets answered by the test, and every
// dock-items and journal-save post recorded.
class ToDoTest : public testsupport::AppTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new window over the same data folder, as after a restart.
    void restart();
    // The same with the project list of a first start ("General" alone) instead of the
    // fixture's three projects.
    void restartWithRealProjectList();

    testsupport::GuiDriver gui() const { return testsupport::GuiDriver(window.get()); }
    template <class W> W *widget(const char *name) const { return gui().find<W>(name); }
    ToDoController &controller() const { return *window->toDoController(); }
    const ToDoList &list() const { return *window->toDoList(); }
    QLineEdit *nameField() const { return widget<QLineEdit>("toDoName"); }
    QLineEdit *descriptionEdit() const { return widget<QLineEdit>("toDoDescription"); }
    QComboBox *priority() const { return widget<QComboBox>("toDoPriority"); }
    QComboBox *project() const { return widget<QComboBox>("toDoProject"); }
    QComboBox *sortPopUp() const { return widget<QComboBox>("tableViewSortButton"); }
    QPushButton *startButton() const { return widget<QPushButton>("toDoStartButton"); }
    QLabel *title() const { return widget<QLabel>("drawerToDoTitle"); }
    QLabel *descriptionLine() const { return widget<QLabel>("toDoDescriptionField"); }
    QTableView *table() const { return widget<QTableView>("toDoTableView"); }
    QTextEdit *journal() const { return widget<QTextEdit>("labjournalTextView"); }

    void setProjects(const QStringList &names);
    // The journal's text with its paragraph breaks as carriage returns.
    QString journalText() const;

    // The shell's commands on the To Do List page.
    void command(void (CorvantimbleController::*action)());
    // New item, type the texts, pick the pop-up items (-1: leave as they come), press Add.
    void add(const QString &name, const QString &description = {}, int priorityIndex = -1,
             int projectIndex = -1);
    void chooseSort(int index);
    void selectRow(int row);
    int selectedRow() const;

    // The names of the table's rows, top to bottom, and one cell.
    QStringList rowNames() const;
    QString cell(int row, const char *identifier) const;

    QVariantMap dock(const QString &name1, const QString &name2) const
    {
        return {{QStringLiteral("name1"), name1}, {QStringLiteral("name2"), name2}};
    }

    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
    std::vector<QVariantMap> dockPosts;
    int journalSaves = 0;
    QString journalWhenSaved;

private:
    void openWindow(bool fixtureProjects = true);
};
