/*
 * Reads and writes a profile's sync state, kept beside the profile as its path plus ".sync", as
 * two lines of compact JSON: first everything but the entries, then the synced alerts and left-out
 * entries, so a reading WithoutEntries can stop after the first line. A file of the older format,
 * or one made by hand, is a single object that serves as both parts. A state from another format
 * version or machine keeps only the address, user, kept versions and last result, so the next sync
 * starts afresh. Record digests are 24 bytes, compared part by part, and SyncResult goes to and
 * from JSON through the same helpers as the file.
 */
#include "sync/syncstate.h"

#include "sync/davaddress.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

namespace {

// 3: records kept as digests, texts only for entries another program wrote, writes on their way; all but
// the entries on the first line.
constexpr int FormatVersion = 3;

// The machine the state was written on: a state from another machine tells nothing of this profile.
QString thisMachine() {
    // Some systems give no machine id; the host name then stands in, so a renamed host makes its
    // old states foreign.
    const QByteArray id = QSysInfo::machineUniqueId();
    return id.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(id);
}

// Written in UTC with milliseconds; an invalid moment becomes empty text, which dateOf turns back
// into an invalid QDateTime.
QString dateText(const QDateTime& moment) {
    return moment.isValid() ? moment.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// Empty or malformed text gives an invalid date, so an absent retryAt reads as no wait at all.
QDateTime dateOf(const QJsonValue& value) {
    QDateTime moment = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return moment.isValid() ? moment.toLocalTime() : QDateTime();
}

QString recordText(const AlertRecord& record) {
    return QString::fromLatin1(record.toBytes().toBase64());
}

// Strict decoding: a base64 error or a size other than AlertRecord::Size gives nothing, and load
// then skips that kept version instead of refusing the whole file.
std::optional<AlertRecord> recordOf(const QJsonValue& value) {
    const auto decoded =
        QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != AlertRecord::Size)
        return std::nullopt;
    return AlertRecord::fromBytes(decoded.decoded.constData(), decoded.decoded.size());
}

QString digestText(const RecordDigest& digest) {
    return QString::fromLatin1(digest.toBase64(QByteArray::OmitTrailingEquals));
}

// Accepts the text without trailing '=' as digestText writes it; an absent field reads as an empty
// digest, which alertObject leaves out again on writing.
RecordDigest digestFrom(const QJsonValue& value) {
    return QByteArray::fromBase64(value.toString().toLatin1(), QByteArray::OmitTrailingEquals);
}

// An order key as text: a JSON number loses the last digits of a large key.
QString keyText(qint64 key) {
    // For example 9007199254740993 stored as a JSON double would come back as 9007199254740992; as
    // decimal text it round-trips exactly.
    return QString::number(key);
}

// An absent name gives nothing, and so does a value that is not numeric text (a JSON number's
// toString is empty), rather than a key of 0.
std::optional<qint64> keyOf(const QJsonObject& object, const QString& name) {
    if (!object.contains(name))
        return std::nullopt;
    bool number = false;
    const qint64 key = object.value(name).toString().toLongLong(&number);
    return number ? std::optional<qint64>(key) : std::nullopt;
}

// The same shape serves the state's "last" and SyncResult::toJson; resultFrom reads both back.
QJsonObject resultObjectOf(const SyncResult& result) {
    return {{QStringLiteral("when"), dateText(result.when)},
            {QStringLiteral("sent"), result.sent},
            {QStringLiteral("received"), result.received},
            {QStringLiteral("deletedHere"), result.deletedHere},
            {QStringLiteral("deletedThere"), result.deletedThere},
            {QStringLiteral("conflicts"), result.conflicts},
            {QStringLiteral("staysHere"), result.staysHere},
            {QStringLiteral("leftOut"), QJsonArray::fromStringList(result.leftOut)},
            {QStringLiteral("notDone"), QJsonArray::fromStringList(result.notDone)},
            {QStringLiteral("error"), result.error},
            {QStringLiteral("awaitsConfirmation"), result.awaitsConfirmation},
            {QStringLiteral("calendar"), result.calendar.toString()}};
}

QStringList linesOf(const QJsonValue& value) {
    QStringList lines;
    for (const QJsonValue& line : value.toArray())
        lines.append(line.toString());
    return lines;
}

// Absent fields read as 0, false or empty, so the empty object of a state without "last" gives a
// default result.
SyncResult resultFrom(const QJsonObject& object) {
    SyncResult result;
    result.when = dateOf(object.value(QStringLiteral("when")));
    result.sent = object.value(QStringLiteral("sent")).toInt();
    result.received = object.value(QStringLiteral("received")).toInt();
    result.deletedHere = object.value(QStringLiteral("deletedHere")).toInt();
    result.deletedThere = object.value(QStringLiteral("deletedThere")).toInt();
    result.conflicts = object.value(QStringLiteral("conflicts")).toInt();
    result.staysHere = object.value(QStringLiteral("staysHere")).toInt();
    result.leftOut = linesOf(object.value(QStringLiteral("leftOut")));
    result.notDone = linesOf(object.value(QStringLiteral("notDone")));
    result.error = object.value(QStringLiteral("error")).toString();
    result.awaitsConfirmation = object.value(QStringLiteral("awaitsConfirmation")).toBool();
    result.calendar = QUrl(object.value(QStringLiteral("calendar")).toString());
    return result;
}

// Only fields with a value are written, keeping the entries line short; alertOf reads each absent
// one back as empty or nothing.
QJsonObject alertObject(const SyncedAlert& alert, const DavAddress::CollectionMembers& members) {
    QJsonObject each{{QStringLiteral("uid"), alert.uid}, {QStringLiteral("position"), alert.position}};
    // Most entries are where this program puts a new one: their address is not written out.
    if (!alert.href.isEmpty() && alert.href != members.addressOf(alert.uid))
        each.insert(QStringLiteral("href"), alert.href.toString());
    if (!alert.etag.isEmpty())
        each.insert(QStringLiteral("etag"), alert.etag);
    if (!alert.digest.isEmpty())
        each.insert(QStringLiteral("digest"), digestText(alert.digest));
    if (alert.order)
        each.insert(QStringLiteral("order"), keyText(*alert.order));
    if (!alert.stamp.isEmpty())
        each.insert(QStringLiteral("stamp"), alert.stamp);
    if (!alert.text.isEmpty())
        each.insert(QStringLiteral("text"), QString::fromUtf8(alert.text));
    // A write on its way: the digest it carries and, when known, its order key.
    if (alert.pending) {
        QJsonObject pending{{QStringLiteral("digest"), digestText(alert.pending->digest)}};
        if (alert.pending->order)
            pending.insert(QStringLiteral("order"), keyText(*alert.pending->order));
        each.insert(QStringLiteral("pending"), pending);
    }
    return each;
}

SyncedAlert alertOf(const QJsonObject& each, const DavAddress::CollectionMembers& members) {
    SyncedAlert alert;
    alert.uid = each.value(QStringLiteral("uid")).toString();
    // The same members.addressOf as on writing, so an href equal to the default address survives
    // the round trip without being stored.
    alert.href = each.contains(QStringLiteral("href")) ? QUrl(each.value(QStringLiteral("href")).toString())
                                                       : members.addressOf(alert.uid);
    alert.etag = each.value(QStringLiteral("etag")).toString();
    alert.digest = digestFrom(each.value(QStringLiteral("digest")));
    alert.order = keyOf(each, QStringLiteral("order"));
    alert.stamp = each.value(QStringLiteral("stamp")).toString();
    alert.position = each.value(QStringLiteral("position")).toInt();
    alert.text = each.value(QStringLiteral("text")).toString().toUtf8();
    // Only a present "pending" key sets it, so an old entry without one reads as no write on its
    // way.
    if (each.contains(QStringLiteral("pending"))) {
        const QJsonObject pending = each.value(QStringLiteral("pending")).toObject();
        alert.pending = PendingWrite{digestFrom(pending.value(QStringLiteral("digest"))),
                                     keyOf(pending, QStringLiteral("order"))};
    }
    return alert;
}

// The first 16 bytes of a digest: the truncated hash of the whole record.
constexpr int WholeRecordBytes = 16;

QByteArray sha256Part(QByteArrayView of, int size) {
    return QCryptographicHash::hash(of, QCryptographicHash::Sha256).left(size);
}

} // namespace

