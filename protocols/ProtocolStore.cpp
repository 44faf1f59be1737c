// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolStore.h"

#include "common/StoreArchive.h"
#include "formats/typedstream/TypedStream.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

// Keeps the protocols in memory as pairs of a date key and a protocol, and reads and writes them
// as one typedstream archive holding a dictionary of such pairs. save() goes through encode() and
// load() through decode(), and each encode helper has a decode counterpart that must change along
// with it. Decoding is all or nothing: the first bad value ends it with a reason, and load() then
// has the file moved aside. Rows are sorted by name after loading and inserting, so a row number
// can go stale while the key still finds its protocol.
const QString ProtocolStore::kFileName = QStringLiteral("Protocols.corvantimble");

namespace {

// These keys are part of the file format and serve both writing and reading. Renaming one makes
// the entry in existing files count as unknown: with another word for "seconds", decodeStep()
// would refuse each stored step for lacking its length.
const QString kName = QStringLiteral("name");
const QString kSeconds = QStringLiteral("seconds");
const QString kNote = QStringLiteral("note");
const QString kWaitForMe = QStringLiteral("waitForMe");
const QString kAmounts = QStringLiteral("amounts");
const QString kReagent = QStringLiteral("reagent");
const QString kAmount = QStringLiteral("amount");
const QString kUnit = QStringLiteral("unit");
const QString kDetail = QStringLiteral("detail");
const QString kVersion = QStringLiteral("version");
const QString kVersionDate = QStringLiteral("versionDate");
const QString kVersionRun = QStringLiteral("versionRun");
const QString kHistory = QStringLiteral("history");
const QString kNumber = QStringLiteral("number");
const QString kDate = QStringLiteral("date");
const QString kProject = QStringLiteral("project");
const QString kDescription = QStringLiteral("description");
const QString kSteps = QStringLiteral("steps");

// A string object; a null string is written as an empty one (a step's texts are never nil).
void writeText(ts::ArchiveWriter &w, const QString &s)
{
    // The '@' type code announces an object, so this group opens before each string, number, date
    // or collection written as a value.
    w.beginGroup('@');
    w.writeString(s.isNull() ? QStringLiteral("") : s);
}

// The type is an Objective-C type code: 'q' for a 64-bit integer, 'i' for an int and 'c' for a
// char, which here carries the yes-or-no values.
void writeInteger(ts::ArchiveWriter &w, char type, qint64 value)
{
    w.beginGroup('@');
    ts::writeNumber(w, type, value);
}

void encodeAmounts(ts::ArchiveWriter &w, const std::vector<ProtocolAmount> &amounts)
{
    w.beginGroup('@');
    ts::beginCollection(w, "NSArray", qint64(amounts.size()));
    for (const ProtocolAmount &a : amounts) {
        w.beginGroup('@');
        // The number of pairs is stated before they are written, so it must match the keys and
        // values that follow; a further key means raising it.
        ts::beginCollection(w, "NSDictionary", 4);
        writeText(w, kReagent);
        writeText(w, a.reagent);
        writeText(w, kAmount);
        w.beginGroup('@');
        ts::writeNumber(w, a.amount);
        writeText(w, kUnit);
        writeText(w, a.unit);
        writeText(w, kDetail);
        writeText(w, a.detail);
        w.endObject();
    }
    w.endObject();
}

// The steps as an array of dictionaries (one "@" group).
void encodeSteps(ts::ArchiveWriter &w, const std::vector<ProtocolStep> &steps)
{
    w.beginGroup('@');
    ts::beginCollection(w, "NSArray", qint64(steps.size()));
    for (const ProtocolStep &step : steps) {
        w.beginGroup('@');
        // Five pairs: name, length, note, waiting and amounts. The count is fixed because empty
        // texts and empty amounts are written too.
        ts::beginCollection(w, "NSDictionary", 5);
        writeText(w, kName);
        writeText(w, step.name);
        writeText(w, kSeconds);
        writeInteger(w, 'q', step.seconds);
        writeText(w, kNote);
        writeText(w, step.note);
        writeText(w, kWaitForMe);
        writeInteger(w, 'c', step.waitForMe ? 1 : 0);
        writeText(w, kAmounts);
        encodeAmounts(w, step.amounts);
        w.endObject();
    }
    w.endObject();
}

// The fields of the record itself have no keys. decodeProtocol() reads them back by position, so
// the three texts, the steps and the dictionary must keep this order, and a new field needs a new
// class version.
void encodeProtocol(ts::ArchiveWriter &w, ArchiveDates &dates, const Protocol &p)
{
    w.beginObject(ts::customClass(Protocol::kClassName, Protocol::kClassVersion));
    ts::StreamEncoder coder(w);
    coder.encodeString(p.name);
    coder.encodeString(p.project);
    coder.encodeString(p.description);
    encodeSteps(w, p.steps);
    // Version 2: the protocol's version and its history, in a dictionary of their own.
    w.beginGroup('@');
    // A null date is left out together with its key, so the count is 3 without it and 4 with it.
    // On reading, the missing key leaves the date null again.
    ts::beginCollection(w, "NSDictionary", p.versionDate.isNull() ? 3 : 4);
    writeText(w, kVersion);
    writeInteger(w, 'i', p.version);
    if (!p.versionDate.isNull()) {
        writeText(w, kVersionDate);
        w.beginGroup('@');
        dates.write(w, p.versionDate);
    }
    writeText(w, kVersionRun);
    writeInteger(w, 'c', p.versionRun ? 1 : 0);
    writeText(w, kHistory);
    w.beginGroup('@');
    ts::beginCollection(w, "NSArray", qint64(p.history.size()));
    for (const ProtocolVersion &v : p.history) {
        w.beginGroup('@');
        // Counted in the same way as above: four pairs, and a fifth only when the version has a
        // date.
        ts::beginCollection(w, "NSDictionary", v.date.isNull() ? 4 : 5);
        writeText(w, kNumber);
        writeInteger(w, 'i', v.number);
        if (!v.date.isNull()) {
            writeText(w, kDate);
            w.beginGroup('@');
            dates.write(w, v.date);
        }
        writeText(w, kProject);
        writeText(w, v.project);
        writeText(w, kDescription);
        writeText(w, v.description);
        writeText(w, kSteps);
        encodeSteps(w, v.steps);
        w.endObject();
    }
    // Closes from the inside out: the history array, the dictionary around it, then the record.
    w.endObject();
    w.endObject();
    w.endObject();
}

// Takes integers and reals alike, so the readers need not care in which form a number was stored;
// an object that is not a number gives no value.
std::optional<double> numberValue(ts::FlatRef object)
{
    const std::optional<ts::Number> number = ts::readNumber(object);
    if (!number)
        return std::nullopt;
    return number->isReal() ? number->real : double(number->integer);
}

// Keys may come in any order, and a missing one leaves its field at the default. On failure the
// reason goes into why, which must not be null.
std::optional<ProtocolAmount> decodeAmount(ts::FlatRef object, QString *why)
{
    const auto pairs = ts::readDictionary(object);
    if (!pairs) {
        *why = QStringLiteral("an amount is not a dictionary");
        return std::nullopt;
    }
    ProtocolAmount amount;
    for (const auto &[keyObject, value] : *pairs) {
        const std::optional<QString> key = ts::readString(keyObject);
        // A key that is not a string is passed over, as is a string key that matches no name
        // below, so extra entries do not make the amount fail.
        if (!key)
            continue;
        if (*key == kAmount) {
            const std::optional<double> n = numberValue(value);
            // An archived real can also be infinite or not a number; neither can be used as an
            // amount.
            if (!n || !std::isfinite(*n)) {
                *why = QStringLiteral("an amount is not a number");
                return std::nullopt;
            }
            amount.amount = *n;
        } else if (*key == kReagent || *key == kUnit || *key == kDetail) {
            const std::optional<QString> text = ts::readString(value);
            if (!text) {
                *why = QStringLiteral("an amount's %1 is not a string").arg(*key);
                return std::nullopt;
            }
            (*key == kReagent ? amount.reagent
             : *key == kUnit  ? amount.unit
                              : amount.detail) = *text;
        }
    }
    return amount;
}

// A checklist step (no length) is known from version 2 on.
std::optional<ProtocolStep> decodeStep(ts::FlatRef object, bool checklist, QString *why)
{
    // The name and the length are required, while the note, the waiting mark and the amounts may
    // be missing. The checklist flag only lowers the smallest length allowed from 1 second to 0.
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
            // Keeps what was found before, so that a note read after the name does not reset the
            // flag.
            haveName = haveName || *key == kName;
        } else if (*key == kSeconds || *key == kWaitForMe) {
            const std::optional<double> s = numberValue(value);
            if (!s) {
                *why = QStringLiteral("a step's %1 is not a number").arg(*key);
                return std::nullopt;
            }
            if (*key == kWaitForMe) {
                step.waitForMe = *s != 0;
            } else {
                // Written as a negated range so that NaN, for which both comparisons are false, is
                // refused as well. The check comes before the conversion to an integer, which
                // drops a fraction: 90.7 becomes 90.
                if (!(*s >= (checklist ? 0 : 1) && *s <= double(ProtocolLength::kMaxSeconds))) {
                    *why = QStringLiteral("a step's length is out of range");
                    return std::nullopt;
                }
                step.seconds = qint64(*s);
                haveSeconds = true;
            }
        } else if (*key == kAmounts) {
            const auto list = ts::readArray(value);
            if (!list) {
                *why = QStringLiteral("a step's amounts are not an array");
                return std::nullopt;
            }
            for (const ts::FlatRef &a : *list) {
                std::optional<ProtocolAmount> amount = decodeAmount(a, why);
                // The reason has already been set by decodeAmount(); one bad amount fails the
                // whole step.
                if (!amount)
                    return std::nullopt;
                step.amounts.push_back(std::move(*amount));
            }
        }
    }
    // Checked only after the loop, since the keys can come in any order.
    if (!haveName || !haveSeconds) {
        *why = QStringLiteral("a step lacks its name or its length");
        return std::nullopt;
    }
    return step;
}

