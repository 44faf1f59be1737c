// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <vector>

// The model behind an item page's table. Each column carries an identifier; the cell at a
// row and column is the value that the controller gives for that row and that identifier
// (the record's valueForKey). The model holds no data: the controller supplies the number
// of rows and the per-row lookup, and calls reloadData() after a change.
//
// Cells are read-only: text typed into a cell is discarded.
class ItemTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using RowCount = std::function<int()>;
    using ValueForKey = std::function<QVariant(int row, const QString &identifier)>;

    explicit ItemTableModel(QObject *parent = nullptr);

    void setDataSource(RowCount rowCount, ValueForKey valueForKey);

    // What a row is, whatever its place (a record's key). When given, the selection follows
    // the record it was on through a reload (a new order, a record removed before it), and
    // goes when the record goes, so that a delete never acts on a neighbour.
    using RowIdentity = std::function<QVariant(int row)>;
    void setRowIdentity(RowIdentity identity);

    // Column identifiers and their header titles (a missing title shows the identifier).
    void setColumns(const QStringList &identifiers, const QStringList &titles = {});
    QString columnIdentifier(int column) const;
    // Changes one column's identifier, keeping its title; the table shows it at the next
    // reload.
    void setColumnIdentifier(int column, const QString &identifier);
    // The first column with that identifier, or -1.
    int columnWithIdentifier(const QString &identifier) const;
    QStringList columnIdentifiers() const { return m_identifiers; }
    // How the cells of the column with that identifier are shown, when not as the record
    // gives them (a stored text shown in the words of the language).
    using Shown = std::function<QVariant(const QVariant &value)>;
    void setColumnShown(const QString &identifier, Shown shown);

    // Rereads the row count and the cells on screen, and signals only the cells whose text
    // changed: a ticker that reloads every second repaints what moved, nothing else. Rows
    // off screen are read when they come into view. Rows keep their selection by index, as
    // far as they still exist, so a reload does not lose the user's row.
    void reloadData();

    // Installs a model on a table view, taking the columns from the view's "columnIdentifiers"
    // and "columnTitles" properties (set in the interface file), and sets the view up as an
    // item table: whole rows, one at a time, not editable, the name column (else the last)
    // taking the spare width.
    static ItemTableModel *attach(QTableView *view);

    // The selected row of a table, -1 when none; selecting one row replaces the selection.
    static int selectedRow(const QTableView *view);
    static void selectRow(QTableView *view, int row);
    static void clearSelection(QTableView *view);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

protected:
    // The table's columns (all but the name column) fit their titles and cells while it is
    // shown; hidden, they keep their widths.
    static void fitColumnsWhileShown(QTableView *view, int nameColumn);
    // The table whose selection reloadData() looks after.
    void setView(QTableView *view) { m_view = view; }
    // The data source's row count now, which may differ from the rows shown until a reload.
    int sourceRowCount() const;

private:
    RowCount m_rowCount;
    ValueForKey m_valueForKey;
    QStringList m_identifiers;
    QStringList m_titles;
    QHash<QString, Shown> m_shownAs;
    int m_rows = 0;
    QPointer<QTableView> m_view; // the table it was attached to
    // What the rows on screen showed at the last reload, row by row from m_shownFirst; a
    // row not in it is signalled whole when it is next on screen.
    RowIdentity m_rowIdentity;
    QVariant m_selectedIdentity; // of the row the user selected
    bool m_reloading = false;
    int m_shownFirst = 0;
    std::vector<std::vector<QVariant>> m_shown;
};
