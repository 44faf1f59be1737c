// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <memory>

class ProjectController;
class ProjectList;
class QPushButton;
class QTableView;

namespace Ui {
class ProjectsWindow;
}

// The Projects window: the project table over the project list, with its Add and Delete
// buttons and keys (New adds, Delete deletes, Close closes); a project is renamed by editing
// its cell. It is a window of its own beside the main window, shown from the menu.
class ProjectsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectsWindow(ProjectList *projects, QWidget *parent = nullptr);
    ~ProjectsWindow() override;

    QTableView *projectTableView() const;
    QPushButton *projectAddButton() const;
    QPushButton *projectDeleteButton() const;

    ProjectController *controller() const { return m_controller; }

public slots:
    // Shows the window and brings it to the front.
    void showAndRaise();

private:
    std::unique_ptr<Ui::ProjectsWindow> m_ui;
    ProjectController *m_controller = nullptr; // child of this
};
