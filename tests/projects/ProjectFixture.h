#pragma once

#include "TestSupport.h"
#include "projects/ProjectController.h"
#include "projects/ProjectsWindow.h"

#include <QComboBox>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>

// A project controller with its window and the three editors' pop-ups, as the main window
// wires them; the log and the reported store failures are recorded.
class ProjectTest : public testsupport::AppTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the controller (which loads the list), connects the outlets and wakes it.
    void start();
    // As if the application were started again on the same data folder.
    void restart();

    QString storePath() const;
    // The names in the store file; nothing when it is missing or not a list of names.
    std::optional<QStringList> storedList() const;
    void writeStoredList(const QStringList &names) const;
    bool removeStoreFile() const;

    QStringList rows() const;
    int selectedRow() const;
    void clickRow(int row);
    void clickAdd();
    void clickDelete();
    // Edits the cell in place as the user does: opens the editor, types, presses Return.
    void renameRow(int row, const QString &text);

    static QStringList items(const QComboBox &popUp);
    QStringList storeLines() const; // "Storing projectlist in ..." lines
    int logCount(const QString &line) const;

    std::unique_ptr<ProjectController> controller;
    std::unique_ptr<ProjectsWindow> window;
    QComboBox experimentProject;
    QComboBox toDoProject;
    QComboBox reminderProject;
    QStringList reported;

private:
    QtMessageHandler m_previousHandler = nullptr;
};
