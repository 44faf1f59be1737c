// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/StorePreload.h"

#include <QHash>

namespace storepreload {

namespace {
QHash<QString, QFuture<Outcome>> &pending()
{
    static QHash<QString, QFuture<Outcome>> futures; // GUI thread only
    return futures;
}
} // namespace

void put(const QString &path, QFuture<Outcome> future)
{
    // A second preload of the same file replaces the first, which finishes unheard.
    if (const auto it = pending().constFind(path); it != pending().constEnd())
        QFuture<Outcome>(*it).waitForFinished();
    pending().insert(path, std::move(future));
}

Outcome take(const QString &path)
{
    QFuture<Outcome> future = pending().take(path);
    if (!future.isValid())
        return {};
    return future.result();
}

void dropAll()
{
    const QHash<QString, QFuture<Outcome>> left = std::exchange(pending(), {});
    for (QFuture<Outcome> future : left)
        future.waitForFinished();
}

} // namespace storepreload
