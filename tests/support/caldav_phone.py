#!/usr/bin/python3
"""The other client of a calendar, as a phone would be: python3-caldav against a test's server.

    caldav_phone.py URL USER PASSWORD add              < events.ics  prints each new entry's address
    caldav_phone.py URL USER PASSWORD change UID       < event.ics
    caldav_phone.py URL USER PASSWORD delete UID
    caldav_phone.py URL USER PASSWORD list                           prints one JSON list of entries
                                                                     (events and tasks)

URL is the calendar's address. Exits with 1 and a message on standard error when the server refuses.
"""
import json
import sys

import caldav


def main():
    url, user, password, command = sys.argv[1:5]
    args = sys.argv[5:]
    client = caldav.DAVClient(url=url, username=user or None, password=password or None)
    calendar = caldav.Calendar(client=client, url=url)
    if command == "add":
        text = sys.stdin.read()
        for part in text.split("END:VCALENDAR")[:-1]:
            event = calendar.save_event(part.strip() + "\r\nEND:VCALENDAR\r\n")
            print(str(event.url))
    elif command == "change":
        event = calendar.event_by_uid(args[0])
        event.data = sys.stdin.read()
        event.save()
    elif command == "delete":
        calendar.event_by_uid(args[0]).delete()
    elif command == "list":
        entries = []
        for event in calendar.events() + calendar.todos(include_completed=True):
            event.load()
            component = (event.icalendar_instance.walk("VEVENT") or event.icalendar_instance.walk("VTODO"))[0]
            start = component.get("DTSTART")
            entries.append({"href": str(event.url), "uid": str(component.get("UID")),
                            "summary": str(component.get("SUMMARY", "")),
                            "start": start.to_ical().decode() if start is not None else ""})
        print(json.dumps(entries))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    try:
        main()
    except Exception as error:  # the test reads the reason
        sys.exit("%s: %s" % (type(error).__name__, error))
