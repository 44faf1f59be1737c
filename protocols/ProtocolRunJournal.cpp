// SPDX-License-Identifier: GPL-3.0-or-later
// The journal entry of a run: what ran, when, for how long, and what the user noted.
#include "protocols/ProtocolRun.h"

#include <algorithm>
#include <cmath>

namespace {

// A measured length, to the second.
QString actualText(double seconds)
{
    // A negative length, as when the clock was set back during a step, counts as 0; otherwise it
    // rounds to the nearest second, 89.6 to 90.
    return ProtocolLength::format(qint64(std::llround(std::max(0.0, seconds))));
}

// A clock time, with its day when that is not the day the run started (a run across
// midnight), and its year when that differs too.
QString timeText(const CalendarDate &date, const CalendarDate &runStart)
{
    // Brought into the zone of the run's start first, so that days compare on one calendar and all
    // times of an entry read on one clock.
    const CalendarDate at = date.withTimeZone(runStart.timeZone());
    // The year is compared before the day, since the same day number comes round again a year
    // later. A run started on 31 December at 23:50 shows a step at 00:20 with its day and year.
    if (at.yearOfCommonEra() != runStart.yearOfCommonEra())
        return at.format(QStringLiteral("%a %d %B %Y %H:%M"));
    if (at.dayOfYear() != runStart.dayOfYear())
        return at.format(QStringLiteral("%a %d %B %H:%M"));
    return at.format(QStringLiteral("%H:%M"));
}

} // namespace

QStringList ProtocolRun::journalPieces(const CalendarDate &now) const
{
    const QString end = QStringLiteral(" \r");
    const QString stamp = now.format(QStringLiteral("%a %d %B %Y %H:%M"));
    // The first step's start stands for the start of the run: times are worded against it and the
    // total length is counted from it.
    const CalendarDate first = started.empty() ? CalendarDate() : started.front();
    QStringList pieces;
    pieces << QStringLiteral("\r\r") + stamp + QStringLiteral(" \tProtocol: ") + protocol.name +
                  QStringLiteral(", version %1").arg(protocol.version) + end;
    pieces << QStringLiteral("Run:\t\t ") + label + end;
    if (!protocol.project.isEmpty())
        pieces << QStringLiteral("Project:\t\t ") + protocol.project + end;
    if (scale != 1)
        pieces << QStringLiteral("Scaled:\t\t × %1").arg(ProtocolAmount::numberText(scale)) + end;
    if (!first.isNull())
        pieces << QStringLiteral("Started:\t\t ") +
                      first.format(QStringLiteral("%a %d %B %Y %H:%M")) + end;
    for (int i = 0; i < stepCount(); ++i) {
        const ProtocolStep &step = protocol.steps[size_t(i)];
        const CalendarDate &from = started[size_t(i)];
        const CalendarDate &to = ended[size_t(i)];
        QString line = QStringLiteral("Step %1:\t\t %2, ").arg(i + 1).arg(step.name);
        // stop() gives an open checklist step an end too, so the date alone would read as a tick.
        // tick() never leaves a run waiting, so a stopped run's current checklist step was not
        // ticked.
        if (step.isChecklist()) {
            line += QStringLiteral("checklist");
            if (from.isNull())
                line += QStringLiteral(", not reached");
            else if (to.isNull() || (state == State::Stopped && i == current))
                line += QStringLiteral(", not ticked");
            else
                line += QStringLiteral(", ticked %1").arg(timeText(to, first));
        } else {
            // The cases go from least known to most: no start, no end, an end nobody saw, then
            // both. Only the last gives a length; an unseen end is just the latest time the step
            // can have been over.
            line += QStringLiteral("planned ") + ProtocolLength::format(step.seconds);
            if (from.isNull())
                line += QStringLiteral(", not run");
            else if (to.isNull())
                line += QStringLiteral(", started %1").arg(timeText(from, first));
            else if (i < int(endUnseen.size()) && endUnseen[size_t(i)])
                line += QStringLiteral(", started %1, its end was not seen (over by %2)")
                            .arg(timeText(from, first), timeText(to, first));
            else
                line += QStringLiteral(", took %1, %2-%3")
                            .arg(actualText(to.timeIntervalSinceDate(from)), timeText(from, first),
                                 timeText(to, first));
        }
        pieces << line + end;
        for (const ProtocolAmount &a : step.amounts)
            pieces << QStringLiteral("\t\t ") + a.text(scale) + end;
        // simplified() folds line breaks and tabs into single spaces, so a note of several lines
        // stays on its one journal line.
        const QString note = i < int(notes.size()) ? notes[size_t(i)].simplified() : QString();
        if (!note.isEmpty())
            pieces << QStringLiteral("\t\t Note: ") + note + end;
    }
    if (state == State::Stopped) {
        // Without a recorded stop time the entry's own time is used.
        const CalendarDate at = stoppedAt.isNull() ? now : stoppedAt;
        // Name, length and time go into one arg() call, which fills them in together, so a "%4" in
        // a step's name stays as typed. A run with no start shows length 0 and a bare clock time.
        pieces << (stoppedWaiting
                       ? QStringLiteral("Stopped:\t\t waiting after step %1 of %2 (\"%3\"), "
                                        "after %4, %5")
                       : QStringLiteral("Stopped:\t\t at step %1 of %2 (\"%3\"), after %4, %5"))
                          .arg(current + 1)
                          .arg(stepCount())
                          .arg(protocol.steps[size_t(current)].name,
                               actualText(first.isNull() ? 0 : at.timeIntervalSinceDate(first)),
                               timeText(at, first.isNull() ? at : first)) +
                      end;
    }
    return pieces;
}
