#pragma once

#include "remote/alertcarrier.h"

#include <QString>

class Clock;
class FileSystem;

// What scripts may do to a profile, done on its file: add an alert, list the alerts, remove one, add a
// calendar's records. The command line without a running program, the session-bus interface of the
// running program and the window's calendar import all come here, so that a script gets the same file
// whether the program runs or not. Every change holds the profile's lock, reads the file as it is on disk
// now, changes its rows and rewrites it through the profile's crash-safe rewrite; the alerts it does not
// touch keep their bytes.
class ScriptedAlerts final : public AlertCarrier {
public:
    // `clock` gives the day of a save, for "A une heure aujourd'hui".
    ScriptedAlerts(FileSystem& files, QString profilePath, const Clock& clock);

    Refusable<int> add(const QString& date, const QString& time, const QString& message) override;
    Refusable<QList<Listed>> list() override;
    Done remove(int index, const AlertRow& expected) override;
    Refusable<int> addRecords(const QList<AlertRecord>& records) override;

private:
    // Appends the rows at the end of the profile in one rewrite; gives the place of the first.
    Refusable<int> append(const QList<AlertRow>& rows);

    FileSystem& files_;
    QString path_;
    const Clock& clock_;
};
