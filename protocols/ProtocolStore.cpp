// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolStore.h"

#include "common/typedstream/Coder.h"
#include "common/typedstream/Foundation.h"
#include "common/typedstream/TypedStream.h"

#include <algorithm>

const QString ProtocolStore::kFileName = QStringLiteral("Protocols.corvantimble");

namespace {

const QString kName = QStringLiteral("name");
const QString kSeconds = QStringLiteral("seconds");
const QString kNote = QStringLiteral("note");
const QString kWaitForMe = QStringLiteral("waitForMe");

ts::ObjectPtr encodeProtocol(const Protocol &p)
{
    std::vector<ts::ObjectPtr> steps;
    steps.reserve(p.steps.size());
    for (const ProtocolStep &step : p.steps) {
        steps.push_back(ts::makeDictionary(
            {{ts::makeString(kName), ts::makeString(step.name)},
             {ts::makeString(kSeconds), ts::makeNumber('q', step.seconds)},
             {ts::makeString(kNote), ts::makeString(step.note)},
             {ts::makeString(kWaitForMe), ts::makeNumber('c', step.waitForMe ? 1 : 0)}}));
    }
    ts::Encoder coder(Protocol::kClassName, Protocol::kClassVersion);
    coder.encodeString(p.name);
    coder.encodeString(p.project);
    coder.encodeString(p.description);
    coder.encodeObject(ts::makeArray(steps));
    return coder.object();
}

std::optional<ProtocolStep> decodeStep(const ts::ObjectPtr &object, QString *why)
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

std::optional<Protocol> decodeProtocol(const ts::ObjectPtr &object, QString *why)
{
    ts::Decoder coder(object);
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
    const ts::ObjectPtr stepsObject = coder.decodeObject();
    if (!coder.ok()) {
        *why = QStringLiteral("a Protocol record cannot be read: %1").arg(coder.error());
        return std::nullopt;
    }
    const auto steps = ts::readArray(stepsObject);
    if (!steps) {
        *why = QStringLiteral("a Protocol's steps are not an array");
        return std::nullopt;
    }
    for (const ts::ObjectPtr &s : *steps) {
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
            QStringLiteral("Could not save \"%1\": %2").arg(m_file.fileName(), error));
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
    ts::Pairs pairs;
    pairs.reserve(rows.size());
    for (const auto &[key, protocol] : rows)
        pairs.emplace_back(ts::makeCalendarDate(key), encodeProtocol(protocol));
    return ts::writeArchive(ts::makeDictionary(pairs, ts::Mutability::Mutable), error);
}

std::optional<std::vector<std::pair<CalendarDate, Protocol>>>
ProtocolStore::decode(const QByteArray &bytes, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const ts::ReadResult read = ts::readArchive(bytes);
    if (!read.ok())
        return failed(read.error);
    const ts::ObjectPtr root = read.rootObject();
    // Whatever the outcome, the graph is taken apart: a hostile file may hold cycles.
    struct Release
    {
        ts::ObjectPtr root;
        ~Release() { ts::dismantle(root); }
    } release{root};
    const auto pairs = ts::readDictionary(root);
    if (!pairs)
        return failed(QStringLiteral("the archive does not hold a dictionary"));
    std::vector<std::pair<CalendarDate, Protocol>> rows;
    for (const auto &[keyObject, value] : *pairs) {
        const std::optional<CalendarDate> key = ts::readCalendarDate(keyObject);
        if (!key)
            return failed(QStringLiteral("an entry's key is not a date"));
        if (!value || value->className() != Protocol::kClassName)
            return failed(QStringLiteral("an entry is not a Protocol record"));
        QString why;
        std::optional<Protocol> protocol = decodeProtocol(value, &why);
        if (!protocol)
            return failed(why);
        rows.emplace_back(*key, std::move(*protocol));
    }
    return rows;
}
