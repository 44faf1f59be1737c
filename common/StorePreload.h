// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/StoreArchive.h"
#include "common/StoreFile.h"

#include <QByteArray>
#include <QFile>
#include <QFuture>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <optional>
#include <utility>

// Decoding a store ahead of its page: at start the main window has the three item stores
// read and decoded on worker threads at once, while it builds its widgets; each page's load
// then takes the records instead of decoding the file itself. Only records decoded from the
// very bytes the page's own read finds are taken, so a file changed in between is decoded
// anew, and every failure (an unreadable file, a damaged store) is left to the page's load,
// which handles it as always. The worker touches nothing but the file and the decoder.
namespace storepreload {

// Type-erased holder of one preload's outcome.
using Outcome = std::shared_ptr<void>;

// GUI thread only.
void put(const QString &path, QFuture<Outcome> future);
// The preload started for path, waited for and forgotten; null when there is none.
Outcome take(const QString &path);
// Waits for every preload not taken and drops it.
void dropAll();

template <class Record> struct Decoded
{
    QByteArray data;
    std::optional<StoreEntries<Record>> entries;

    // The records, when they were decoded from exactly bytes.
    std::optional<StoreEntries<Record>> takeFor(const QByteArray &bytes)
    {
        if (!entries || (data.constData() != bytes.constData() && data != bytes))
            return std::nullopt;
        return std::exchange(entries, std::nullopt);
    }
};

} // namespace storepreload

// Starts reading and decoding the store file fileName of the data folder on a worker thread.
template <class Record> void preloadStore(const QString &fileName)
{
    const QString path = StoreFile(fileName).path();
    storepreload::put(path, QtConcurrent::run([path]() -> storepreload::Outcome {
                          auto decoded = std::make_shared<storepreload::Decoded<Record>>();
                          QFile file(path);
                          if (!file.open(QIODevice::ReadOnly) || file.size() > StoreFile::kMaxSize)
                              return decoded;
                          decoded->data = file.readAll();
                          decoded->entries = decodeStore<Record>(decoded->data, nullptr);
                          return decoded;
                      }));
}

// The preload of path, waited for and forgotten; null when none was started.
template <class Record>
std::shared_ptr<storepreload::Decoded<Record>> takePreloadedStore(const QString &path)
{
    return std::static_pointer_cast<storepreload::Decoded<Record>>(storepreload::take(path));
}
