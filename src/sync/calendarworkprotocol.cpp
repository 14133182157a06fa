/*
 * Turns each answer of the calendar helper into one compact JSON line, and reads such output back
 * into a value or a Refusal. Each writer puts its payload under a name ("done", "result",
 * "calendar", "plan", "report") or writes a "refusal" object with a reason and a cause word. Every
 * reader goes through read(), which looks only at the last line and returns the value under the
 * expected name, rebuilds the refusal, or gives unreadable(). kCauses is shared by both
 * directions, so a cause crosses as its word, and alert records cross as base64 of their bytes.
 */
#include "sync/calendarworkprotocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace CalendarWorkProtocol {

namespace {

// Each cause with the word that stands for it in the JSON. refusal() and read() both walk this
// list, so a cause missing from it is written as an empty word, and on reading it keeps whatever
// cause Refusal{reason} starts with.
const QList<std::pair<Refusal::Cause, const char*>> kCauses = {
    {Refusal::Cause::Refused, "refused"}, {Refusal::Cause::Temporary, "temporary"},
    {Refusal::Cause::Busy, "busy"},       {Refusal::Cause::File, "file"},
    {Refusal::Cause::Remote, "remote"},   {Refusal::Cause::Confirmation, "confirmation"}};

QByteArray line(const QJsonObject& object) {
    // Compact keeps the object on one line, and the newline ends it; read() depends on this when
    // it splits the output at '\n' and keeps the last line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray answer(const char* name, const QJsonValue& value) {
    return line(QJsonObject{{QLatin1String(name), value}});
}

QString recordText(const AlertRecord& record) {
    // The record's raw bytes as base64, so they pass through a JSON string unchanged; recordOf
    // reverses this.
    return QString::fromLatin1(record.toBytes().toBase64());
}

std::optional<AlertRecord> recordOf(const QJsonValue& value) {
    // Decoding stops at any character outside base64, and a result of any other size than
    // AlertRecord::Size is rejected, so a damaged or truncated value gives nullopt rather than a
    // wrong record.
    const auto decoded =
        QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != AlertRecord::Size)
        return std::nullopt;
    return AlertRecord::fromBytes(decoded.decoded.constData(), decoded.decoded.size());
}

QStringList linesOf(const QJsonValue& value) {
    QStringList lines;
    for (const QJsonValue& line : value.toArray())
        lines.append(line.toString());
    return lines;
}

// The refusal for output that holds neither the expected answer nor a refusal with a reason, given
// the Temporary cause.
Refusal unreadable() {
    return {QStringLiteral("le travail sur les calendriers s'est arrêté sans donner de réponse"),
            Refusal::Cause::Temporary};
}

// The object under `name`, or the refusal the helper printed, or why its output tells neither.
Refusable<QJsonValue> read(const QByteArray& output, const char* name) {
    // The answer is the last line: anything a library printed before it is not read.
    const QByteArray last = output.trimmed().split('\n').last();
    // A last line that is not a JSON object reads as an empty object, so it falls through to the
    // refusal branch and, having no reason, to unreadable().
    const QJsonObject object = QJsonDocument::fromJson(last).object();
    if (object.contains(QLatin1String(name)))
        return object.value(QLatin1String(name));
    const QJsonObject refused = object.value(QStringLiteral("refusal")).toObject();
    const QString reason = refused.value(QStringLiteral("reason")).toString();
    // A refusal without a reason counts as no answer at all.
    if (reason.isEmpty())
        return unreadable();
    Refusal refusal{reason};
    const QByteArray cause = refused.value(QStringLiteral("cause")).toString().toLatin1();
    // An unknown or empty cause word leaves the cause that Refusal{reason} starts with.
    for (const auto& [kind, word] : kCauses)
        if (cause == word)
            refusal.cause = kind;
    return refusal;
}

} // namespace

QByteArray refusal(const Refusal& refusal) {
    QString cause;
    for (const auto& [kind, word] : kCauses)
        if (kind == refusal.cause)
            cause = QLatin1String(word);
    return answer("refusal",
                  QJsonObject{{QStringLiteral("reason"), refusal.reason}, {QStringLiteral("cause"), cause}});
}

