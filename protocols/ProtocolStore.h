// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/SaveResult.h"
#include "common/StoreFile.h"
#include "formats/CalendarDate.h"
#include "protocols/Protocol.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The stored protocols ("Protocols.corvantimble"): a typedstream archive holding a mutable
// dictionary from each protocol's creation date to a `Protocol` object (version 2). The
// object's values are its name, project and description, then its steps as an array of
// dictionaries of Foundation objects: name (string), seconds (number, 0 for a checklist
// step), note (string), waitForMe (number, 0 or 1) and amounts (an array of dictionaries:
// reagent, amount, unit, detail); then a dictionary of its version (number), versionDate
// (date), versionRun (0 or 1) and history (an array of dictionaries: number, date, project,
// description, steps). Version 1 objects end after the steps. The rows are kept in name
// order.
class ProtocolStore
{
public:
    static const QString kFileName; // "Protocols.corvantimble"

    enum class LoadResult { NoFile, Restored, MovedAside };

    ProtocolStore();

    LoadResult load();
    // Writes the whole store; a failure is logged and reported by the store file, and
    // answered with its message.
    SaveResult save();
    bool store() { return bool(save()); }

    int count() const { return int(m_rows.size()); }
    const Protocol *at(int row) const;
    Protocol *at(int row);
    const CalendarDate &keyAt(int row) const { return m_rows.at(size_t(row)).first; }
    int rowOfKey(const CalendarDate &key) const;
    // The first row whose name is `name` (exactly, then ignoring case), -1 for none.
    int rowOfName(const QString &name) const;
    // `name`, or "name (2)", "name (3)" ... whichever no stored protocol has yet.
    QString freeName(const QString &name) const;

    // Files the protocol under a fresh key from `now` and sorts; answers its key.
    CalendarDate insert(const CalendarDate &now, Protocol protocol);
    void removeAt(int row);
    void sort(); // by name
    void sortBy(const std::function<bool(const Protocol &, const Protocol &)> &less);

    StoreFile &file() { return m_file; }

    // The archive's bytes and back; decode fails whole on anything unexpected.
    static QByteArray encode(const std::vector<std::pair<CalendarDate, Protocol>> &rows,
                             QString *error = nullptr);
    static std::optional<std::vector<std::pair<CalendarDate, Protocol>>>
    decode(const QByteArray &bytes, QString *error = nullptr);

private:
    StoreFile m_file;
    std::vector<std::pair<CalendarDate, Protocol>> m_rows;
};
