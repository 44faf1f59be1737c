#pragma once

#include "common/StoreFile.h"

#include <QObject>
#include <QString>
#include <QStringList>

class ProjectTableModel;
class QAbstractButton;
class QComboBox;
class QTableView;

// The one list of project names that experiments, to-dos and reminders are filed under. It is
// kept in case-insensitive order, written to "Projectlist.corvantimble" after every change,
// shown in the project table (where names are added, deleted and renamed in place) and copied
// into the project pop-ups of the three item editors. Items keep their project as text, so no
// change here touches a stored item.
class ProjectController : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kStoreFileName = "Projectlist.corvantimble";

    // Loads the list, or starts it with "General" and stores that at once.
    explicit ProjectController(QObject *parent = nullptr);
    ~ProjectController() override;

    // Outlets, set by MainWindow before awakeFromNib(). Any of them may be null: the pop-ups
    // that are set are filled, the others are left out.
    QAbstractButton *projectDeleteButton = nullptr;
    QTableView *projectTableView = nullptr;
    QComboBox *experimentProject = nullptr;
    QComboBox *toDoProject = nullptr;
    QComboBox *reminderProject = nullptr;

    // Once every outlet is set: becomes the table's data source (cells editable in place) and
    // fills the pop-ups.
    void awakeFromNib();

    const QStringList &projectArray() const { return m_projectArray; }
    QString storePath() const { return m_file.path(); }

    // The project table's data source.
    int numberOfRowsInTableView() const { return int(m_projectArray.size()); }
    QString objectValueForRow(int row) const { return m_projectArray.value(row); }
    // The user finished editing a cell: renames that row's project.
    void setObjectValueForRow(const QString &value, int row);

public slots:
    // Add button: a new "Untitled project".
    void newProject();
    // Delete button: removes the selected project; nothing when no row is selected.
    void deleteProject();
    // The table's selection changed: the delete button is enabled while a row is selected.
    void tableViewClick();

    void populateProjects();
    void sortProjectList();
    void storeProjects();

private:
    int selectedRow() const;
    void selectRow(int row);
    void reloadTable();

    StoreFile m_file;
    QStringList m_projectArray;
    ProjectTableModel *m_model = nullptr; // owned by the table view
};
