// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolStore.h"

#include "common/StoreArchive.h"
#include "formats/typedstream/TypedStream.h"

#include <QCoreApplication>
#include <algorithm>

const QString ProtocolStore::kFileName = QStringLiteral("Protocols.corvantimble");

namespace {

const QString kName = QStringLiteral("name");
const QString kSeconds = QStringLiteral("seconds");
const QString kNote = QStringLiteral("note");
const QString kWaitForMe = QStringLiteral("waitForMe");

// A string object; a null string is written as an empty one (a step's texts are never nil).
void writeText(ts::ArchiveWriter &w, const QString &s)
{
    w.beginGroup('@');
    w.writeString(s.isNull() ? QStringLiteral("") : s);
}

void encodeProtocol(ts::ArchiveWriter &w, const Protocol &p)
{
    w.beginObject(ts::customClass(Protocol::kClassName, Protocol::kClassVersion));
    ts::StreamEncoder coder(w);
    coder.encodeString(p.name);
    coder.encodeString(p.project);
    coder.encodeString(p.description);
    w.beginGroup('@');
    ts::beginCollection(w, "NSArray", qint64(p.steps.size()));
    for (const ProtocolStep &step : p.steps) {
        w.beginGroup('@');
        ts::beginCollection(w, "NSDictionary", 4);
        writeText(w, kName);
        writeText(w, step.name);
        writeText(w, kSeconds);
        w.beginGroup('@');
        ts::writeNumber(w, 'q', step.seconds);
        writeText(w, kNote);
        writeText(w, step.note);
        writeText(w, kWaitForMe);
        w.beginGroup('@');
        ts::writeNumber(w, 'c', step.waitForMe ? 1 : 0);
        w.endObject();
    }
    w.endObject();
    w.endObject();
}

std::optional<ProtocolStep> decodeStep(ts::FlatRef object, QString *why)
{
    const auto pairs = ts::readDictionary(object);
    if (!pairs) {
        *why = QStringLiteral("a step is not a dictionary");
        return std::nullopt;
    }
    ProtocolStep step;
    bool haveName = false;
    bool haveSeconds = false;
    for (const auto &[keyObject, value] : *pairs) {
        const std::optional<QString> key = ts::readString(keyObject);
        if (!key)
            continue;
        if (*key == kName || *key == kNote) {
            const std::optional<QString> text = ts::readString(value);
            if (!text) {
                *why = QStringLiteral("a step's %1 is not a string").arg(*key);
                return std::nullopt;
            }
            (*key == kName ? step.name : step.note) = *text;
            haveName = haveName || *key == kName;
        } else if (*key == kSeconds || *key == kWaitForMe) {
            const std::optional<ts::Number> number = ts::readNumber(value);
            if (!number) {
                *why = QStringLiteral("a step's %1 is not a number").arg(*key);
                return std::nullopt;
            }
            if (*key == kWaitForMe) {
                step.waitForMe = number->isReal() ? number->real != 0 : number->integer != 0;
            } else {
                const double s = number->isReal() ? number->real : double(number->integer);
                if (!(s >= 1 && s <= double(ProtocolLength::kMaxSeconds))) {
                    *why = QStringLiteral("a step's length is out of range");
                    return std::nullopt;
                }
                step.seconds = qint64(s);
                haveSeconds = true;
            }
        }
    }
    if (!haveName || !haveSeconds) {
        *why = QStringLiteral("a step lacks its name or its length");
        return std::nullopt;
    }
    return step;
}

std::optional<Protocol> decodeProtocol(ts::FlatRef object, QString *why)
{
    ts::FlatDecoder coder(object);
    if (coder.classVersion() != Protocol::kClassVersion) {
        *why = QStringLiteral("a Protocol record has version %1, this program reads version %2")
                   .arg(coder.classVersion())
                   .arg(Protocol::kClassVersion);
        return std::nullopt;
    }
    Protocol p;
    p.name = coder.decodeString();
    p.project = coder.decodeString();
    p.description = coder.decodeString();
    const ts::FlatRef stepsObject = coder.decodeObject();
    if (!coder.ok()) {
        *why = QStringLiteral("a Protocol record cannot be read: %1").arg(coder.error());
        return std::nullopt;
    }
    const auto steps = ts::readArray(stepsObject);
    if (!steps) {
        *why = QStringLiteral("a Protocol's steps are not an array");
        return std::nullopt;
    }
    for (const ts::FlatRef &s : *steps) {
        std::optional<ProtocolStep> step = decodeStep(s, why);
        if (!step)
            return std::nullopt;
        p.steps.push_back(std::move(*step));
    }
    return p;
}

} // namespace

