// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/CalendarDate.h"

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
// The derived texts and the refresh snapshot are rebuilt by the setters and by
// setElapsedRemainingProgress(); only the entered values are archived.
class Experiment
{
public:
    static constexpr const char *kClassName = "Experiment";

    Experiment() = default;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    const QString &project() const { return m_project; }
    void setProject(const QString &project) { m_project = project; }
    const QString &duration() const { return m_duration; }
    void setDuration(const QString &duration) { m_duration = duration; }

    const CalendarDate &startdate() const { return m_startdate; }
    // Replaces the start and rebuilds `starttime`.
    void setStartdate(const CalendarDate &date);
    const QString &starttime() const { return m_starttime; }

    double time() const { return m_time; }
    // Stores the planned length, then rebuilds the stop date and its text.
    void setTime(double seconds);
    void setStopdate();
    const CalendarDate &stopdate() const { return m_stopdate; }
    const QString &stoptime() const { return m_stoptime; }

    const QString &elapsed() const { return m_elapsed; }
    const QString &remaining() const { return m_remaining; }
    void setElapsed();
    void setRemaining();
    double elapsedSeconds() const { return m_elapsedSeconds; }
    double remainingSeconds() const { return m_remainingSeconds; }
    float progress() const { return m_progress; }
    // The refresh: finished flag, elapsed and remaining seconds, progress and their texts.
    void setElapsedRemainingProgress();
    // The same against a given present (a tick reads the clock once for every record).
    void setElapsedRemainingProgress(double now);

    bool logging() const { return m_logging; }
    void setLogging(bool logging) { m_logging = logging; }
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
    // Reads the seven archived items through the setters and refreshes the record.
    // Returns false (with the decoder's error set) when the object has another shape.
    bool initWithCoder(ts::FlatDecoder &coder, ArchiveDateReader &dates);

private:
    QString m_name;
    QString m_description;
    QString m_project;
    CalendarDate m_startdate;
    double m_time = 0;
    CalendarDate m_stopdate;
    QString m_duration;
    QString m_elapsed;
    QString m_remaining;
    QString m_starttime;
    QString m_stoptime;
    float m_progress = 0;
    double m_elapsedSeconds = 0;
    double m_remainingSeconds = 0;
    bool m_logging = false;
    bool m_experimentFinished = false;
    // Hours and minutes that `elapsed` and `remaining` were last built from: the texts change
    // once a minute, and the ticker refreshes every record every second.
    long long m_elapsedShown = kNotShown;
    long long m_remainingShown = kNotShown;
    static constexpr long long kNotShown = -3;
};
