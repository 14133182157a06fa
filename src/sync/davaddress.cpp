/*
 * Decides which CalDAV addresses may be used and writes them in one comparable form, and makes the
 * names the client creates on a server. refusalOf and checkTyped judge an address, with
 * isLoopbackHost letting plain http reach only this machine. canonical brings scheme, host, port
 * and path to one spelling; canonicalCollection, isDirectMember and CollectionMembers all compare
 * or build addresses in that form. CollectionMembers::addressOf and segmentFor turn a UID or a
 * calendar name into a single path segment that a server will not split or hide.
 */
#include "sync/davaddress.h"

#include "platform/terminaltext.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

namespace DavAddress {

namespace {

// Characters a path segment keeps as they are (RFC 3986 pchar less the percent sign).
const QByteArray kSegmentKeeps = "!$&'()*+,;=:@";

// Decoding then re-encoding gives one spelling for each segment: "%7e", "%7E" and "~" all become
// "~", and "%2e" becomes a plain ".", which canonical then treats as a dot segment.
QByteArray canonicalSegment(const QByteArray& encodedSegment) {
    return QByteArray::fromPercentEncoding(encodedSegment).toPercentEncoding(kSegmentKeeps);
}

} // namespace

bool isLoopbackHost(const QString& host) {
    // QUrl writes every form of an address one way ("127.1", "0x7f.1" and "2130706433" as "127.0.0.1";
    // "[0:0:0:0:0:0:0:1]" as "::1"; an IPv4-mapped address with its dotted end), so that the host is read
    // as a URL gives it.
    QUrl probe;
    probe.setHost(host);
    QString name = probe.host().toLower();
    // A trailing dot ("localhost.") names the same host.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name == QLatin1String("localhost") || name == QLatin1String("::1"))
        return true;
    if (name.startsWith(QLatin1String("::ffff:")))
        name = name.mid(7);
    const QStringList parts = name.split(QLatin1Char('.'));
    // Only four decimal parts, each 0 to 255, with 127 first, count as loopback; "127.0.0.example"
    // fails on its last part.
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool number = false;
        const int value = part.toInt(&number);
        if (!number || value < 0 || value > 255)
            return false;
    }
    return parts.first() == QLatin1String("127");
}

QString refusalOf(const QUrl& url) {
    // An address without a host is refused before the scheme is looked at.
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("l'adresse « %1 » n'est pas une adresse de serveur valable")
            .arg(url.toDisplayString());
    // A user name or password inside the address is refused whatever the scheme.
    if (!url.userInfo().isEmpty())
        return QStringLiteral("l'adresse ne doit contenir ni identifiant ni mot de passe");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http")) {
        if (isLoopbackHost(url.host()))
            return {};
        return QStringLiteral("la connexion non chiffrée (http) n'est permise que vers cet ordinateur ; "
                              "utilisez une adresse https pour %1")
            .arg(url.host());
    }
    // Any other scheme, such as ftp or file, is refused.
    return QStringLiteral("l'adresse « %1 » n'est pas une adresse http ou https").arg(url.toDisplayString());
}

Done checkTyped(const QString& address) {
    // StrictMode makes QUrl reject malformed percent escapes and forbidden characters instead of
    // repairing them.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (address.trimmed().isEmpty())
        return Refusal{QStringLiteral("Donnez l'adresse de l'agenda, ou celle du serveur (https://…).")};
    if (!url.isValid() || url.host().isEmpty())
        return Refusal{QStringLiteral("« %1 » n'est pas une adresse d'agenda (https://…).")
                           .arg(TerminalText::shown(address.trimmed()))};
    if (QString refusal = refusalOf(url); !refusal.isEmpty()) {
        // refusalOf writes its reasons to fit inside a sentence; here the first letter is raised
        // and a period added so the reason stands alone. The string is not empty here, so index 0
        // exists.
        refusal[0] = refusal[0].toUpper();
        return Refusal{refusal + QLatin1Char('.')};
    }
    return {};
}

QUrl asCollection(const QUrl& url) {
    QUrl result = url;
    // The path is taken fully encoded so that setting it back in StrictMode does not decode
    // anything; an empty path becomes "/".
    QString path = result.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        result.setPath(path + QLatin1Char('/'), QUrl::StrictMode);
    return result;
}

QString originOf(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https")  ? 443
                            : scheme == QLatin1String("http") ? 80
                                                              : -1;
    return QStringLiteral("%1://%2:%3")
        .arg(scheme, url.host().toLower(), QString::number(url.port(defaultPort)));
}

