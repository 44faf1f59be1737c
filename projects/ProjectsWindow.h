#pragma once

#include <QWidget>
#include <memory>

class ProjectController;
class QPushButton;
class QTableView;

namespace Ui {
class ProjectsWindow;
}

// The window of the project table, with its Add and Delete buttons; a project is renamed by
// editing its cell. It is a window of its own beside the main window, shown from the menu.
class ProjectsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectsWindow(QWidget *parent = nullptr);
    ~ProjectsWindow() override;

    QTableView *projectTableView() const;
    QPushButton *projectAddButton() const;
    QPushButton *projectDeleteButton() const;

    // Hands the controller its table outlets and connects the buttons and the keys (New adds,
    // Delete deletes, Close closes the window) to it.
    void connectController(ProjectController *controller);

public slots:
    // Shows the window and brings it to the front.
    void showAndRaise();

private:
    std::unique_ptr<Ui::ProjectsWindow> ui;
};