// Keeps the order of the array, which is the order of the steps. An empty array is accepted and
// gives no steps; a single bad step fails the list.
std::optional<std::vector<ProtocolStep>> decodeSteps(ts::FlatRef object, bool checklist,
                                                     QString *why)
{
    const auto list = ts::readArray(object);
    if (!list) {
        *why = QStringLiteral("a Protocol's steps are not an array");
        return std::nullopt;
    }
    std::vector<ProtocolStep> steps;
    for (const ts::FlatRef &s : *list) {
        std::optional<ProtocolStep> step = decodeStep(s, checklist, why);
        if (!step)
            return std::nullopt;
        steps.push_back(std::move(*step));
    }
    return steps;
}

// Only the steps are required of an earlier version. Its number, date, project and description
// keep their defaults when their keys are missing.
std::optional<ProtocolVersion> decodeVersion(ts::FlatRef object, ArchiveDateReader &dates,
                                             QString *why)
{
    const auto pairs = ts::readDictionary(object);
    if (!pairs) {
        *why = QStringLiteral("a protocol's earlier version is not a dictionary");
        return std::nullopt;
    }
    ProtocolVersion v;
    bool haveSteps = false;
    for (const auto &[keyObject, value] : *pairs) {
        const std::optional<QString> key = ts::readString(keyObject);
        if (!key)
            continue;
        if (*key == kNumber) {
            const std::optional<double> n = numberValue(value);
            if (!n || *n < 1 || *n > 1e9) {
                *why = QStringLiteral("a version number is out of range");
                return std::nullopt;
            }
            v.number = int(*n);
        } else if (*key == kDate) {
            const std::optional<CalendarDate> date = dates.read(value);
            if (!date) {
                *why = QStringLiteral("a version's date is not a date");
                return std::nullopt;
            }
            v.date = *date;
        } else if (*key == kProject || *key == kDescription) {
            const std::optional<QString> text = ts::readString(value);
            if (!text) {
                *why = QStringLiteral("a version's %1 is not a string").arg(*key);
                return std::nullopt;
            }
            (*key == kProject ? v.project : v.description) = *text;
        } else if (*key == kSteps) {
            // Checklist steps are allowed without a test of the class version, because a history
            // is read only from records of version 2 on.
            auto steps = decodeSteps(value, true, why);
            if (!steps)
                return std::nullopt;
            v.steps = std::move(*steps);
            haveSteps = true;
        }
    }
    if (!haveSteps) {
        *why = QStringLiteral("a protocol's earlier version has no steps");
        return std::nullopt;
    }
    return v;
}