QUrl canonical(const QUrl& url) {
    // Starting from an empty QUrl drops the query, the fragment and any user info.
    QUrl result;
    result.setScheme(url.scheme().toLower());
    result.setHost(url.host().toLower());
    result.setPort(url.port());
    if ((result.scheme() == QLatin1String("https") && result.port() == 443) ||
        (result.scheme() == QLatin1String("http") && result.port() == 80))
        result.setPort(-1);
    // Dot segments removed as RFC 3986 (5.2.4) says; an encoded dot ("%2E") is a dot too.
    const QByteArrayList segments = url.path(QUrl::FullyEncoded).toLatin1().split('/');
    QByteArrayList kept;
    // ".." removes the last kept segment but never the first, the empty one before the leading
    // "/", so the path cannot climb above the root. A dot segment at the end appends an empty
    // segment, so the path still ends in "/". Example: "/a/b/.." splits into "", "a", "b", "..";
    // ".." removes "b" and, being last, adds "", giving "/a/".
    for (int i = 0; i < segments.size(); ++i) {
        const QByteArray segment = canonicalSegment(segments[i]);
        const bool last = i == segments.size() - 1;
        if (segment == ".." || segment == ".") {
            if (segment == ".." && kept.size() > 1)
                kept.removeLast();
            if (last)
                kept.append(QByteArray());
            continue;
        }
        kept.append(segment);
    }
    QByteArray joined = kept.join('/');
    // A relative or empty path gets its leading "/".
    if (!joined.startsWith('/'))
        joined.prepend('/');
    result.setPath(QString::fromLatin1(joined), QUrl::StrictMode);
    return result;
}

QUrl canonicalCollection(const QUrl& url) {
    return canonical(asCollection(url));
}

bool isDirectMember(const QUrl& collection, const QUrl& member) {
    const QUrl parent = canonicalCollection(collection);
    const QUrl child = canonical(member);
    // Both sides are canonical, so a different encoding or a default port written out does not
    // change the answer.
    if (parent.scheme() != child.scheme() || parent.host() != child.host() || parent.port() != child.port())
        return false;
    const QString parentPath = parent.path(QUrl::FullyEncoded);
    QString childPath = child.path(QUrl::FullyEncoded);
    // The parent's path ends in "/", so "/cal/" does not match "/calendar/x.ics".
    if (!childPath.startsWith(parentPath))
        return false;
    childPath = childPath.mid(parentPath.size());
    // One trailing "/" is allowed, so a sub-collection directly below counts. Example: under
    // "/cal/", "/cal/a.ics" leaves "a.ics" (true), and "/cal/a/b.ics" leaves "a/b.ics" (false).
    if (childPath.endsWith(QLatin1Char('/')))
        childPath.chop(1);
    return !childPath.isEmpty() && !childPath.contains(QLatin1Char('/')) && childPath != QLatin1String(".") &&
           childPath != QLatin1String("..");
}

QUrl memberFor(const QUrl& collection, const QString& uid) {
    return CollectionMembers(collection).addressOf(uid);
}

CollectionMembers::CollectionMembers(const QUrl& collection)
    : collection_(canonicalCollection(collection)), path_(collection_.path(QUrl::FullyEncoded)) {}

QUrl CollectionMembers::addressOf(const QString& uid) const {
    QByteArray name = uid.toUtf8().toPercentEncoding();
    // Many servers decode "%2F" (and "%5C" on some) into a separator, or refuse it; others decode a
    // "%25" twice.
    static const QRegularExpression risky(QStringLiteral("[/\\\\%\\x00-\\x1f\\x7f]"));
    // The risky test looks at the UID itself, while the 120 limit is on the encoded name. A
    // replaced name is "ilvane-" and the first 40 hex digits of the UID's SHA-256, 47 characters,
    // the same for the same UID.
    if (name.isEmpty() || name.startsWith('.') || name.size() > 120 || uid.contains(risky))
        name =
            "ilvane-" + QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex().left(40);
    // The collection is canonical, and so is the one segment added (never "." nor ".."): so is the whole.
    QUrl result = collection_;
    // The ".ics" name goes through canonicalSegment, so the address matches what canonical would
    // make of it.
    result.setPath(path_ + QString::fromLatin1(canonicalSegment(name + ".ics")), QUrl::StrictMode);
    return result;
}

QString segmentFor(const QString& name) {
    // NFKD splits an accented letter into its base letter and combining marks, which the loop then
    // drops, so "é" becomes "e".
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    QString segment;
    for (const QChar c : decomposed) {
        if (c.isMark())
            continue;
        // Only ASCII letters, digits and "_" are kept; a run of other characters becomes one "-",
        // and never a leading one. Example: "Réunions & suivi" becomes "Reunions-suivi".
        const bool plain = c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
        if (plain)
            segment += c;
        else if (!segment.isEmpty() && !segment.endsWith(QLatin1Char('-')))
            segment += QLatin1Char('-');
        // The length is checked after each addition, so the segment stops at 60 characters; a "-"
        // left at the end is trimmed below.
        if (segment.size() >= 60)
            break;
    }
    while (segment.endsWith(QLatin1Char('-')))
        segment.chop(1);
    return segment.isEmpty() ? QStringLiteral("ilvane") : segment;
}

} // namespace DavAddress
