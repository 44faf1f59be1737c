// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ItemPage.h"

#include "common/ItemList.h"
#include "common/ItemTableModel.h"
#include "common/Sheets.h"
#include "common/Sound.h"
#include "common/TableNavigation.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTableView>

// Ties a table, its model and a description line to a list reached through the callbacks in
// Source, and warns an open editor when its item changes elsewhere. A rowsChanged signal leads to
// reload(), which lets the model restore the selection by key before showDescription() reads the
// selected row. Rows are looked up afresh for each use, while keys are what outlives a reload or a
// pending question. The notice works apart from the page, matching the key in each signal with the
// one under edit.
ItemPage::ItemPage(QTableView *table, QLabel *descriptionLine, ItemListSignals *list, Source source,
                   QObject *parent)
    : QObject(parent), m_table(table), m_descriptionLine(descriptionLine),
      m_source(std::move(source))
{
    if (m_table) {
        m_model = ItemTableModel::attach(m_table);
        // setDataSource() reloads at once, so m_source must be filled by now; the callbacks read
        // the member because the parameter has been moved from.
        m_model->setDataSource(m_source.count, [this](int row, const QString &identifier) {
            return row < m_source.count() ? m_source.cell(row, identifier) : QVariant();
        });
        // The selection stays on its record through a new order, a reload and a due sheet.
        m_model->setRowIdentity([this](int row) {
            // The identity is the key's instant as a number, which the model compares to find the
            // record again after rows move.
            return row < m_source.count()
                       ? QVariant(m_source.keyAt(row).timeIntervalSinceReferenceDate())
                       : QVariant();
        });
        connect(m_table, &QTableView::clicked, this, &ItemPage::showDescription);
    }
    if (list)
        connect(list, &ItemListSignals::rowsChanged, this, &ItemPage::reload);
}

int ItemPage::selectedRow() const
{
    const int row = m_table ? ItemTableModel::selectedRow(m_table) : -1;
    // The table can lag behind a list that has shrunk: with row 4 still selected and 4 records
    // left, 4 < 4 fails and the answer is -1.
    return row < m_source.count() ? row : -1;
}

CalendarDate ItemPage::selectedKey() const
{
    const int row = selectedRow();
    return row >= 0 ? m_source.keyAt(row) : CalendarDate();
}

void ItemPage::selectKey(const CalendarDate &key)
{
    if (!m_table || key.isNull())
        return;
    // The model must know the current row count first, as selectRow() ignores a row beyond it,
    // such as that of a record just added.
    reload();
    for (int row = 0; row < m_source.count(); ++row) {
        if (m_source.keyAt(row).compare(key) == 0) {
            ItemTableModel::selectRow(m_table, row);
            break;
        }
    }
    // Selecting from code emits no clicked signal, so the description is refreshed here.
    showDescription();
}

void ItemPage::clearSelection()
{
    if (m_table)
        ItemTableModel::clearSelection(m_table);
    showDescription();
}

void ItemPage::reload()
{
    if (m_model)
        m_model->reloadData();
    showDescription();
}

void ItemPage::showDescription()
{
    if (!m_descriptionLine)
        return;
    const int row = selectedRow();
    m_descriptionLine->setText(row >= 0 ? m_source.description(row) : QStringLiteral("-"));
}

void ItemPage::selectNext()
{
    TableNavigation::selectNext(m_table);
}

void ItemPage::selectPrevious()
{
    TableNavigation::selectPrevious(m_table);
}

void ItemPage::askAboutSelected(QWidget *window, const QString &title, const QString &defaultButton,
                                const QString &alternateButton, const QString &otherButton,
                                const QString &message, Answer answer)
{
    // The key is copied into the callback, since the row may move or go before the answer comes.
    const CalendarDate key = selectedKey();
    if (key.isNull())
        return;
    Sound::beep();
    Sheets::instance().beginAlert(window, title, defaultButton, alternateButton, otherButton,
                                  message,
                                  [key, answer](int returnCode) { answer(returnCode, key); });
}

ChangedElsewhereNotice::ChangedElsewhereNotice(QBoxLayout *layout, const QString &objectName,
                                               ItemListSignals *list,
                                               std::function<CalendarDate()> editedKey,
                                               QString changedText, QString goneText,
                                               QObject *parent)
    : QObject(parent), m_label(new QLabel), m_editedKey(std::move(editedKey))
{
    m_label->setObjectName(objectName);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->hide();
    // Under the editor's title.
    if (layout)
        layout->insertWidget(1, m_label);
    connect(list, &ItemListSignals::changed, this,
            [this, changedText](const CalendarDate &key) { show(key, changedText); });
    connect(list, &ItemListSignals::removed, this,
            [this, goneText](const CalendarDate &key, ItemRemoval, const CalendarDate &) {
                show(key, goneText);
            });
}

void ChangedElsewhereNotice::hide()
{
    m_label->hide();
}

void ChangedElsewhereNotice::show(const CalendarDate &key, const QString &text)
{
    // Asked at each signal, so the comparison follows whichever item the editor holds at that
    // moment.
    const CalendarDate edited = m_editedKey();
    if (edited.isNull() || key.compare(edited) != 0)
        return;
    m_label->setText(QStringLiteral("\u26A0 ") + text);
    m_label->show();
}
