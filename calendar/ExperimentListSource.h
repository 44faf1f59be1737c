// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/ExperimentSync.h"

class ExperimentList;
class CalendarDate;

// The experiment list as the experiment sync sees it: every change to the list, from any
// door (the page, a protocol run, the command line, D-Bus, a notification), reaches the
// calendar through the list's signals, and what comes from the calendar goes into the list
// through its operations.
class ExperimentListSource : public ExperimentCalendarSource
{
    Q_OBJECT

public:
    explicit ExperimentListSource(ExperimentList &list, QObject *parent = nullptr);

    QStringList keys() const override;
    std::optional<experimentevents::Event> event(const QString &key) const override;
    QString add(const experimentevents::Event &event) override;
    bool update(const QString &key, const experimentevents::Event &event) override;
    bool finishElsewhere(const QString &key) override;

    static QString keyText(const CalendarDate &key);

private:
    CalendarDate keyOf(const QString &text) const;

    ExperimentList &m_list;
};
