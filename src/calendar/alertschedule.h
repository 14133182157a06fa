#pragma once

#include "store/alertrecord.h"

#include <QDate>
#include <QTime>

// When a record's alert comes, in the terms a calendar knows. Fields are read as the scheduler reads
// them: without their trailing blanks. The date field's "dd/mm/yy" is read as a
// date of the years 2000 to 2099, the only ones whose texts the program's clock produces.
struct AlertSchedule {
    enum class Shape {
        DateAndTime, // a date and a time: once
        DateAtStart, // a date and "Start": on that day, at the program's start
        Weekday,     // a weekday word and a time: every week ("00:00" also at the start on that day)
        EveryDay,    // "jours" and a time: every day
        Other,       // "Tous", no day, a date or time no clock shows, ...: nothing a calendar can hold
    };
    Shape shape = Shape::Other;
    QDate date;        // DateAndTime and DateAtStart
    QTime time;        // DateAndTime, Weekday and EveryDay
    int dayOfWeek = 0; // Weekday: 1 (Monday) to 7 (Sunday)

    static AlertSchedule of(const AlertRecord& record);

    // The date of a "dd/mm/yy" text in the years 2000 to 2099; invalid for any other text.
    static QDate dateOfText(const QString& text);
    // The time of an "hh:mm" text from 00:00 to 23:59; invalid for any other text.
    static QTime timeOfText(const QString& text);
};
