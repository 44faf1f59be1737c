// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GuiDriver.h"
#include "TestSupport.h"
#include "common/StoreFile.h"
#include "projects/ProjectController.h"
#include "projects/ProjectList.h"
#include "projects/ProjectsWindow.h"

#include <QComboBox>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>

// The project list with its window and three editors' pop-ups bound to it, as the pages bind
// theirs; the log and the reported store failures are recorded.
class ProjectTest : public testsupport::AppTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the list (which loads itself), its window and binds the pop-ups.
    void start();
    // As if the application were started again on the same data folder.
    void restart();

    testsupport::GuiDriver gui() const { return testsupport::GuiDriver(window.get()); }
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

    std::unique_ptr<ProjectList> projects;
    std::unique_ptr<ProjectsWindow> window;
    ProjectController *controller = nullptr; // the window's
    QComboBox experimentProject;
    QComboBox toDoProject;
    QComboBox reminderProject;
    QStringList reported;

private:
    QtMessageHandler m_previousHandler = nullptr;
};
