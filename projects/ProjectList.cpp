// SPDX-License-Identifier: GPL-3.0-or-later
#include "projects/ProjectList.h"

#include "common/StoreArchive.h"
#include "projects/ProjectsLog.h"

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

ProjectList::ProjectList(QObject *parent)
    : QAbstractListModel(parent), m_file(QLatin1String(kStoreFileName))
{
    // A list changed by another program (a sync client) is read back; the pop-ups follow
    // the model and an open editor keeps its choice.
    m_file.watch([this] { reloadFromFile(); });
    StoreFile::ReadResult read = m_file.read();
    if (read.status == StoreFile::ReadStatus::Read) {
        QString error;
        if (std::optional<QStringList> names = decodeProjectList(read.data, &error)) {
            m_names = std::move(*names);
            sortCaseInsensitively(m_names);
            qCInfo(lcProjects).noquote() << QStringLiteral("Restoring projectlist");
            return;
        }
        m_file.moveAside(error);
    }
    // No list (first run, or a file that could not be read and was moved aside): start
    // with the one default project and store it at once.
    m_names.append(QStringLiteral("General"));
    store();
}

ProjectList::~ProjectList() = default;

void ProjectList::reloadFromFile()
{
    StoreFile::ReadResult read = m_file.read();
    if (read.status != StoreFile::ReadStatus::Read)
        return;
    QString error;
    std::optional<QStringList> names = decodeProjectList(read.data, &error);
    if (!names) {
        m_file.moveAside(error);
        return;
    }
    sortCaseInsensitively(*names);
    beginResetModel();
    m_names = std::move(*names);
    endResetModel();
    qCInfo(lcProjects).noquote() << QStringLiteral("Restoring projectlist");
}

void ProjectList::addProject()
{
    beginInsertRows({}, count(), count());
    m_names.append(QLatin1String(kNewProjectName));
    endInsertRows();
    sortAndStore();
}

void ProjectList::removeProject(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_names.removeAt(row);
    endRemoveRows();
    sortAndStore();
}

bool ProjectList::renameProject(int row, const QString &name)
{
    if (row < 0 || row >= count())
        return false;
    const QString text = name.isNull() ? QStringLiteral("") : name;
    if (text == m_names.at(row))
        return false;
    m_names[row] = text;
    emit dataChanged(index(row), index(row));
    sortAndStore();
    return true;
}

void ProjectList::sortAndStore()
{
    // Rows stay where they are and take the names in their new order, as a reload of the
    // table does: a selected row stays selected by its place.
    sortCaseInsensitively(m_names);
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1));
    store();
}

void ProjectList::store()
{
    qCInfo(lcProjects).noquote()
        << QStringLiteral("Storing projectlist in %1 ...").arg(m_file.path());
    QString error;
    const QByteArray bytes = encodeProjectList(m_names, &error);
    if (bytes.isEmpty()) {
        StoreFile::reportFailure(
            ProjectList::tr("Could not save \"%1\": %2").arg(m_file.fileName(), error));
        return;
    }
    // A failed write is logged and shown by the store file; the list stays in memory.
    m_file.write(bytes);
}

int ProjectList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ProjectList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_names.at(index.row());
    return {};
}
