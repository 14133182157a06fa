#pragma once

#include "store/alertrecord.h"

#include <QString>

// How a calendar names an alert: the summary and description the export writes for a record, which the
// import also compares with an entry's own summary, and which names a launch to the user before one is
// imported.
struct RecordWording {
    QString summary;     // a message's text; "Lancement de /usr/bin/firefox", "Arrêt de l'ordinateur", ...
    QString description; // empty: none
    bool alarm = false;  // a message: the calendar reminds of it too

    static RecordWording of(const AlertRecord& record);

    // A text as a calendar shows it: line breaks as the calendar's own (line feeds), no other control
    // character than the tab.
    static QString displayed(const QString& text);
    // A summary as it is compared: line breaks as line feeds, no blank at either end. The parser drops
    // the blanks and tabs around a value; line breaks are written escaped and come back.
    static QString compared(const QString& summary);
};
