// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

// One step of a protocol: what to do, for how long, a note for the bench, and whether the
// next step waits until the user says go.
struct ProtocolStep
{
    QString name;
    qint64 seconds = 0;
    QString note;
    bool waitForMe = false;

    bool operator==(const ProtocolStep &other) const = default;
};

// A lab protocol: an ordered list of timed steps under a project.
class Protocol
{
public:
    static constexpr const char *kClassName = "Protocol";
    static constexpr int kClassVersion = 1;

    QString name;
    QString project;
    QString description;
    std::vector<ProtocolStep> steps;

    qint64 totalSeconds() const;
    // Case-insensitive by name, then by project.
    int compareByName(const Protocol &other) const;
    // The table's cells: "name", "project", "steps" (the count), "total" (its length text).
    QVariant valueForKey(const QString &key) const;

    bool operator==(const Protocol &other) const = default;
};

// Lengths as people write them at the bench: "1 h 30 min", "90 s", "2 d 4 h", "2:30"
// (hours and minutes), "1:02:03" (hours, minutes and seconds), "10min", "1.5 h".
namespace ProtocolLength {

// The longest step an experiment can run (its seconds fit a 32-bit count).
constexpr qint64 kMaxSeconds = 35791394LL * 60;

// The length in whole seconds, or -1 when the text is no length (or none above zero, or
// longer than kMaxSeconds).
qint64 parse(const QString &text);
// "1 h 30 min", "90 s" -> "1 min 30 s", "2 d 4 h"; "0 s" for nothing.
QString format(qint64 seconds);

} // namespace ProtocolLength
