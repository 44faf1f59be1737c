// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class ActionNotification;
class ItemPage;
class LoopTimer;
class NotificationCenter;
class ProjectList;
struct PageHost;
class QComboBox;
class QTableView;
class Reminder;
class ReminderDueSheet;
class ReminderEditor;
class ReminderList;

namespace Ui {
class RemindersPage;
} // namespace Ui

// The Reminders page over the reminder list model: the table in the order of the sort
// pop-up, the description line, the shell's item commands with their questions, the editor
// in the drawer and the due sheet.
class ReminderController : public QObject
{
    Q_OBJECT

public:
    ReminderController(const PageHost &host, ProjectList *projects, ReminderList *list,
                       QObject *parent = nullptr);
    ~ReminderController() override;

    // The tab page, the editor view for the drawer and the due sheet; the main window puts
    // the first two in place.
    QWidget *page() const { return m_page; }
    QWidget *editorView() const;
    QDialog *duePanel() const;
    ReminderEditor &editor() const { return *m_editor; }
    ReminderDueSheet &dueSheet() const { return *m_dueSheet; }
    ReminderList &list() const { return *m_list; }

    // The rows, in table order.
    int count() const;
    const Reminder *reminderAt(int row) const;
    bool isEditing() const;

    // The timers: the list's due check and the delayed opening of the due sheet. Tests fire
    // them by hand.
    LoopTimer *ticker() const;
    LoopTimer *sheetTimer() const;

public slots:
    // Commands (notifications of the shell).
    void prepareNew();
    void prepareEdit();
    void deleteReminder();
    void finishReminder();
    void nextReminder();
    void previousReminder();

    void setTableViewDisplay();
    void tableViewDoubleClicked();

private:
    QWidget *m_mainWindow = nullptr;
    ReminderList *m_list;
    QPointer<QWidget> m_page; // the page owns its widgets
    std::unique_ptr<Ui::RemindersPage> m_pageUi;
    QComboBox *m_tableViewSortButton = nullptr;
    ItemPage *m_items = nullptr;
    std::unique_ptr<ReminderEditor> m_editor;
    std::unique_ptr<ReminderDueSheet> m_dueSheet;
    NotificationCenter *m_nc = nullptr;
};
