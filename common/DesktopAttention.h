#pragma once

#include <QString>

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

    // The body as sent to a server that does (markup true) or does not read markup in it.
    static QString bodyText(const QString &body, bool markup);
};
