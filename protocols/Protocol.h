// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"

#include <QString>
#include <QVariant>
#include <vector>

// A reagent a step uses: "P1 buffer 250 µl", "Proteinase K 20 µl of 20 mg/ml". A run scaled
// by a factor (four samples) shows the amount times that factor, in the same unit.
struct ProtocolAmount
{
    QString reagent;
    double amount = 0;
    QString unit;
    QString detail; // what follows the unit ("of 20 mg/ml"), may be empty

    // "P1 buffer 1000 µl" for a scale of 4; the number with at most three decimals.
    QString text(double scale = 1) const;
    static QString numberText(double value);

    bool operator==(const ProtocolAmount &other) const = default;
};

// One step of a protocol: what to do, for how long, a note for the bench, and whether the
// next step waits until the user says go. A step without a length is a checklist item: the
// run waits until the user ticks it off.
struct ProtocolStep
{
    ProtocolStep() = default;
    ProtocolStep(QString name_, qint64 seconds_, QString note_ = {}, bool waitForMe_ = false,
                 std::vector<ProtocolAmount> amounts_ = {})
        : name(std::move(name_)), seconds(seconds_), note(std::move(note_)), waitForMe(waitForMe_),
          amounts(std::move(amounts_))
    {
    }

    QString name;
    qint64 seconds = 0; // 0: a checklist step
    QString note;
    bool waitForMe = false;
    std::vector<ProtocolAmount> amounts;

    bool isChecklist() const { return seconds <= 0; }
    // "10 min", or "checklist" (in the window's language when `shown`).
    QString lengthText(bool shown = false) const;

    bool operator==(const ProtocolStep &other) const = default;
};

// An earlier version of a protocol, kept in its history.
struct ProtocolVersion
{
    int number = 1;
    CalendarDate date;
    QString project;
    QString description;
    std::vector<ProtocolStep> steps;

    bool operator==(const ProtocolVersion &other) const = default;
};

// A lab protocol: an ordered list of steps under a project, with its versions. Editing a
// version that was run makes a new version; the earlier ones stay in the history.
class Protocol
{
public:
    static constexpr const char *kClassName = "Protocol";
    // 2: checklist steps, amounts and versions; version 1 records are read as version 1 of
    // their protocol.
    static constexpr int kClassVersion = 2;

    QString name;
    QString project;
    QString description;
    std::vector<ProtocolStep> steps;
    int version = 1;
    CalendarDate versionDate; // when this version was made; null for one read from version 1
    bool versionRun = false;  // a run used this version
    std::vector<ProtocolVersion> history; // earlier versions, oldest first

    qint64 totalSeconds() const;
    // Case-insensitive by name, then by project.
    int compareByName(const Protocol &other) const;
    // The table's cells: "name", "project", "steps" (the count), "total" (its length text),
    // "version".
    QVariant valueForKey(const QString &key) const;

    // Same steps, project and description: nothing to make a new version of.
    bool sameContent(const Protocol &other) const;
    // Keeps the current version in the history and makes `content`'s steps, project and
    // description version n+1, dated `now`.
    void addVersion(const Protocol &content, const CalendarDate &now);
    // The content of an earlier version (by number), as a protocol to edit; nullptr when
    // there is none.
    const ProtocolVersion *versionNumbered(int number) const;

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
// The same, telling a length that is too long (-2) from no length (-1).
qint64 parseChecked(const QString &text);
// "1 h 30 min", "90 s" -> "1 min 30 s", "2 d 4 h"; "0 s" for nothing.
QString format(qint64 seconds);

} // namespace ProtocolLength
