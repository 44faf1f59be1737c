// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ItemTableModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

// Answers a table view by calling the controller's functions, and besides the columns keeps only
// what a reload compares against: the row count last announced, the values last seen on screen and
// the identity of the selected row. attach() creates the model and ties it to a view;
// setDataSource() supplies the functions and reloads. reloadData() then works in a fixed order:
// row count, selection, cells. While it runs, m_reloading stops the selection handler from
// recording moves the user did not make.
ItemTableModel::ItemTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void ItemTableModel::setDataSource(RowCount rowCount, ValueForKey valueForKey)
{
    m_rowCount = std::move(rowCount);
    m_valueForKey = std::move(valueForKey);
    reloadData();
}

void ItemTableModel::setRowIdentity(RowIdentity identity)
{
    m_rowIdentity = std::move(identity);
    const int row = m_view ? selectedRow(m_view) : -1;
    // Records a row that is already selected, since the handler in attach() ignores selection
    // changes while there is no identity function.
    m_selectedIdentity = m_rowIdentity && row >= 0 ? m_rowIdentity(row) : QVariant();
}

void ItemTableModel::setColumns(const QStringList &identifiers, const QStringList &titles)
{
    beginResetModel();
    // These values belong to the old columns and must not be compared with cells of the new ones.
    m_shown.clear();
    m_identifiers = identifiers;
    m_titles = titles;
    m_rows = sourceRowCount();
    endResetModel();
}

QString ItemTableModel::columnIdentifier(int column) const
{
    return m_identifiers.value(column);
}

void ItemTableModel::setColumnIdentifier(int column, const QString &identifier)
{
    if (column < 0 || column >= m_identifiers.size())
        return;
    // The cells are not signalled here: the next reload reads them under the new identifier and
    // finds those that differ from m_shown.
    m_identifiers[column] = identifier;
    // A header without a title shows its identifier.
    if (m_titles.value(column).isEmpty())
        emit headerDataChanged(Qt::Horizontal, column, column);
}

int ItemTableModel::columnWithIdentifier(const QString &identifier) const
{
    return int(m_identifiers.indexOf(identifier));
}

int ItemTableModel::sourceRowCount() const
{
    // No data source, or a negative count, is an empty table.
    return m_rowCount ? std::max(0, m_rowCount()) : 0;
}

void ItemTableModel::reloadData()
{
    // Grow or shrink at the end, then repaint everything: the views keep the selection of
    // the rows that remain, by index, as a table reload does.
    const int rows = sourceRowCount();
    // Changing rows can change the selection. Without the flag the handler would store the
    // identity of whichever row became selected, and the search below would follow the wrong
    // record.
    m_reloading = true;
    // Clears the flag on every way out, the early returns included.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_reloading};
    if (rows < m_rows) {
        // A selected row that goes is deselected; the view would otherwise move the
        // selection to a neighbour, on which a delete or finish would then act.
        if (m_view && m_view->selectionModel() && selectedRow(m_view) >= rows) {
            m_view->selectionModel()->clearSelection();
            m_view->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        }
        // With 5 rows shown and 3 in the source, rows 3 and 4 go, whichever records were really
        // removed; the identity step below corrects the selection.
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    } else if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    // The selected index may now stand for another record. With A, B, C and B selected at row 1,
    // removing A leaves the selection on row 1, now C; the search finds B at row 0 and selects it.
    // It also restores a selection cleared above when its record only moved up.
    if (m_rowIdentity && m_view && m_selectedIdentity.isValid()) {
        const int selected = selectedRow(m_view);
        if (selected < 0 || m_rowIdentity(selected) != m_selectedIdentity) {
            int found = -1;
            for (int row = 0; row < m_rows && found < 0; ++row)
                if (m_rowIdentity(row) == m_selectedIdentity)
                    found = row;
            if (found >= 0) {
                selectRow(m_view, found);
            } else {
                clearSelection(m_view);
                // Forgotten, so that a record returning later under this identity is not selected
                // by itself.
                m_selectedIdentity = QVariant();
            }
        }
    }
    const int columns = int(m_identifiers.size());
    if (m_rows == 0 || columns == 0) {
        m_shown.clear();
        return;
    }
    // The rows on screen; without a table every row counts as shown.
    int first = 0;
    int last = m_rows - 1;
    if (m_view && m_view->isVisible()) {
        // rowAt() gives -1 where no row lies. Four rows of 30 pixels in a viewport 300 high give
        // -1 at 299, so last becomes row 3.
        const int top = m_view->rowAt(0);
        const int bottom = m_view->rowAt(m_view->viewport()->height() - 1);
        first = top < 0 ? 0 : top;
        last = bottom < 0 ? m_rows - 1 : bottom;
    } else if (m_view) {
        // A table not on screen paints nothing: whatever it shows is read when it is.
        m_shown.clear();
        return;
    }
    std::vector<std::vector<QVariant>> shown(size_t(last - first + 1));
    for (int row = first; row <= last; ++row) {
        std::vector<QVariant> &now = shown[size_t(row - first)];
        now.reserve(size_t(columns));
        for (int column = 0; column < columns; ++column)
            now.push_back(m_valueForKey ? m_valueForKey(row, m_identifiers.at(column))
                                        : QVariant());
        // Entry k of m_shown is row m_shownFirst + k. After scrolling from rows 10-19 to 15-24,
        // row 17 is compared with entry 7, while row 22 would be entry 12, which does not exist,
        // so all its columns count as changed.
        const int before = row - m_shownFirst;
        const std::vector<QVariant> *was =
            before >= 0 && before < int(m_shown.size()) ? &m_shown[size_t(before)] : nullptr;
        // One signal a row, from the first changed column to the last: changes in columns 1 and 3
        // include column 2 as well.
        int from = -1;
        int to = -1;
        for (int column = 0; column < columns; ++column) {
            if (was && size_t(column) < was->size() &&
                (*was)[size_t(column)] == now[size_t(column)])
                continue;
            if (from < 0)
                from = column;
            to = column;
        }
        if (from >= 0)
            emit dataChanged(index(row, from), index(row, to), {Qt::DisplayRole});
    }
    // Replaced together and only now, because the loop above needed the old pair.
    m_shownFirst = first;
    m_shown = std::move(shown);
}