RecordDigest digestOf(const AlertRecord& record) {
    return digestOf(record.toBytes());
}

// The 24 bytes: 16 of SHA-256 over the whole record, 4 over its date and time fields, 4 over the
// rest; the bytes must be at least DateWidth + TimeWidth long for first and sliced.
RecordDigest digestOf(const QByteArray& bytes) {
    const int fields = AlertRecord::DateWidth + AlertRecord::TimeWidth;
    return wholeRecordDigest(bytes) + sha256Part(QByteArrayView(bytes).first(fields), 4) +
           sha256Part(QByteArrayView(bytes).sliced(fields), 4);
}

// Equal to the first part of digestOf, so wholeRecordPart(digestOf(b)) equals wholeRecordDigest(b)
// for the same bytes.
QByteArray wholeRecordDigest(const QByteArray& recordBytes) {
    return sha256Part(recordBytes, WholeRecordBytes);
}

QByteArray wholeRecordPart(const RecordDigest& digest) {
    return digest.left(WholeRecordBytes);
}

// Compares the 4 bytes of the date and time fields; an empty or short digest matches nothing, not
// even another empty one.
bool sameWhen(const RecordDigest& a, const RecordDigest& b) {
    return a.size() == 24 && b.size() == 24 && a.mid(16, 4) == b.mid(16, 4);
}

