// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class ItemListSignals;
class QBoxLayout;
class ItemTableModel;
class QLabel;
class QTableView;
class QWidget;

// What the item pages share around their table: the rows of a list model, the selection
// kept on its record through reloads and new orders (and gone with it), the description line
// under the table, next and previous, and the questions about the selected item, answered by
// key so that an answer that comes after the item has gone does nothing.
class ItemPage : public QObject
{
    Q_OBJECT

public:
    struct Source
    {
        std::function<int()> count;
        std::function<CalendarDate(int row)> keyAt;
        std::function<QVariant(int row, const QString &identifier)> cell;
        // The description line's text for a row.
        std::function<QString(int row)> description;
    };

    // `table` and `descriptionLine` may be null (a page built without its interface file).
    // The table shows the list again whenever its rows change; a page over a list that is no
    // item list passes no `list` and reloads on that list's own signals.
    ItemPage(QTableView *table, QLabel *descriptionLine, ItemListSignals *list, Source source,
             QObject *parent);

    QTableView *table() const { return m_table; }
    ItemTableModel *model() const { return m_model; }

    int selectedRow() const;
    // The key of the selected record; null when none is selected.
    CalendarDate selectedKey() const;
    void selectKey(const CalendarDate &key);
    void clearSelection();

    // Shows the rows as the list has them now, and the selected one's description.
    void reload();
    void showDescription();

    void selectNext();
    void selectPrevious();

    using Answer = std::function<void(int returnCode, const CalendarDate &key)>;
    // Beeps and asks about the selected item; nothing when none is selected.
    void askAboutSelected(QWidget *window, const QString &title, const QString &defaultButton,
                          const QString &alternateButton, const QString &otherButton,
                          const QString &message, Answer answer);

private:
    QTableView *m_table;
    QLabel *m_descriptionLine;
    ItemTableModel *m_model = nullptr;
    Source m_source;
};

// The line at the top of an item editor that says the item under edit was changed, or
// deleted or finished, elsewhere (the file read again, the calendar, a command) while the
// editor was open on it. `editedKey` is null while the editor holds no item.
class ChangedElsewhereNotice : public QObject
{
    Q_OBJECT

public:
    ChangedElsewhereNotice(QBoxLayout *layout, const QString &objectName, ItemListSignals *list,
                           std::function<CalendarDate()> editedKey, QString changedText,
                           QString goneText, QObject *parent);
    void hide();

private:
    void show(const CalendarDate &key, const QString &text);

    QLabel *m_label;
    std::function<CalendarDate()> m_editedKey;
};
