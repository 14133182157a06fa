#include "sync/syncstate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

namespace {

constexpr int FormatVersion = 1;

// The machine the state was written on: a state from another machine tells nothing of this profile.
QString thisMachine() {
    const QByteArray id = QSysInfo::machineUniqueId();
    return id.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(id);
}

QString dateText(const QDateTime& moment) {
    return moment.isValid() ? moment.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime dateOf(const QJsonValue& value) {
    QDateTime moment = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return moment.isValid() ? moment.toLocalTime() : QDateTime();
}

QString recordText(const AlertRecord& record) {
    return QString::fromLatin1(record.toBytes().toBase64());
}

std::optional<AlertRecord> recordOf(const QJsonValue& value) {
    const auto decoded =
        QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != AlertRecord::Size)
        return std::nullopt;
    return AlertRecord::fromBytes(decoded.decoded.constData(), decoded.decoded.size());
}

QJsonObject resultObject(const SyncResult& result) {
    return {{QStringLiteral("when"), dateText(result.when)},
            {QStringLiteral("sent"), result.sent},
            {QStringLiteral("received"), result.received},
            {QStringLiteral("deletedHere"), result.deletedHere},
            {QStringLiteral("deletedThere"), result.deletedThere},
            {QStringLiteral("conflicts"), result.conflicts},
            {QStringLiteral("staysHere"), result.staysHere},
            {QStringLiteral("leftOut"), QJsonArray::fromStringList(result.leftOut)},
            {QStringLiteral("error"), result.error},
            {QStringLiteral("awaitsConfirmation"), result.awaitsConfirmation}};
}

SyncResult resultOf(const QJsonObject& object) {
    SyncResult result;
    result.when = dateOf(object.value(QStringLiteral("when")));
    result.sent = object.value(QStringLiteral("sent")).toInt();
    result.received = object.value(QStringLiteral("received")).toInt();
    result.deletedHere = object.value(QStringLiteral("deletedHere")).toInt();
    result.deletedThere = object.value(QStringLiteral("deletedThere")).toInt();
    result.conflicts = object.value(QStringLiteral("conflicts")).toInt();
    result.staysHere = object.value(QStringLiteral("staysHere")).toInt();
    for (const QJsonValue& line : object.value(QStringLiteral("leftOut")).toArray())
        result.leftOut.append(line.toString());
    result.error = object.value(QStringLiteral("error")).toString();
    result.awaitsConfirmation = object.value(QStringLiteral("awaitsConfirmation")).toBool();
    return result;
}

} // namespace

QString SyncResult::summary() const {
    QString line =
        QStringLiteral("%1 envoyée(s), %2 reçue(s), %3 supprimée(s), %4 laissée(s) de côté, %5 conflit(s)")
            .arg(sent)
            .arg(received)
            .arg(deletedHere + deletedThere)
            .arg(leftOut.size())
            .arg(conflicts);
    if (staysHere > 0)
        line += QStringLiteral(
                    " ; %1 ilvane(s) restent sur cet ordinateur (programmes, fichiers, actions système)")
                    .arg(staysHere);
    return line + QLatin1Char('.');
}

bool SyncedAlert::sortsBefore(const SyncedAlert& other) const {
    if (order.has_value() != other.order.has_value())
        return order.has_value();
    if (order && *order != *other.order)
        return *order < *other.order;
    if (!order && stamp != other.stamp)
        return stamp < other.stamp;
    return uid < other.uid;
}

QString SyncState::pathFor(const QString& profilePath) {
    return profilePath + QStringLiteral(".sync");
}

void SyncState::restart() {
    calendar = QUrl();
    syncToken.clear();
    ctag.clear();
    alerts.clear();
    leftOut.clear();
    failuresInARow = 0;
    retryAt = QDateTime();
}