QByteArray done() {
    return answer("done", true);
}

QByteArray syncResult(const SyncResult& result) {
    return answer("result", result.toJson());
}

QByteArray calendar(const QUrl& calendar) {
    return answer("calendar", calendar.toString());
}

QByteArray plan(const CalendarImport::Plan& plan) {
    QJsonArray entries;
    for (const CalendarImport::Entry& entry : plan.entries) {
        // An entry's kind crosses as the boolean "task"; after it comes either the record in
        // base64 or the reason it was refused, never both.
        QJsonObject each{{QStringLiteral("task"), entry.kind == CalendarImport::Entry::Kind::Task},
                         {QStringLiteral("number"), entry.number},
                         {QStringLiteral("uid"), entry.uid},
                         {QStringLiteral("summary"), entry.summary},
                         {QStringLiteral("when"), entry.when}};
        if (entry.record)
            each.insert(QStringLiteral("record"), recordText(*entry.record));
        else
            each.insert(QStringLiteral("reason"), entry.record.reason());
        entries.append(each);
    }
    return answer("plan", QJsonObject{{QStringLiteral("entries"), entries}});
}

QByteArray exportReport(const CalendarTransfer::ExportReport& report) {
    return answer("report",
                  QJsonObject{{QStringLiteral("exported"), report.exported},
                              {QStringLiteral("leftOut"), QJsonArray::fromStringList(report.leftOut)},
                              {QStringLiteral("noProfile"), report.noProfile}});
}

// Done carries no payload, so only whether a "done" answer came matters here.
Done readDone(const QByteArray& output) {
    const Refusable<QJsonValue> value = read(output, "done");
    if (value.refused())
        return value.refusal();
    return {};
}

Refusable<SyncResult> readSyncResult(const QByteArray& output) {
    const Refusable<QJsonValue> value = read(output, "result");
    if (value.refused())
        return value.refusal();
    return SyncResult::fromJson(value->toObject());
}

Refusable<QUrl> readCalendar(const QByteArray& output) {
    const Refusable<QJsonValue> value = read(output, "calendar");
    if (value.refused())
        return value.refusal();
    return QUrl(value->toString());
}

Refusable<CalendarImport::Plan> readPlan(const QByteArray& output) {
    const Refusable<QJsonValue> value = read(output, "plan");
    if (value.refused())
        return value.refusal();
    CalendarImport::Plan plan;
    for (const QJsonValue& item : value->toObject().value(QStringLiteral("entries")).toArray()) {
        const QJsonObject each = item.toObject();
        CalendarImport::Entry entry;
        // A missing "task" reads as false, so the entry is taken as an event.
        entry.kind = each.value(QStringLiteral("task")).toBool() ? CalendarImport::Entry::Kind::Task
                                                                 : CalendarImport::Entry::Kind::Event;
        entry.number = each.value(QStringLiteral("number")).toInt();
        entry.uid = each.value(QStringLiteral("uid")).toString();
        entry.summary = each.value(QStringLiteral("summary")).toString();
        entry.when = each.value(QStringLiteral("when")).toString();
        // When the "record" field is absent or does not decode, the entry becomes a refusal with
        // the "reason" field as its text.
        if (const std::optional<AlertRecord> record = recordOf(each.value(QStringLiteral("record"))))
            entry.record = *record;
        else
            entry.record = Refusal{each.value(QStringLiteral("reason")).toString()};
        // Only the record crosses the line, so standard is given the same value; carried and
        // agreement are not set here.
        entry.standard = entry.record;
        plan.entries.append(entry);
    }
    return plan;
}

Refusable<CalendarTransfer::ExportReport> readExportReport(const QByteArray& output) {
    const Refusable<QJsonValue> value = read(output, "report");
    if (value.refused())
        return value.refusal();
    const QJsonObject object = value->toObject();
    CalendarTransfer::ExportReport report;
    // Missing fields read as 0, an empty list and false.
    report.exported = object.value(QStringLiteral("exported")).toInt();
    report.leftOut = linesOf(object.value(QStringLiteral("leftOut")));
    report.noProfile = object.value(QStringLiteral("noProfile")).toBool();
    return report;
}

} // namespace CalendarWorkProtocol
