// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QDBusConnection;
class QWidget;

// Draws the user's eye to the main window when it is not the active one: Linux window
// managers refuse to raise a window the user did not click, so an alarm alone may go unseen.
// Shows a desktop notification (org.freedesktop.Notifications over the session bus) and marks
// the window as demanding attention. The caller decides when; typically only when
// !window->isActiveWindow().
//
// Nothing here blocks or fails: the bus calls are asynchronous, and without a session bus or
// a notification service the notification is dropped with a log line.
class DesktopAttention
{
public:
    // title and body are plain text; they are never read as markup.
    static void notify(QWidget *window, const QString &title, const QString &body);
    // The same over a given bus connection (tests use a private bus).
    static void notify(QWidget *window, const QString &title, const QString &body,
                       const QDBusConnection &bus);

    // The bus the notifications go to: the session bus unless one was set (a private bus in
    // tests); clearBus() goes back to the session bus.
    static QDBusConnection bus();
    static void setBus(const QDBusConnection &bus);
    static void clearBus();

    // The body as sent to a server that does (markup true) or does not read markup in it.
    static QString bodyText(const QString &body, bool markup);
};

// A desktop notification that offers the answers of a waiting sheet as buttons (the server's
// "actions" capability) and withdraws itself once the sheet is answered. A server without
// actions shows the plain notification. The window is marked as demanding attention too.
//
// Asynchronous like notify(): the answer arrives later through the callback, once at most;
// withdraw() (or destroying the object) closes the notification and drops any later answer.
class ActionNotification : public QObject
{
    Q_OBJECT

public:
    // An action: its key (what the callback is given) and the label shown.
    using Action = QPair<QString, QString>;
    using Answer = std::function<void(const QString &actionKey)>;

    ActionNotification(QWidget *window, const QString &title, const QString &body,
                       const QList<Action> &actions, Answer answer, QObject *parent = nullptr);
    // The same over a given bus connection (tests use a private bus).
    ActionNotification(QWidget *window, const QString &title, const QString &body,
                       const QList<Action> &actions, Answer answer, const QDBusConnection &bus,
                       QObject *parent = nullptr);
    ~ActionNotification() override;

    // The server's id once it has shown the notification, 0 before.
    uint notificationId() const { return m_id; }
    void withdraw();

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onClosed(uint id, uint reason);

private:
    void send(bool markup, bool actions);

    std::unique_ptr<QDBusConnection> m_bus;
    QString m_title, m_body;
    QList<Action> m_actions;
    Answer m_answer;
    uint m_id = 0;
    bool m_withdrawn = false;
};

// The notifications a page has out, one per item, by the item's key (its instant), found in
// constant time.
class ItemNotifications
{
public:
    ActionNotification *find(const CalendarDate &key) const;
    void add(const CalendarDate &key, std::unique_ptr<ActionNotification> notification);
    // Withdrawn now, deleted later: its own answer may be what brought the caller here.
    void drop(const CalendarDate &key);

private:
    std::unordered_map<double, std::unique_ptr<ActionNotification>> m_items;
};
