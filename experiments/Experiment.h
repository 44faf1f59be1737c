// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/RecordChanges.h"
#include "formats/CalendarDate.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class ArchiveDates;
class ArchiveDateReader;
namespace ts {
class StreamEncoder;
class FlatDecoder;
} // namespace ts

// One running experiment: a named count-down timer started at `startdate` for `time` seconds.
// The refresh snapshot (seconds elapsed and remaining, progress) are rebuilt
// by the setters and by setElapsedRemainingProgress(); the texts shown for them are made when
// asked for (a table paints a few dozen rows of a store that may hold a million). Only the
// entered values are archived.
class Experiment
{
public:
    static constexpr const char *kClassName = "Experiment";

    Experiment() = default;

    const QString &name() const { return m_name; }
    void setName(QString name)
    {
        m_name = std::move(name);
        RecordChanges::note();
    }
    const QString &description() const { return m_description; }
    void setDescription(QString description)
    {
        m_description = std::move(description);
        RecordChanges::note();
    }
    const QString &project() const { return m_project; }
    void setProject(QString project)
    {
        m_project = std::move(project);
        RecordChanges::note();
    }
    const QString &duration() const { return m_duration; }
    void setDuration(QString duration)
    {
        m_duration = std::move(duration);
        RecordChanges::note();
    }

    const CalendarDate &startdate() const { return m_startdate; }
    // Replaces the start (and with it `starttime`).
    void setStartdate(const CalendarDate &date)
    {
        m_startdate = date;
        RecordChanges::note();
    }
    QString starttime() const;

    double time() const { return m_time; }
    // Stores the planned length (and with it the stop date).
    void setTime(double seconds)
    {
        m_time = seconds;
        RecordChanges::note();
    }
    // The start moved on by the planned length (none without a start).
    CalendarDate stopdate() const
    {
        return m_startdate.isNull() ? CalendarDate() : m_startdate.addingTimeInterval(m_time);
    }
    // The stop's clock time, or its day and month when it falls on a later day of the year.
    QString stoptime() const;

    // The snapshot's elapsed and remaining times as short texts ("h:mm", or with seconds when
    // showSeconds() is on); null before the first refresh.
    QString elapsed() const;
    QString remaining() const;
    double elapsedSeconds() const { return m_elapsedSeconds; }
    double remainingSeconds() const { return m_remainingSeconds; }
    float progress() const { return m_progress; }
    // The refresh: finished flag, elapsed and remaining seconds, progress and their texts.
    void setElapsedRemainingProgress();
    // The same against a given present (a tick reads the clock once for every record).
    void setElapsedRemainingProgress(double now);

    bool logging() const { return m_logging; }
    void setLogging(bool logging)
    {
        m_logging = logging;
        RecordChanges::note();
    }
    bool finished() const { return m_experimentFinished; }

    static QString convertShortTime(double seconds);
    // Elapsed and remaining texts with seconds ("m:ss" under an hour, else "h:mm:ss") instead
    // of "h:mm"; one setting for every record, off by default. Records pick it up at their
    // next refresh.
    static void setShowSeconds(bool on);
    static bool showSeconds();
    // The text with seconds of a length, as the records show it with showSeconds() on.
    static QString secondsText(double seconds);
    // "%d:%02d" of the date's hour and minute, as the start and stop times show it.
    static QString clockText(const CalendarDate &date);
    // -1 when this experiment stops first, 0 for the same stop instant, 1 otherwise.
    int sortExperiments(const Experiment &other) const;

    // Every field by its name, as the table's column identifiers ask for it.
    QVariant valueForKey(const QString &key) const;

    // The journal entry of the finished experiment, logged at now: the pieces in the order
    // they go in.
    QStringList journalEntry(const CalendarDate &now) const;

    void encodeWithCoder(ts::StreamEncoder &coder, ArchiveDates &dates) const;
    // Reads the seven archived items through the setters and refreshes the record at the
    // present of the read (one clock reading for the whole store).
    // Returns false (with the decoder's error set) when the object has another shape.
    bool initWithCoder(ts::FlatDecoder &coder, ArchiveDateReader &dates);

private:
    [[no_unique_address]] RecordChanges::Assigned m_assigned;
    QString m_name;
    QString m_description;
    QString m_project;
    QString m_duration;
    CalendarDate m_startdate;
    double m_time = 0;
    double m_elapsedSeconds = 0;
    double m_remainingSeconds = 0;
    float m_progress = 0;
    bool m_logging = false;
    bool m_experimentFinished = false;
    bool m_refreshed = false; // the snapshot was taken: elapsed and remaining have texts
};
