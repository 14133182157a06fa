#pragma once

#include <QString>

#include <functional>

struct AppContext;
class CalendarWork;
class OptionsHost;

// The Profils page's calendar buttons: a profile's alerts to an iCalendar file and a calendar's alerts
// into a profile, the files chosen in the desktop's file dialog. The profile is the selected one, else
// the one in use. An import is planned first; before anything is written the user sees the entries left
// out ("Importer" / "Annuler") and is asked about every launch the calendar would add ("Non" by default).
class CalendarActions {
public:
    // `work` reads and writes the calendar files (in the program, the calendar helper's process).
    CalendarActions(AppContext& context, OptionsHost& host, std::function<CalendarWork&()> work);

    // Asks where to write and exports; the outcome is reported. True when the calendar was written.
    bool exportProfile(const QString& selected);
    // Asks for a calendar and imports it; the outcome is reported. True when the profile changed.
    bool importCalendar(const QString& selected);

    // The dialogs' file filter and the calendar files' suffix.
    static QString filter() { return QStringLiteral("Calendriers iCalendar (*.ics)"); }
    static QString suffix() { return QStringLiteral("ics"); }

private:
    QString profileName(const QString& selected) const;
    QString startFolder() const;

    AppContext& context_;
    OptionsHost& host_;
    std::function<CalendarWork&()> work_;
};