// Compares the 4 bytes of everything after the date and time fields, with the same size rule as
// sameWhen.
bool sameWhat(const RecordDigest& a, const RecordDigest& b) {
    return a.size() == 24 && b.size() == 24 && a.mid(20, 4) == b.mid(20, 4);
}

QString SyncResult::summary() const {
    // Deletions on both sides count together: deletedHere 2 and deletedThere 1 give "3
    // supprimée(s)"; left-out entries count by their lines.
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
    if (!notDone.isEmpty())
        line +=
            QStringLiteral(" ; %1 changement(s) n'ont pas pu être faits sur le serveur").arg(notDone.size());
    return line + QLatin1Char('.');
}

// The summary comes first, then the calendar when known, then each non-empty list under its
// heading with one line per entry.
QStringList SyncResult::report() const {
    QStringList lines{summary()};
    if (!calendar.isEmpty())
        lines << QStringLiteral("Agenda : %1").arg(calendar.toDisplayString());
    if (!leftOut.isEmpty()) {
        lines << QStringLiteral("Laissé(s) sur le serveur :");
        for (const QString& line : leftOut)
            lines << QStringLiteral("  - ") + line;
    }
    if (!notDone.isEmpty()) {
        lines << QStringLiteral("Pas fait sur le serveur (ce sera réessayé) :");
        for (const QString& line : notDone)
            lines << QStringLiteral("  - ") + line;
    }
    return lines;
}

QJsonObject SyncResult::toJson() const {
    return resultObjectOf(*this);
}

SyncResult SyncResult::fromJson(const QJsonObject& object) {
    return resultFrom(object);
}

// Entries with an order key come first, by key; those without go by stamp text; the uid breaks
// every remaining tie, so two distinct entries never compare equal either way.
bool SyncedAlert::sortsBefore(const SyncedAlert& other) const {
    if (order.has_value() != other.order.has_value())
        return order.has_value();
    if (order && *order != *other.order)
        return *order < *other.order;
    if (!order && stamp != other.stamp)
        return stamp < other.stamp;
    return uid < other.uid;
}

// Base64 text of the digest, ASCII only, so it survives the Latin-1 round trip through
// settledProfile.
QByteArray SyncState::profileDigest(QByteArrayView profileRecords) {
    // BLAKE2b rather than SHA-256: a full profile is 10 MB, read on every sync with nothing to do.
    return QCryptographicHash::hash(profileRecords, QCryptographicHash::Blake2b_256).toBase64();
}

QString SyncState::pathFor(const QString& profilePath) {
    return profilePath + QStringLiteral(".sync");
}

// Keeps the address, user, kept versions and last result; everything tied to one calendar goes,
// including the entries whose omitted hrefs depend on it.
void SyncState::restart() {
    calendar = QUrl();
    authScheme.clear();
    syncToken.clear();
    ctag.clear();
    settledProfile.clear();
    alerts.clear();
    leftOut.clear();
    failuresInARow = 0;
    retryAt = QDateTime();
    waitsForTheUser = false;
}

Refusal SyncState::notLinked() {
    return Refusal{QStringLiteral("Ce profil n'est relié à aucun agenda : donnez d'abord l'adresse de "
                                  "l'agenda (« Synchronisation… » dans les options, ou "
                                  "ilvane --calendrier-distant).")};
}