// Writes straight into the protocol, so a failure can leave it partly filled; the caller drops it
// then.
bool decodeVersions(ts::FlatRef object, ArchiveDateReader &dates, Protocol &p, QString *why)
{
    const auto pairs = ts::readDictionary(object);
    if (!pairs) {
        *why = QStringLiteral("a Protocol's versions are not a dictionary");
        return false;
    }
    for (const auto &[keyObject, value] : *pairs) {
        const std::optional<QString> key = ts::readString(keyObject);
        if (!key)
            continue;
        if (*key == kVersion || *key == kVersionRun) {
            const std::optional<double> n = numberValue(value);
            if (!n || *n < 0 || *n > 1e9) {
                *why = QStringLiteral("a Protocol's %1 is out of range").arg(*key);
                return false;
            }
            // A stored 0 passes the range check and is raised to 1, so version numbers start at 1.
            if (*key == kVersion)
                p.version = std::max(1, int(*n));
            else
                p.versionRun = *n != 0;
        } else if (*key == kVersionDate) {
            const std::optional<CalendarDate> date = dates.read(value);
            if (!date) {
                *why = QStringLiteral("a Protocol's version date is not a date");
                return false;
            }
            p.versionDate = *date;
        } else if (*key == kHistory) {
            const auto list = ts::readArray(value);
            if (!list) {
                *why = QStringLiteral("a Protocol's history is not an array");
                return false;
            }
            // Earlier versions are appended in their stored order, which is the order
            // encodeProtocol() wrote them in.
            for (const ts::FlatRef &v : *list) {
                std::optional<ProtocolVersion> version = decodeVersion(v, dates, why);
                if (!version)
                    return false;
                p.history.push_back(std::move(*version));
            }
        }
    }
    return true;
}

