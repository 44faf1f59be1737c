#include "projects/ProjectController.h"

#include "common/StoreArchive.h"
#include "projects/ProjectTableModel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QtDebug>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The names of a project list archive, or nothing (with the reason); the same reading as
// every other reader of the list.
std::optional<QStringList> decodeProjectList(const QByteArray &data, QString *error)
{
    return decodeStringList(data, error);
}

QByteArray encodeProjectList(const QStringList &names, QString *error)
{
    return encodeStringList(names, error);
}

void sortCaseInsensitively(QStringList &names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

} // namespace

ProjectController::ProjectController(QObject *parent)
    : QObject(parent), m_file(QLatin1String(kStoreFileName))
{
    StoreFile::ReadResult read = m_file.read();
    if (read.status == StoreFile::ReadStatus::Read) {
        QString error;
        if (std::optional<QStringList> names = decodeProjectList(read.data, &error)) {
            m_projectArray = std::move(*names);
            sortCaseInsensitively(m_projectArray);
            qInfo().noquote() << QStringLiteral("Restoring projectlist");
            return;
        }
        m_file.moveAside(error);
    }
    // No list (first run, or a file that could not be read and was moved aside): start
    // with the one default project and store it at once.
    m_projectArray.reserve(10);
    m_projectArray.append(QStringLiteral("General"));
    storeProjects();
}

ProjectController::~ProjectController() = default;

void ProjectController::awakeFromNib()
{
    if (projectTableView) {
        m_model = new ProjectTableModel(this, projectTableView);
        projectTableView->setModel(m_model);
        projectTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
        projectTableView->setSelectionMode(QAbstractItemView::SingleSelection);
        projectTableView->setEditTriggers(QAbstractItemView::DoubleClicked |
                                          QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::SelectedClicked);
        projectTableView->horizontalHeader()->setStretchLastSection(true);
        projectTableView->verticalHeader()->hide();
        connect(projectTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &ProjectController::tableViewClick);
    }
    tableViewClick();
    populateProjects();
}

int ProjectController::selectedRow() const
{
    if (!projectTableView || !projectTableView->selectionModel())
        return -1;
    const QModelIndexList rows = projectTableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ProjectController::selectRow(int row)
{
    if (!projectTableView || !projectTableView->selectionModel() || !m_model)
        return;
    QItemSelectionModel *selection = projectTableView->selectionModel();
    if (row < 0 || row >= m_model->rowCount()) {
        selection->clearSelection();
        selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    projectTableView->scrollTo(index);
}

void ProjectController::reloadTable()
{
    if (m_model)
        m_model->reloadData();
}

void ProjectController::newProject()
{
    m_projectArray.append(QStringLiteral("Untitled project"));
    reloadTable();
    // The last row, chosen before sorting: it holds the new project only when no name sorts
    // after it.
    selectRow(numberOfRowsInTableView() - 1);
    sortProjectList();
    storeProjects();
    populateProjects();
}

void ProjectController::deleteProject()
{
    const int row = selectedRow();
    if (row < 0 || row >= numberOfRowsInTableView())
        return;
    m_projectArray.removeAt(row);
    reloadTable();
    selectRow(numberOfRowsInTableView() - 1);
    sortProjectList();
    storeProjects();
    populateProjects();
}

void ProjectController::setObjectValueForRow(const QString &value, int row)
{
    if (row < 0 || row >= numberOfRowsInTableView())
        return;
    const QString name = value.isNull() ? QStringLiteral("") : value;
    // Exact comparison: a change of letter case is a rename.
    if (name == m_projectArray.at(row))
        return;
    m_projectArray[row] = name;
    sortProjectList();
    storeProjects();
    populateProjects();
    reloadTable();
}

void ProjectController::tableViewClick()
{
    if (projectDeleteButton)
        projectDeleteButton->setEnabled(selectedRow() >= 0);
}

void ProjectController::populateProjects()
{
    const QList<QComboBox *> popUps{experimentProject, toDoProject, reminderProject};
    for (QComboBox *popUp : popUps) {
        if (popUp)
            popUp->clear();
    }
    for (const QString &name : std::as_const(m_projectArray)) {
        for (QComboBox *popUp : popUps) {
            if (popUp)
                popUp->addItem(name);
        }
    }
}

void ProjectController::sortProjectList()
{
    sortCaseInsensitively(m_projectArray);
    reloadTable();
}

void ProjectController::storeProjects()
{
    qInfo().noquote() << QStringLiteral("Storing projectlist in %1 ...").arg(m_file.path());
    QString error;
    const QByteArray bytes = encodeProjectList(m_projectArray, &error);
    if (bytes.isEmpty()) {
        StoreFile::reportFailure(
            QStringLiteral("Could not save \"%1\": %2").arg(m_file.fileName(), error));
        return;
    }
    // A failed write is logged and shown by the store file; the list stays in memory.
    m_file.write(bytes);
}