ProtocolStore::ProtocolStore() : m_file(kFileName) {}

ProtocolStore::LoadResult ProtocolStore::load()
{
    m_rows.clear();
    StoreFile::ReadResult read = m_file.read();
    if (read.status == StoreFile::ReadStatus::Missing)
        return LoadResult::NoFile;
    if (read.status == StoreFile::ReadStatus::Unreadable)
        return LoadResult::MovedAside;
    QString error;
    auto rows = decode(read.data, &error);
    if (!rows) {
        m_file.moveAside(error);
        return LoadResult::MovedAside;
    }
    m_rows = std::move(*rows);
    sort();
    return LoadResult::Restored;
}

bool ProtocolStore::store()
{
    QString error;
    const QByteArray bytes = encode(m_rows, &error);
    if (bytes.isEmpty()) {
        StoreFile::reportFailure(
            QCoreApplication::translate("ProtocolStore", "Could not save \"%1\": %2")
                .arg(m_file.fileName(), error));
        return false;
    }
    return m_file.write(bytes);
}

const Protocol *ProtocolStore::at(int row) const
{
    return row >= 0 && row < count() ? &m_rows[size_t(row)].second : nullptr;
}

Protocol *ProtocolStore::at(int row)
{
    return row >= 0 && row < count() ? &m_rows[size_t(row)].second : nullptr;
}

int ProtocolStore::rowOfKey(const CalendarDate &key) const
{
    if (key.isNull())
        return -1;
    for (int i = 0; i < count(); ++i)
        if (m_rows[size_t(i)].first.compare(key) == 0)
            return i;
    return -1;
}

int ProtocolStore::rowOfName(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < count(); ++i)
        if (m_rows[size_t(i)].second.name == wanted)
            return i;
    for (int i = 0; i < count(); ++i)
        if (m_rows[size_t(i)].second.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ProtocolStore::freeName(const QString &name) const
{
    auto taken = [this](const QString &candidate) {
        return std::any_of(m_rows.begin(), m_rows.end(), [&](const auto &row) {
            return row.second.name.compare(candidate, Qt::CaseInsensitive) == 0;
        });
    };
    if (!taken(name))
        return name;
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (!taken(candidate))
            return candidate;
    }
}

CalendarDate ProtocolStore::insert(const CalendarDate &now, Protocol protocol)
{
    CalendarDate key = now;
    while (rowOfKey(key) >= 0)
        key = key.addingTimeInterval(0.001);
    m_rows.emplace_back(key, std::move(protocol));
    sort();
    return key;
}

void ProtocolStore::removeAt(int row)
{
    if (row >= 0 && row < count())
        m_rows.erase(m_rows.begin() + row);
}

void ProtocolStore::sort()
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const auto &a, const auto &b) {
        return a.second.compareByName(b.second) < 0;
    });
}

void ProtocolStore::sortBy(const std::function<bool(const Protocol &, const Protocol &)> &less)
{
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&less](const auto &a, const auto &b) { return less(a.second, b.second); });
}

QByteArray ProtocolStore::encode(const std::vector<std::pair<CalendarDate, Protocol>> &rows,
                                 QString *error)
{
    ts::ArchiveWriter w;
    ArchiveDates dates;
    w.beginGroup('@');
    ts::beginCollection(w, "NSMutableDictionary", qint64(rows.size()));
    for (const auto &[key, protocol] : rows) {
        w.beginGroup('@');
        dates.write(w, key);
        w.beginGroup('@');
        encodeProtocol(w, protocol);
    }
    w.endObject();
    return w.finish(error);
}

std::optional<std::vector<std::pair<CalendarDate, Protocol>>>
ProtocolStore::decode(const QByteArray &bytes, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ts::FlatArchive archive;
    const QString readError = ts::readArchive(bytes, archive);
    if (!readError.isEmpty())
        return failed(readError);
    const auto pairs = ts::readDictionary({&archive, archive.rootObject()});
    if (!pairs)
        return failed(QStringLiteral("the archive does not hold a dictionary"));
    std::vector<std::pair<CalendarDate, Protocol>> rows;
    ArchiveDateReader dates;
    for (const auto &[keyObject, value] : *pairs) {
        const std::optional<CalendarDate> key = dates.read(keyObject);
        if (!key)
            return failed(QStringLiteral("an entry's key is not a date"));
        if (!value.isClass(Protocol::kClassName))
            return failed(QStringLiteral("an entry is not a Protocol record"));
        QString why;
        std::optional<Protocol> protocol = decodeProtocol(value, &why);
        if (!protocol)
            return failed(why);
        rows.emplace_back(*key, std::move(*protocol));
    }
    return rows;
}