// Reads the fields by position in the order encodeProtocol() writes them, then checks the contents
// of the steps and the versions.
std::optional<Protocol> decodeProtocol(ts::FlatRef object, ArchiveDateReader &dates, QString *why)
{
    ts::FlatDecoder coder(object);
    const qint64 classVersion = coder.classVersion();
    // A record of a later class version is refused and not read in part, because saving it again
    // would lose whatever this code does not know.
    if (classVersion < 1 || classVersion > Protocol::kClassVersion) {
        *why = QStringLiteral("a Protocol record has version %1, this program reads versions "
                              "1 to %2")
                   .arg(classVersion)
                   .arg(Protocol::kClassVersion);
        return std::nullopt;
    }
    Protocol p;
    p.name = coder.decodeString();
    p.project = coder.decodeString();
    p.description = coder.decodeString();
    const ts::FlatRef stepsObject = coder.decodeObject();
    // A version 1 record ends with its steps, so the fifth field is asked for only from version 2
    // on; otherwise the reference stays empty and is not used.
    const ts::FlatRef versionsObject = classVersion >= 2 ? coder.decodeObject() : ts::FlatRef();
    // One check covers all the reads above, and it has to come before the decoded references are
    // followed.
    if (!coder.ok()) {
        *why = QStringLiteral("a Protocol record cannot be read: %1").arg(coder.error());
        return std::nullopt;
    }
    // In a version 1 record a length of 0 is an error, not a checklist step.
    auto steps = decodeSteps(stepsObject, classVersion >= 2, why);
    if (!steps)
        return std::nullopt;
    p.steps = std::move(*steps);
    // For version 1 the protocol keeps the default version values and an empty history.
    if (classVersion >= 2 && !decodeVersions(versionsObject, dates, p, why))
        return std::nullopt;
    return p;
}

} // namespace