namespace {

// 3: the entries on a line of their own, after all the rest. 2: one object, read all the same.
constexpr int OldFormatVersion = 2;
// What is read of the file's start to find its first line; a longer line (many versions set aside) makes
// the whole file read.
constexpr qint64 FirstLineProbe = 64 * 1024;

// The file's text as a reading needs it: its first line, or the whole.
Refusable<QByteArray> stateText(FileSystem& files, const QString& path, SyncState::Reading reading) {
    // Only a reading WithoutEntries tries the file's start: a start holding a line break, or
    // shorter than the probe and so the whole file, is enough; otherwise the whole file is read,
    // as for a 100 KiB first line.
    if (reading == SyncState::Reading::WithoutEntries) {
        Refusable<QByteArray> start = files.readStart(path, FirstLineProbe);
        if (start.refused() || start->contains('\n') || start->size() < FirstLineProbe)
            return start;
    }
    return files.readAll(path);
}

// The state's two parts from its text: all but the entries, and the entries. A file of the older format,
// or one made by hand, is one object holding both.
struct StateObjects {
    QJsonObject rest;
    QJsonObject entries;
};
// When the first line is not a JSON object, the whole text is parsed as one object that serves as
// both parts; text that does not parse gives an empty object, whose empty address load refuses.
StateObjects objectsOf(QByteArray text, SyncState::Reading reading) {
    const qsizetype end = text.indexOf('\n');
    QJsonParseError error;
    const QJsonDocument first = QJsonDocument::fromJson(end < 0 ? text : text.left(end), &error);
    if (error.error != QJsonParseError::NoError || !first.isObject()) {
        const QJsonObject whole = QJsonDocument::fromJson(text).object();
        return {whole, whole};
    }
    StateObjects objects{first.object(), {}};
    if (reading == SyncState::Reading::WithoutEntries)
        return objects;
    // A single line with no break is one object holding both parts, as the older format may be.
    if (end < 0) {
        objects.entries = objects.rest;
        return objects;
    }
    // The text was moved in from load, so removing the first line edits it without a second copy.
    text.remove(0, end + 1); // in place: a large state is not copied
    objects.entries = QJsonDocument::fromJson(text).object();
    return objects;
}

// Entries without a uid or with an invalid href are dropped; members depend on state.calendar,
// which load sets before calling this.
void takeEntries(SyncState& state, const QJsonObject& object) {
    const DavAddress::CollectionMembers members(state.calendar);
    for (const QJsonValue& value : object.value(QStringLiteral("alerts")).toArray()) {
        SyncedAlert alert = alertOf(value.toObject(), members);
        if (!alert.uid.isEmpty() && alert.href.isValid())
            state.alerts.append(std::move(alert));
    }
    for (const QJsonValue& value : object.value(QStringLiteral("leftOut")).toArray()) {
        const QJsonObject each = value.toObject();
        state.leftOut.append({QUrl(each.value(QStringLiteral("href")).toString()),
                              each.value(QStringLiteral("etag")).toString(),
                              each.value(QStringLiteral("label")).toString(),
                              each.value(QStringLiteral("reason")).toString()});
    }
}

// Cause File tells callers that the profile's state could not be read, not that the server
// refused.
Refusal unreadableState(const QString& path, const Refusal& read) {
    return Refusal{QStringLiteral("L'état de la synchronisation « %1 » ne peut pas être lu :\r\n%2")
                       .arg(path, read.reason),
                   Refusal::Cause::File};
}

// Whether the state was written in a format read here, on this machine.
bool ownState(const QJsonObject& object) {
    // Version 3 or 2 and this machine's id; anything else is read as foreign.
    const int version = object.value(QStringLiteral("version")).toInt();
    return (version == FormatVersion || version == OldFormatVersion) &&
           object.value(QStringLiteral("machine")).toString() == thisMachine();
}

} // namespace

