// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/NotificationCenter.h"

#include <algorithm>

// Keeps the registrations in one vector, in the order they were added; posting and removing both
// scan it. post() first copies the matching entries and then calls them, and the removeObserver()
// overloads flag an entry before erasing it, so that a post still under way passes over it.
// Observers are told apart by address alone and are not dereferenced here.
NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void *observer, const QString &name, Callback callback)
{
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->name = name;
    registration->callback = std::move(callback);
    // There is no check for duplicates: an observer that adds the same name twice is called twice
    // per post and counts as two.
    m_registrations.push_back(std::move(registration));
}

void NotificationCenter::post(const QString &name, const QVariant &object)
{
    // Work on a snapshot: callbacks may add or remove registrations while we go. The shared
    // pointers keep a removed registration alive until we are past it; its flag says to skip.
    std::vector<std::shared_ptr<Registration>> receivers;
    for (const auto &r : m_registrations) {
        if (r->name == name)
            receivers.push_back(r);
    }
    for (const auto &r : receivers) {
        if (!r->removed && r->callback)
            r->callback(object);
    }
}

void NotificationCenter::removeObserver(const void *observer)
{
    std::erase_if(m_registrations, [observer](const std::shared_ptr<Registration> &r) {
        if (r->observer != observer)
            return false;
        // Set as well as erased, because a running post() may hold its own pointer to this entry
        // and would still call it.
        r->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void *observer, const QString &name)
{
    std::erase_if(m_registrations, [observer, &name](const std::shared_ptr<Registration> &r) {
        if (r->observer != observer || r->name != name)
            return false;
        r->removed = true;
        return true;
    });
}

int NotificationCenter::observerCount() const
{
    return int(m_registrations.size());
}

int NotificationCenter::observerCount(const QString &name) const
{
    return int(std::count_if(m_registrations.begin(), m_registrations.end(),
                             [&name](const auto &r) { return r->name == name; }));
}