ProtocolStore::ProtocolStore() : m_file(kFileName) {}

// The rows are cleared first, so after a missing, unreadable or refused file the store is empty
// and holds nothing from an earlier load.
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
        // The refused file is put aside with the reason, which keeps its data apart from what the
        // next save() writes under the usual name.
        m_file.moveAside(error);
        return LoadResult::MovedAside;
    }
    m_rows = std::move(*rows);
    // Sorted here so that the order of the rows does not rest on the order of the entries in the
    // file.
    sort();
    return LoadResult::Restored;
}

SaveResult ProtocolStore::save()
{
    QString error;
    const QByteArray bytes = encode(m_rows, &error);
    // No bytes means that encoding failed. A store without protocols is not mistaken for this,
    // since it still encodes an empty dictionary. Returning here leaves the file on disk as it
    // was.
    if (bytes.isEmpty()) {
        const UserMessage message = userMessage("ProtocolStore", "Could not save \"%1\": %2")
                                        .arg(m_file.fileName())
                                        .arg(error);
        StoreFile::reportFailure(message.shown());
        return SaveResult::failed(message);
    }
    if (m_file.write(bytes, &error))
        return SaveResult::ok();
    return SaveResult::failed(
        userMessage("StoreFile", "Could not save \"%1\": %2").arg(m_file.fileName()).arg(error));
}

// Returns null for a row out of range. The pointer leads into the vector, so it must not be kept
// across a load, an insertion, a removal or a sort.
const Protocol *ProtocolStore::at(int row) const
{
    return row >= 0 && row < count() ? &m_rows[size_t(row)].second : nullptr;
}

// Changing the name through this pointer does not move the row; the order is restored by the next
// sort().
Protocol *ProtocolStore::at(int row)
{
    return row >= 0 && row < count() ? &m_rows[size_t(row)].second : nullptr;
}

// A linear search by date. It returns -1 for a null key as well as for one that is not found.
int ProtocolStore::rowOfKey(const CalendarDate &key) const
{
    if (key.isNull())
        return -1;
    for (int i = 0; i < count(); ++i)
        if (m_rows[size_t(i)].first.compare(key) == 0)
            return i;
    return -1;
}