// No file is no state, not a refusal; a failed read is a File refusal; a text without an address
// is refused and asks for it again.
Refusable<std::optional<SyncState>> SyncState::load(FileSystem& files, const QString& profilePath,
                                                    Reading reading) {
    const QString path = pathFor(profilePath);
    if (!files.exists(path))
        return std::optional<SyncState>();
    Refusable<QByteArray> read = stateText(files, path, reading);
    if (read.refused())
        return unreadableState(path, read.refusal());
    // The bytes move into objectsOf, which cuts them in place.
    const StateObjects objects = objectsOf(std::move(read).value(), reading);
    const QJsonObject& object = objects.rest;
    SyncState state;
    state.address = object.value(QStringLiteral("address")).toString();
    state.user = object.value(QStringLiteral("user")).toString();
    for (const QJsonValue& value : object.value(QStringLiteral("kept")).toArray()) {
        const QJsonObject each = value.toObject();
        if (const auto record = recordOf(each.value(QStringLiteral("record"))))
            state.kept.append({*record, dateOf(each.value(QStringLiteral("when")))});
    }
    // The last result is taken even from a foreign state, so the user still sees how the last sync
    // ended.
    state.last = resultFrom(object.value(QStringLiteral("last")).toObject());
    // A damaged file, or one of another version or machine, keeps what the user set: the next sync starts
    // afresh and matches alerts and entries by their records, which doubles nothing.
    if (state.address.isEmpty())
        return Refusal{
            QStringLiteral("L'état de la synchronisation « %1 » est illisible : redonnez l'adresse "
                           "du calendrier.")
                .arg(path)};
    // A foreign state comes back with its calendar, token, tag and entries empty: the next sync
    // starts afresh.
    if (!ownState(object))
        return std::optional<SyncState>(state);
    state.calendar = QUrl(object.value(QStringLiteral("calendar")).toString());
    state.authScheme = object.value(QStringLiteral("authScheme")).toString();
    state.syncToken = object.value(QStringLiteral("syncToken")).toString();
    state.ctag = object.value(QStringLiteral("ctag")).toString();
    state.failuresInARow = object.value(QStringLiteral("failuresInARow")).toInt();
    state.retryAt = dateOf(object.value(QStringLiteral("retryAt")));
    state.waitsForTheUser = object.value(QStringLiteral("waitsForTheUser")).toBool();
    state.settledProfile = object.value(QStringLiteral("settledProfile")).toString().toLatin1();
    // A reading WithoutEntries never has the second line, so it must not replace the entries.
    if (reading == Reading::Whole)
        takeEntries(state, objects.entries);
    return std::optional<SyncState>(state);
}

// Replaces only the entries; a file gone since leaves both lists empty.
Done SyncState::readEntries(FileSystem& files, const QString& profilePath) {
    // The whole reading, of which only the entries are taken: the rest is as this state already holds it.
    Refusable<std::optional<SyncState>> whole = load(files, profilePath, Reading::Whole);
    if (whole.refused())
        return whole.refusal();
    // A state without a file, or refused nothing, empties both lists rather than keeping stale
    // ones.
    alerts = *whole ? std::move((*whole)->alerts) : QList<SyncedAlert>();
    leftOut = *whole ? std::move((*whole)->leftOut) : QList<LeftOutEntry>();
    return {};
}

QByteArray SyncState::toJson() const {
    QJsonArray synced;
    const DavAddress::CollectionMembers members(calendar);
    for (const SyncedAlert& alert : alerts)
        synced.append(alertObject(alert, members));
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
    // The version and this machine go with every write, so ownState accepts the file on the next
    // load here.
    const QJsonObject rest{{QStringLiteral("version"), FormatVersion},
                           {QStringLiteral("machine"), thisMachine()},
                           {QStringLiteral("address"), address},
                           {QStringLiteral("user"), user},
                           {QStringLiteral("calendar"), calendar.toString()},
                           {QStringLiteral("authScheme"), authScheme},
                           {QStringLiteral("syncToken"), syncToken},
                           {QStringLiteral("ctag"), ctag},
                           {QStringLiteral("failuresInARow"), failuresInARow},
                           {QStringLiteral("retryAt"), dateText(retryAt)},
                           {QStringLiteral("waitsForTheUser"), waitsForTheUser},
                           {QStringLiteral("settledProfile"), QString::fromLatin1(settledProfile)},
                           {QStringLiteral("kept"), aside},
                           {QStringLiteral("last"), resultObjectOf(last)}};
    const QJsonObject entries{{QStringLiteral("alerts"), synced}, {QStringLiteral("leftOut"), left}};
    // Compact JSON holds no line break (one in a text is written \n): the first line ends the first part.
    return QJsonDocument(rest).toJson(QJsonDocument::Compact) + '\n' +
           QJsonDocument(entries).toJson(QJsonDocument::Compact) + '\n';
}

// The refusal names the state's path and keeps the file system's reason under Cause File.
Done SyncState::save(FileSystem& files, const QString& profilePath) const {
    const QString path = pathFor(profilePath);
    if (const Done written = files.writeAtomically(path, toJson()); written.refused())
        return Refusal{QStringLiteral("L'état de la synchronisation « %1 » ne peut pas être écrit :\r\n%2")
                           .arg(path, written.reason()),
                       Refusal::Cause::File};
    return {};
}

// A missing file counts as done, so stopping a profile twice succeeds.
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
