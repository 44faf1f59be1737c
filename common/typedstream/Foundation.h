#pragma once

#include "common/CalendarDate.h"
#include "common/typedstream/TypedStream.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The Foundation classes as they appear in archives: building them for the writer and reading
// them back from a decoded graph. Readers answer std::nullopt for nil, for an object of another
// class and for any shape the class never writes; they never trust counts from the file.
namespace ts {

// The class chain of a Foundation class by name ("NSString" gives NSString v1 > NSObject v0).
// Chains are shared, so every object of a class refers to the same Class.
// Unknown names give `name` v0 > NSObject.
ClassPtr foundationClass(const QByteArray &name);
// A class of the program's own (`name` v`version` > NSObject), cached by name and version.
ClassPtr customClass(const QByteArray &name, qint64 version);

enum class Mutability { Immutable, Mutable };

ObjectPtr makeString(const QString &s, Mutability m = Mutability::Immutable);
std::optional<QString> readString(const ObjectPtr &o); // NSString and NSMutableString

ObjectPtr makeArray(const std::vector<ObjectPtr> &items, Mutability m = Mutability::Immutable);
std::optional<std::vector<ObjectPtr>> readArray(const ObjectPtr &o);

ObjectPtr makeSet(const std::vector<ObjectPtr> &items, Mutability m = Mutability::Immutable);
std::optional<std::vector<ObjectPtr>> readSet(const ObjectPtr &o);

using Pairs = std::vector<std::pair<ObjectPtr, ObjectPtr>>; // key, value in file order
ObjectPtr makeDictionary(const Pairs &pairs, Mutability m = Mutability::Immutable);
std::optional<Pairs> readDictionary(const ObjectPtr &o);

ObjectPtr makeData(const QByteArray &bytes, Mutability m = Mutability::Immutable);
std::optional<QByteArray> readData(const ObjectPtr &o);

// NSDate: seconds since 2001-01-01 00:00:00 UTC.
ObjectPtr makeDate(double secondsSinceReference);
std::optional<double> readDate(const ObjectPtr &o); // NSDate only (not NSCalendarDate)

// NSTimeZone version 0 holding its name.
ObjectPtr makeTimeZone(const QString &name);
// The zone's name: NSTimeZone v0 (name), v1+ (name, then data or nil), and NSLocalTimeZone
// (no values; the name of this machine's zone).
std::optional<QString> readTimeZoneName(const ObjectPtr &o);

// NSCalendarDate: "d" seconds, "@" zone, "@" calendar format. Pass the same zone and format
// objects to several dates to share them in the file.
ObjectPtr makeCalendarDate(double secondsSinceReference, const ObjectPtr &timeZone,
                           const ObjectPtr &calendarFormat);
// A date with its own new zone and format objects.
ObjectPtr makeCalendarDate(const CalendarDate &date);

struct CalendarDateParts
{
    double seconds = 0;
    ObjectPtr timeZone;       // the zone object (for sharing when written back)
    ObjectPtr calendarFormat; // the format string object
    QString timeZoneName;
    QString format;

    CalendarDate toCalendarDate() const { return CalendarDate(seconds, timeZoneName, format); }
};
std::optional<CalendarDateParts> readCalendarDateParts(const ObjectPtr &o);
std::optional<CalendarDate> readCalendarDate(const ObjectPtr &o);

// NSNumber > NSValue: "*" the type code, then one value of that type.
ObjectPtr makeNumber(char type, qint64 v); // type one of c C B s S i I l L q Q
ObjectPtr makeNumber(double v);            // type 'd'
struct Number
{
    char type = 'i';
    qint64 integer = 0;
    double real = 0; // also set for integers
    bool isReal() const { return type == 'f' || type == 'd'; }
};
std::optional<Number> readNumber(const ObjectPtr &o);

// The readers above over an archive held flat, for the classes a store holds: the same
// checks, without a graph.
std::optional<QString> readString(FlatRef o);
using FlatPairs = std::vector<std::pair<FlatRef, FlatRef>>; // key, value in file order
std::optional<FlatPairs> readDictionary(FlatRef o);
std::optional<QByteArrayView> readData(FlatRef o);
std::optional<double> readDate(FlatRef o);
std::optional<QString> readTimeZoneName(FlatRef o);

ObjectPtr makeNull();
bool isNSNull(const ObjectPtr &o);

} // namespace ts
