// SPDX-License-Identifier: GPL-3.0-or-later
#include "projects/ProjectsWindow.h"

#include "common/AccessibleWindow.h"
#include "common/ScreenFit.h"
#include "projects/ProjectController.h"
#include "ui_ProjectsWindow.h"

#include <QAction>
#include <QKeySequence>

// Builds the window for editing the project list and wires it to a ProjectController, which does
// the adding and deleting. The constructor sets up the form first, because the controller is
// handed the table and the Delete button from it. Buttons and key actions are connected to the
// same two controller slots, so both ways run the same code.
ProjectsWindow::ProjectsWindow(ProjectList *projects, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::ProjectsWindow>())
{
    m_ui->setupUi(this);
    markAsAccessibleWindow(this);
    m_controller =
        new ProjectController(projects, m_ui->projectTableView, m_ui->projectDeleteButton, this);
    ProjectController *controller = m_controller;

    connect(m_ui->projectAddButton, &QPushButton::clicked, controller,
            &ProjectController::newProject);
    connect(m_ui->projectDeleteButton, &QPushButton::clicked, controller,
            &ProjectController::deleteProject);

    // Keys of this window. A cell being edited takes Delete for its own text first.
    auto *add = new QAction(ProjectsWindow::tr("Add Project"), this);
    add->setObjectName(QStringLiteral("actionAddProject"));
    add->setShortcuts(QKeySequence::New);
    connect(add, &QAction::triggered, controller, &ProjectController::newProject);
    auto *remove = new QAction(ProjectsWindow::tr("Delete Project"), this);
    remove->setObjectName(QStringLiteral("actionDeleteProject"));
    remove->setShortcuts(QKeySequence::Delete);
    connect(remove, &QAction::triggered, controller, &ProjectController::deleteProject);
    auto *close = new QAction(ProjectsWindow::tr("Close"), this);
    close->setObjectName(QStringLiteral("actionCloseProjects"));
    close->setShortcuts(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    // A QAction's shortcut works only once the action is added to a widget, so without this the
    // keys would do nothing.
    addActions({add, remove, close});
}

// Defined here, where the form's type is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
ProjectsWindow::~ProjectsWindow() = default;

QTableView *ProjectsWindow::projectTableView() const
{
    return m_ui->projectTableView;
}

QPushButton *ProjectsWindow::projectAddButton() const
{
    return m_ui->projectAddButton;
}

QPushButton *ProjectsWindow::projectDeleteButton() const
{
    return m_ui->projectDeleteButton;
}

void ProjectsWindow::showAndRaise()
{
    // Within the screen, however large the text or the scale.
    ScreenFit::fitWindow(this);
    show();
    // Qt knows the size of the window's frame only after show(), so the fit is repeated.
    ScreenFit::fitWindow(this);
    raise();
    activateWindow();
}