Refusable<std::optional<SyncState>> SyncState::load(FileSystem& files, const QString& profilePath) {
    const QString path = pathFor(profilePath);
    if (!files.exists(path))
        return std::optional<SyncState>();
    const Refusable<QByteArray> read = files.readAll(path);
    if (read.refused())
        return Refusal{QStringLiteral("L'état de la synchronisation « %1 » ne peut pas être lu :\r\n%2")
                           .arg(path, read.reason()),
                       Refusal::Cause::File};
    const QJsonObject object = QJsonDocument::fromJson(*read).object();
    SyncState state;
    state.address = object.value(QStringLiteral("address")).toString();
    state.user = object.value(QStringLiteral("user")).toString();
    state.kept.clear();
    for (const QJsonValue& value : object.value(QStringLiteral("kept")).toArray()) {
        const QJsonObject each = value.toObject();
        if (const auto record = recordOf(each.value(QStringLiteral("record"))))
            state.kept.append({*record, dateOf(each.value(QStringLiteral("when")))});
    }
    state.last = resultOf(object.value(QStringLiteral("last")).toObject());
    // A damaged file, or one of another version or machine, keeps what the user set: the next sync starts
    // afresh and matches alerts and entries by their records, which doubles nothing.
    if (state.address.isEmpty())
        return Refusal{
            QStringLiteral("L'état de la synchronisation « %1 » est illisible : redonnez l'adresse "
                           "du calendrier.")
                .arg(path)};
    if (object.value(QStringLiteral("version")).toInt() != FormatVersion ||
        object.value(QStringLiteral("machine")).toString() != thisMachine())
        return std::optional<SyncState>(state);
    state.calendar = QUrl(object.value(QStringLiteral("calendar")).toString());
    state.syncToken = object.value(QStringLiteral("syncToken")).toString();
    state.ctag = object.value(QStringLiteral("ctag")).toString();
    state.failuresInARow = object.value(QStringLiteral("failuresInARow")).toInt();
    state.retryAt = dateOf(object.value(QStringLiteral("retryAt")));
    for (const QJsonValue& value : object.value(QStringLiteral("alerts")).toArray()) {
        const QJsonObject each = value.toObject();
        const auto record = recordOf(each.value(QStringLiteral("record")));
        if (!record)
            continue;
        SyncedAlert alert;
        alert.uid = each.value(QStringLiteral("uid")).toString();
        alert.href = QUrl(each.value(QStringLiteral("href")).toString());
        alert.etag = each.value(QStringLiteral("etag")).toString();
        alert.record = *record;
        if (each.contains(QStringLiteral("order")))
            alert.order = each.value(QStringLiteral("order")).toString().toLongLong();
        alert.stamp = each.value(QStringLiteral("stamp")).toString();
        alert.position = each.value(QStringLiteral("position")).toInt();
        alert.text = each.value(QStringLiteral("text")).toString().toUtf8();
        state.alerts.append(alert);
    }
    for (const QJsonValue& value : object.value(QStringLiteral("leftOut")).toArray()) {
        const QJsonObject each = value.toObject();
        state.leftOut.append({QUrl(each.value(QStringLiteral("href")).toString()),
                              each.value(QStringLiteral("etag")).toString(),
                              each.value(QStringLiteral("label")).toString(),
                              each.value(QStringLiteral("reason")).toString()});
    }
    return std::optional<SyncState>(state);
}

Done SyncState::save(FileSystem& files, const QString& profilePath) const {
    QJsonArray synced;
    for (const SyncedAlert& alert : alerts) {
        QJsonObject each{{QStringLiteral("uid"), alert.uid},
                         {QStringLiteral("href"), alert.href.toString()},
                         {QStringLiteral("etag"), alert.etag},
                         {QStringLiteral("record"), recordText(alert.record)},
                         {QStringLiteral("stamp"), alert.stamp},
                         {QStringLiteral("position"), alert.position},
                         {QStringLiteral("text"), QString::fromUtf8(alert.text)}};
        // As text: a JSON number loses the last digits of a large key.
        if (alert.order)
            each.insert(QStringLiteral("order"), QString::number(*alert.order));
        synced.append(each);
    }
    QJsonArray left;
    for (const LeftOutEntry& entry : leftOut)
        left.append(QJsonObject{{QStringLiteral("href"), entry.href.toString()},
                                {QStringLiteral("etag"), entry.etag},
                                {QStringLiteral("label"), entry.label},
                                {QStringLiteral("reason"), entry.reason}});
    QJsonArray aside;
    for (const KeptVersion& version : kept)
        aside.append(QJsonObject{{QStringLiteral("record"), recordText(version.record)},
                                 {QStringLiteral("when"), dateText(version.when)}});
    const QJsonObject object{{QStringLiteral("version"), FormatVersion},
                             {QStringLiteral("machine"), thisMachine()},
                             {QStringLiteral("address"), address},
                             {QStringLiteral("user"), user},
                             {QStringLiteral("calendar"), calendar.toString()},
                             {QStringLiteral("syncToken"), syncToken},
                             {QStringLiteral("ctag"), ctag},
                             {QStringLiteral("failuresInARow"), failuresInARow},
                             {QStringLiteral("retryAt"), dateText(retryAt)},
                             {QStringLiteral("alerts"), synced},
                             {QStringLiteral("leftOut"), left},
                             {QStringLiteral("kept"), aside},
                             {QStringLiteral("last"), resultObject(last)}};
    const QString path = pathFor(profilePath);
    if (const Done written =
            files.writeAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
        written.refused())
        return Refusal{QStringLiteral("L'état de la synchronisation « %1 » ne peut pas être écrit :\r\n%2")
                           .arg(path, written.reason()),
                       Refusal::Cause::File};
    return {};
}

Done SyncState::forget(FileSystem& files, const QString& profilePath) {
    const QString path = pathFor(profilePath);
    if (!files.exists(path))
        return {};
    if (const Done removed = files.remove(path); removed.refused())
        return Refusal{QStringLiteral("L'état de la synchronisation « %1 » ne peut pas être effacé :\r\n%2")
                           .arg(path, removed.reason()),
                       Refusal::Cause::File};
    return {};
}
