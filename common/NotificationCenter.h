// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// The one channel between the controllers. An observer registers a callback for a name,
// whoever posts it; a post calls every callback for that name synchronously, in the order
// of registration, before it returns.
//
// Registering or removing observers from inside a callback is safe: an observer removed
// during a post is not called afterwards in that post, and one added during a post is first
// called by the next post of its name.
//
// Main thread only, like the controllers that use it.
class NotificationCenter
{
public:
    using Callback = std::function<void(const QVariant &object)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    // The centre that every controller of the application uses.
    static NotificationCenter &defaultCenter();

    void addObserver(const void *observer, const QString &name, Callback callback);
    void post(const QString &name, const QVariant &object = {});
    // Removes every registration of the observer, whatever the name.
    void removeObserver(const void *observer);
    // Removes the observer's registrations for one name only.
    void removeObserver(const void *observer, const QString &name);

    // Number of registrations, in all or for one name (teardown checks).
    int observerCount() const;
    int observerCount(const QString &name) const;

private:
    struct Registration
    {
        const void *observer;
        QString name;
        Callback callback;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Registration>> m_registrations;
};