// Only the wanted name is trimmed; the stored names are compared as they are.
int ProtocolStore::rowOfName(const QString &name) const
{
    const QString wanted = name.trimmed();
    // All rows are tried for an exact match before case is ignored. With "Pcr" in row 0 and "PCR"
    // in row 1, asking for "PCR" gives row 1, while "pcr" falls through to the second loop and
    // gives row 0.
    for (int i = 0; i < count(); ++i)
        if (m_rows[size_t(i)].second.name == wanted)
            return i;
    for (int i = 0; i < count(); ++i)
        if (m_rows[size_t(i)].second.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Names that differ only in case count as taken. If "Buffer" exists, "buffer" gives "buffer (2)",
// then "buffer (3)" once that is taken too. The name is not reserved, so it stays free only until
// another protocol takes it.
QString ProtocolStore::freeName(const QString &name) const
{
    auto taken = [this](const QString &candidate) {
        return std::any_of(m_rows.begin(), m_rows.end(), [&](const auto &row) {
            return row.second.name.compare(candidate, Qt::CaseInsensitive) == 0;
        });
    };
    if (!taken(name))
        return name;
    // Starts at 2 because the plain name counts as the first, and ends because there are only
    // finitely many rows to clash with.
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (!taken(candidate))
            return candidate;
    }
}

// Returns the key and not a row, because the sort may put the new protocol anywhere; rowOfKey()
// finds it from there.
CalendarDate ProtocolStore::insert(const CalendarDate &now, Protocol protocol)
{
    CalendarDate key = now;
    // Keys must differ, as each stands for one entry of the saved dictionary. A second protocol
    // inserted at the same moment gets a key 1 ms later, a third 2 ms later.
    while (rowOfKey(key) >= 0)
        key = key.addingTimeInterval(0.001);
    m_rows.emplace_back(key, std::move(protocol));
    sort();
    return key;
}

// A row out of range is ignored. The rows after the removed one move up by one.
void ProtocolStore::removeAt(int row)
{
    if (row >= 0 && row < count())
        m_rows.erase(m_rows.begin() + row);
}

// The sort is stable, so protocols that compare as equal by name keep their present order.
void ProtocolStore::sort()
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const auto &a, const auto &b) {
        return a.second.compareByName(b.second) < 0;
    });
}

// The given function must be a strict ordering, false for equal protocols. The order lasts until
// the next sort(), which load() and insert() also call.
void ProtocolStore::sortBy(const std::function<bool(const Protocol &, const Protocol &)> &less)
{
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&less](const auto &a, const auto &b) { return less(a.second, b.second); });
}

QByteArray ProtocolStore::encode(const std::vector<std::pair<CalendarDate, Protocol>> &rows,
                                 QString *error)
{
    ts::ArchiveWriter w;
    // One date writer serves the whole archive, both the keys and the dates inside the protocols.
    ArchiveDates dates;
    w.beginGroup('@');
    ts::beginCollection(w, "NSMutableDictionary", qint64(rows.size()));
    // Each entry is a date followed by its protocol, and the dictionary needs this alternation.
    // The rows are written in their present order.
    for (const auto &[key, protocol] : rows) {
        w.beginGroup('@');
        dates.write(w, key);
        w.beginGroup('@');
        encodeProtocol(w, dates, protocol);
    }
    w.endObject();
    return w.finish(error);
}

// Returns either all the rows or none, so the caller never has to deal with part of a file. Rows
// come back in the order of the archive; sorting is left to load().
std::optional<std::vector<std::pair<CalendarDate, Protocol>>>
ProtocolStore::decode(const QByteArray &bytes, QString *error)
{
    // The caller may pass no error string, so the reason is stored only when there is one.
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ts::FlatArchive archive;
    const QString readError = ts::readArchive(bytes, archive);
    if (!readError.isEmpty())
        return failed(readError);
    // The references point into the local archive, so whatever is kept must be decoded into values
    // of its own before this function returns.
    const auto pairs = ts::readDictionary({&archive, archive.rootObject()});
    if (!pairs)
        return failed(QStringLiteral("the archive does not hold a dictionary"));
    std::vector<std::pair<CalendarDate, Protocol>> rows;
    ArchiveDateReader dates;
    for (const auto &[keyObject, value] : *pairs) {
        const std::optional<CalendarDate> key = dates.read(keyObject);
        if (!key)
            return failed(QStringLiteral("an entry's key is not a date"));
        // Tested before decoding, because decodeProtocol() reads fields by position and would take
        // those of another class for a protocol's.
        if (!value.isClass(Protocol::kClassName))
            return failed(QStringLiteral("an entry is not a Protocol record"));
        // The helpers write their reason without testing the pointer, so they get a local string
        // and not the error argument, which may be null.
        QString why;
        std::optional<Protocol> protocol = decodeProtocol(value, dates, &why);
        if (!protocol)
            return failed(why);
        rows.emplace_back(*key, std::move(*protocol));
    }
    return rows;
}