int ItemTableModel::rowCount(const QModelIndex &parent) const
{
    // The announced count, not the source's: views must learn of row changes through the begin and
    // end signals. Cells have no children, hence 0 under a valid parent.
    return parent.isValid() ? 0 : m_rows;
}

int ItemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_identifiers.size());
}

QVariant ItemTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || !m_valueForKey)
        return {};
    // A row may have gone since the last reload; never ask the controller for it.
    if (index.row() >= sourceRowCount())
        return {};
    const QString identifier = m_identifiers.value(index.column());
    const QVariant value = m_valueForKey(index.row(), identifier);
    const auto shown = m_shownAs.constFind(identifier);
    return shown == m_shownAs.cend() ? value : (*shown)(value);
}

void ItemTableModel::setColumnShown(const QString &identifier, Shown shown)
{
    m_shownAs.insert(identifier, std::move(shown));
}

QVariant ItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString title = m_titles.value(section);
    return title.isEmpty() ? m_identifiers.value(section) : title;
}

Qt::ItemFlags ItemTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool ItemTableModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}

namespace {

class FitWhileShown : public QObject
{
public:
    FitWhileShown(QTableView *view, int nameColumn) : QObject(view), m_nameColumn(nameColumn)
    {
        view->installEventFilter(this);
        fit(view, view->isVisible());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A table being destroyed hides as a plain widget: nothing to fit then.
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            if (auto *view = qobject_cast<QTableView *>(watched))
                fit(view, event->type() == QEvent::Show);
        return false;
    }

private:
    void fit(QTableView *view, bool shown)
    {
        QHeaderView *header = view->horizontalHeader();
        // Every column, and those a new set of columns brings; the name column stretches.
        header->setSectionResizeMode(shown ? QHeaderView::ResizeToContents
                                           : QHeaderView::Interactive);
        if (m_nameColumn >= 0 && m_nameColumn < header->count())
            header->setSectionResizeMode(m_nameColumn, QHeaderView::Stretch);
    }

    int m_nameColumn;
};

} // namespace

void ItemTableModel::fitColumnsWhileShown(QTableView *view, int nameColumn)
{
    new FitWhileShown(view, nameColumn);
}

ItemTableModel *ItemTableModel::attach(QTableView *view)
{
    auto *model = new ItemTableModel(view);
    model->m_view = view;
    model->setColumns(view->property("columnIdentifiers").toStringList(),
                      view->property("columnTitles").toStringList());
    view->setModel(model);
    // Tab leaves the table for the next control; the arrows move in it.
    view->setTabKeyNavigation(false);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, model, [model] {
        if (model->m_reloading || !model->m_rowIdentity || !model->m_view)
            return;
        const int row = selectedRow(model->m_view);
        model->m_selectedIdentity = row >= 0 ? model->m_rowIdentity(row) : QVariant();
    });
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The other columns are as wide as their titles and cells in the font of the desktop, so
    // a larger font never cuts a date or a length. The name takes the spare width (a short
    // column such as Duration would otherwise take it, while the names wrap); a table without
    // a name column stretches its last one.
    QHeaderView *header = view->horizontalHeader();
    // Measured on the rows on screen only: a ticker's reload stays as cheap as the cells it
    // repaints, however long the list.
    header->setResizeContentsPrecision(0);
    const int nameColumn = model->columnWithIdentifier(QStringLiteral("name"));
    if (nameColumn >= 0) {
        header->setStretchLastSection(false);
        header->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    } else {
        header->setStretchLastSection(true);
    }
    // A table that is not on screen would measure every one of its rows (it has no rows on
    // screen to measure): its columns fit their contents only while it is shown, and keep
    // their widths meanwhile.
    fitColumnsWhileShown(view, nameColumn);
    view->verticalHeader()->hide();
    return model;
}

int ItemTableModel::selectedRow(const QTableView *view)
{
    const QItemSelectionModel *selection = view->selectionModel();
    if (!selection)
        return -1;
    // Lists only rows selected in all their columns, which the whole-row selection set in attach()
    // ensures.
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty())
        return -1;
    return rows.first().row();
}

void ItemTableModel::clearSelection(QTableView *view)
{
    if (QItemSelectionModel *selection = view->selectionModel()) {
        selection->clearSelection();
        // clearSelection() leaves the current index in place, so it is reset too; NoUpdate keeps
        // that from selecting anything.
        selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
}

void ItemTableModel::selectRow(QTableView *view, int row)
{
    QItemSelectionModel *selection = view->selectionModel();
    if (!selection || !view->model() || row < 0 || row >= view->model()->rowCount())
        return;
    const QModelIndex index = view->model()->index(row, 0);
    // The index names only column 0; the Rows flag widens the selection to the whole row, as
    // selectedRow() needs.
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}
