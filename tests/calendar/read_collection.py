#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A second, independent reader: lists the events of one CalDAV collection with python3-caldav
# and python3-icalendar, as JSON (summary, repeat rule, alarms, zone of the start).
import json
import sys

import caldav
import icalendar

url, user, password, path = sys.argv[1:5]
client = caldav.DAVClient(url=url, username=user, password=password)
calendar = caldav.Calendar(client=client, url=url.rstrip("/") + path)
out = []
for item in calendar.events():
    cal = icalendar.Calendar.from_ical(item.data)
    for event in cal.walk("VEVENT"):
        start = event.get("DTSTART")
        alarms = [{"action": str(a.get("ACTION")), "trigger": str(a.get("TRIGGER").to_ical(), "ascii")}
                  for a in event.walk("VALARM")]
        rrule = event.get("RRULE")
        out.append({
            "summary": str(event.get("SUMMARY")),
            "categories": [str(c) for c in event.get("CATEGORIES").cats] if event.get("CATEGORIES") else [],
            "rrule": str(rrule.to_ical(), "ascii") if rrule else "",
            "alarms": alarms,
            "tzid": str(start.params.get("TZID", "")),
            "start": start.dt.isoformat(),
        })
print(json.dumps(out))
