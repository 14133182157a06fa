/*
 * Turns snoozes into UTF-8 text of one tab-separated line each and back, and reads or replaces
 * their file through the FileSystem. encode writes the due moment in UTC ISO form, then the
 * profile and the date, time and message fields, each escaped first; decode splits on line breaks
 * and then tabs, unescapes, and skips any line that lacks exactly five fields, a readable moment
 * or a profile.
 */
#include "scheduler/snoozefile.h"

#include "platform/backslashescapes.h"

#include <QStringList>

namespace {

// Each character with the letter that stands for it after the escape, so that no raw tab or line
// break inside a field can split the line.
const BackslashEscapes::Escapes Escapes{{u'\t', u't'}, {u'\n', u'n'}, {u'\r', u'r'}};

} // namespace

QByteArray SnoozeFile::encode(const QList<Snooze>& snoozes) {
    QString text;
    for (const Snooze& snooze : snoozes) {
        const QStringList fields{snooze.dueAt.toUTC().toString(Qt::ISODate), snooze.profile,
                                 snooze.record.DateField, snooze.record.TimeField,
                                 snooze.record.MessageField};
        QStringList escaped;
        for (const QString& field : fields)
            escaped << BackslashEscapes::escape(field, Escapes);
        text += escaped.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QList<Snooze> SnoozeFile::decode(const QByteArray& data) {
    QList<Snooze> snoozes;
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 5)
            continue;
        Snooze snooze;
        // Converted to UTC so that moments compare alike whatever offset the text carried.
        snooze.dueAt = QDateTime::fromString(fields[0], Qt::ISODate).toUTC();
        snooze.profile = BackslashEscapes::unescape(fields[1], Escapes);
        snooze.record.DateField = BackslashEscapes::unescape(fields[2], Escapes);
        snooze.record.TimeField = BackslashEscapes::unescape(fields[3], Escapes);
        snooze.record.MessageField = BackslashEscapes::unescape(fields[4], Escapes);
        if (!snooze.dueAt.isValid() || snooze.profile.isEmpty())
            continue;
        snoozes.append(snooze);
    }
    return snoozes;
}

QList<Snooze> SnoozeFile::read() const {
    if (!files_.exists(path_))
        return {};
    const Refusable<QByteArray> content = files_.readAll(path_);
    if (content.refused())
        return {};
    return decode(*content);
}

Done SnoozeFile::write(const QList<Snooze>& snoozes) {
    // An empty list removes the file; when it is already missing, nothing is done and an empty
    // Done is given.
    if (snoozes.isEmpty()) {
        if (!files_.exists(path_))
            return {};
        return files_.remove(path_);
    }
    return files_.writeAtomically(path_, encode(snoozes));
}
