// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"
#include "formats/typedstream/Archive.h"
#include "formats/typedstream/Writer.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The Foundation classes as they appear in archives: writing them and reading them back.
// Readers answer std::nullopt for nil, for an object of another class and for any shape the
// class never writes; they never trust counts from the file.
namespace ts {

// The class chain of a Foundation class by name ("NSString" gives NSString v1 > NSObject v0).
// Unknown names give `name` v0 > NSObject.
const Class *foundationClass(QByteArrayView name);
// A class of the program's own (`name` v`version` > NSObject), one per name and version.
const Class *customClass(QByteArrayView name, qint64 version);

enum class Mutability { Immutable, Mutable };

// Writers. Each writes one object, the value of an "@" group the caller has begun, and
// answers its object index.
int writeString(ArchiveWriter &w, const QString &s, Mutability m = Mutability::Immutable);
// An NSArray / NSMutableArray, NSSet / NSMutableSet or NSDictionary / NSMutableDictionary of
// `count` entries: the class and the count (an "I" for sets, an "i" otherwise). The caller
// writes the items ("@" each; key, then value, for a dictionary) and ends the object.
int beginCollection(ArchiveWriter &w, QByteArrayView className, qint64 count);
int writeData(ArchiveWriter &w, QByteArrayView bytes, Mutability m = Mutability::Immutable);
int writeDate(ArchiveWriter &w, double secondsSinceReference); // NSDate
int writeTimeZone(ArchiveWriter &w, const QString &name);      // NSTimeZone version 0
int writeNumber(ArchiveWriter &w, char type, qint64 v);        // type one of c C B s S i I l L q Q
int writeNumber(ArchiveWriter &w, double v);                   // type 'd'
int writeNull(ArchiveWriter &w);

// Readers.
std::optional<QString> readString(FlatRef o);               // NSString and NSMutableString
std::optional<std::vector<FlatRef>> readArray(FlatRef o);   // NSArray and NSMutableArray
std::optional<std::vector<FlatRef>> readSet(FlatRef o);     // NSSet and NSMutableSet
using FlatPairs = std::vector<std::pair<FlatRef, FlatRef>>; // key, value in file order
std::optional<FlatPairs> readDictionary(FlatRef o);
// The same pairs handed to `pair` one by one, in file order, instead of being gathered (a
// store's dictionary holds every record). False, with nothing handed, where readDictionary
// answers nothing.
bool forEachDictionaryPair(FlatRef o, const std::function<void(FlatRef key, FlatRef value)> &pair);
std::optional<QByteArrayView> readData(FlatRef o);
std::optional<double> readDate(FlatRef o); // NSDate only (not NSCalendarDate)
// The zone's name: NSTimeZone v0 (name), v1+ (name, then data or nil), and NSLocalTimeZone
// (no values; the name of this machine's zone).
std::optional<QString> readTimeZoneName(FlatRef o);

struct CalendarDateParts
{
    double seconds = 0;
    FlatRef timeZone;       // the zone object
    FlatRef calendarFormat; // the format string object, or nil
};
// NSCalendarDate: "d" seconds, "@" zone, "@" calendar format. The zone and the format are not
// checked here.
std::optional<CalendarDateParts> readCalendarDateParts(FlatRef o);

// NSNumber > NSValue: "*" the type code, then one value of that type.
struct Number
{
    char type = 'i';
    qint64 integer = 0;
    double real = 0; // also set for integers
    bool isReal() const { return type == 'f' || type == 'd'; }
};
std::optional<Number> readNumber(FlatRef o);

} // namespace ts
