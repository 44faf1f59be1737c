#include "projects/ProjectList.h"

#include "common/typedstream/Foundation.h"
#include "common/typedstream/TypedStream.h"
#include "projects/ProjectsLog.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The names of a project list archive, or nothing (with the reason) when the root is not an
// array of strings. One entry of another kind fails the whole file, so that a damaged list is
// kept aside whole instead of being thinned out by the next store.
std::optional<QStringList> decodeProjectList(const QByteArray &data, QString *error)
{
    const ts::ReadResult read = ts::readArchive(data);
    if (!read.ok()) {
        *error = read.error;
        return std::nullopt;
    }
    // A hostile file may make objects refer to each other in a circle: break every link once
    // the names are out.
    struct Dismantle
    {
        ts::ObjectPtr root;
        ~Dismantle() { ts::dismantle(root); }
    } dismantle{read.rootObject()};
    const auto items = ts::readArray(dismantle.root);
    if (!items) {
        *error = QStringLiteral("the archive does not hold a list");
        return std::nullopt;
    }
    QStringList names;
    names.reserve(qsizetype(items->size()));
    for (const ts::ObjectPtr &item : *items) {
        const std::optional<QString> name = ts::readString(item);
        if (!name) {
            *error = QStringLiteral("an entry of the list is not a project name");
            return std::nullopt;
        }
        names.append(*name);
    }
    return names;
}

QByteArray encodeProjectList(const QStringList &names, QString *error)
{
    std::vector<ts::ObjectPtr> items;
    items.reserve(size_t(names.size()));
    for (const QString &name : names)
        items.push_back(ts::makeString(name.isNull() ? QStringLiteral("") : name));
    return ts::writeArchive(ts::makeArray(items, ts::Mutability::Mutable), error);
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
            QStringLiteral("Could not save \"%1\": %2").arg(m_file.fileName(), error));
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
