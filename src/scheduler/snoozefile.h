#pragma once

#include "platform/filesystem.h"
#include "store/alertrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

// An alert whose popup the user asked to see again later: the record as its profile holds it, the
// profile's file name, and the moment it is due (a delay in real time, whatever the wall clock shows).
struct Snooze {
    QDateTime dueAt; // UTC
    QString profile; // the profile file's name in the program's folder
    AlertRecord record;

    bool operator==(const Snooze&) const = default;
};

// The snoozed alerts, kept in a small file of their own in the program's folder so that they outlive the
// program; the profile never holds them. One snooze a line, UTF-8: the due moment ("yyyy-MM-ddTHH:mm:ssZ"),
// the profile, the date, time and message fields, separated by tabs, with tabs, line breaks and
// backslashes escaped. A line that does not read is skipped.
class SnoozeFile {
public:
    static inline const QString FileName = QStringLiteral("snoozes.txt");

    SnoozeFile(FileSystem& files, QString path) : files_(files), path_(std::move(path)) {}

    // The snoozes in the file; none when it is missing or unreadable.
    QList<Snooze> read() const;
    // Replaces the file's content through the crash-safe write; an empty list leaves no file.
    Done write(const QList<Snooze>& snoozes);

    static QByteArray encode(const QList<Snooze>& snoozes);
    static QList<Snooze> decode(const QByteArray& data);

private:
    FileSystem& files_;
    QString path_;
};
