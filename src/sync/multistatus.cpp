/*
 * Reads a WebDAV multistatus body into DavResource records with a streaming XML reader that keeps
 * a stack of the open elements and recognises each property by its depth and its parents. When the
 * body as a whole cannot be read but its root is DAV:multistatus, the text is cut into response
 * chunks with regular expressions, and each chunk is parsed again inside a copy of the root's
 * start and end tags, so a bad entry spoils only itself. Two lookups sit beside the parser: one
 * finds the response about an address, the other finds a named precondition inside a DAV:error.
 */
#include "sync/multistatus.h"

#include "sync/davaddress.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QString kDav = QStringLiteral("DAV:");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");
const QString kCalendarServer = QStringLiteral("http://calendarserver.org/ns/");

// A multistatus needs six levels (multistatus, response, propstat, prop, property, href); properties
// the client does not ask for may nest a little deeper. Anything beyond is refused, not followed.
constexpr int kMaxDepth = 24;

// An element's identity is its namespace URI and local name, so the prefix a server picks ("D:",
// "d:" or none) never matters.
struct Name {
    QString ns;
    QString local;
    bool is(const QString& uri, const char* name) const { return ns == uri && local == QLatin1String(name); }
};

// "HTTP/1.1 404 Not Found" → 404; 0 when the line says no status.
int statusCode(const QString& line) {
    const QStringList parts = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 2 || !parts[0].startsWith(QLatin1String("HTTP/")))
        return 0;
    bool ok = false;
    const int code = parts[1].toInt(&ok);
    return ok && code >= 100 && code <= 599 ? code : 0;
}

// Each instance reads one body, once. Only a leaf element's text is kept: text_ is emptied at
// every start tag, and collecting stops at every end tag, so text after a child closes is dropped.
class Reader {
public:
    Reader(const QByteArray& body, const QUrl& requestUrl) : xml_(body), base_(requestUrl) {}

    // A body that stops before its root closes comes out of QXmlStreamReader as an error, so an
    // answer that is cut short is refused and never read as empty.
    MultistatusParse run() {
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::DTD:
                return failure(QStringLiteral("le serveur a envoyé une déclaration de type de document"));
            case QXmlStreamReader::StartElement:
                if (!start())
                    return failure(error_);
                break;
            case QXmlStreamReader::EndElement:
                if (!end())
                    return failure(error_);
                break;
            case QXmlStreamReader::Characters:
                if (collecting_)
                    text_ += xml_.text();
                break;
            default:
                break;
            }
        }
        if (xml_.hasError())
            return failure(xml_.errorString());
        if (!sawRoot_)
            return failure(QStringLiteral("la réponse ne contient pas de multistatus"));
        return {std::move(result_), {}, std::nullopt};
    }

private:
    MultistatusParse failure(const QString& why) {
        return {std::nullopt, QStringLiteral("réponse du serveur illisible (%1)").arg(why), std::nullopt};
    }

    // The depth check comes before the root check, so a document nested too deeply is refused
    // before its names are looked at.
    bool start() {
        const Name name{xml_.namespaceUri().toString(), xml_.name().toString()};
        if (stack_.size() >= kMaxDepth) {
            error_ = QStringLiteral("imbrication trop profonde");
            return false;
        }
        if (stack_.isEmpty()) {
            if (!name.is(kDav, "multistatus")) {
                error_ = QStringLiteral("l'élément racine n'est pas un multistatus");
                return false;
            }
            sawRoot_ = true;
        }
        // Depths run: multistatus 1, response 2, propstat 3, prop 4, a property 5, an element
        // inside a property 6.
        const int depth = stack_.size() + 1; // the checks below see the stack of its parents
        if (depth == 2 && name.is(kDav, "response")) {
            // Each response starts from a blank resource and no hrefs. Each propstat below also
            // starts from blank props_, so properties reach resource_ only through merge.
            resource_ = {};
            hrefs_.clear();
        } else if (depth == 3 && name.is(kDav, "propstat")) {
            props_ = {};
            propstatStatus_ = 0;
        } else if (depth == 5 && inProp() && name.is(kDav, "resourcetype")) {
            props_.hasResourceType = true;
        } else if (depth == 6 && inProperty(kDav, "resourcetype")) {
            if (name.is(kDav, "collection"))
                props_.isCollection = true;
            else if (name.is(kCalDav, "calendar"))
                props_.isCalendar = true;
        } else if (depth == 5 && inProp() && name.is(kCalDav, "supported-calendar-component-set")) {
            // This is set to an empty list so that a set with no comp children still counts as
            // present. The comp names below are upper-cased, so "vevent" becomes "VEVENT".
            props_.supportedComponents = QStringList();
        } else if (depth == 6 && inProperty(kCalDav, "supported-calendar-component-set") &&
                   name.is(kCalDav, "comp")) {
            props_.supportedComponents->append(
                xml_.attributes().value(QLatin1String("name")).toString().toUpper());
        }
        stack_.append(name);
        text_.clear();
        collecting_ = true;
        return true;
    }

    bool end() {
        const Name name = stack_.takeLast();
        // The element has already been popped, so stack_.size() + 1 is the depth it had in
        // start().
        const int depth = stack_.size() + 1;
        const QString text = text_;
        text_.clear();
        collecting_ = false;
        // A sync-token directly under multistatus is the report's own token, which is different
        // from the collection property read in property().
        if (depth == 2 && name.is(kDav, "sync-token")) {
            result_.syncToken = text.trimmed();
        } else if (depth == 2 && name.is(kDav, "response")) {
            return endResponse();
        } else if (depth == 3 && name.is(kDav, "href") && inside(kDav, "response")) {
            const QUrl href = resolve(text);
            if (!href.isValid()) {
                error_ = QStringLiteral("adresse illisible « %1 »").arg(text.left(200));
                return false;
            }
            hrefs_.append(href);
        } else if (depth == 3 && name.is(kDav, "status") && inside(kDav, "response")) {
            resource_.status = statusCode(text);
            if (resource_.status == 0) {
                error_ = QStringLiteral("statut illisible « %1 »").arg(text.left(200));
                return false;
            }
        } else if (depth == 4 && name.is(kDav, "status") && inside(kDav, "propstat")) {
            // An unreadable propstat status stays 0, which fails the 2xx test below and drops that
            // propstat's properties.
            propstatStatus_ = statusCode(text);
        } else if (depth == 3 && name.is(kDav, "propstat")) {
            // For example, a propstat with status 404 that lists the properties the server lacks
            // leaves them unset.
            if (propstatStatus_ >= 200 && propstatStatus_ < 300)
                merge(props_);
        } else if (depth == 5 && inProp()) {
            property(name, text);
        } else if (depth == 6 && name.is(kDav, "href")) {
            if (inProperty(kDav, "current-user-principal"))
                props_.currentUserPrincipal = resolve(text);
            else if (inProperty(kCalDav, "calendar-home-set"))
                props_.calendarHomeSet.append(resolve(text));
        }
        return true;
    }

    // Any property not named here is ignored. Calendar data keeps its inner whitespace, while tags
    // and types are trimmed.
    void property(const Name& name, const QString& text) {
        if (name.is(kDav, "getetag")) {
            // Kept for every entry of a calendar: without the room the text grew in.
            QString etag = text.trimmed();
            etag.squeeze();
            props_.etag = std::move(etag);
        } else if (name.is(kCalDav, "calendar-data"))
            props_.calendarData = text.toUtf8();
        else if (name.is(kDav, "displayname"))
            props_.displayName = text;
        else if (name.is(kDav, "getcontenttype"))
            props_.contentType = text.trimmed();
        else if (name.is(kDav, "sync-token"))
            props_.syncToken = text.trimmed();
        else if (name.is(kCalendarServer, "getctag"))
            props_.ctag = text.trimmed();
    }

    // The resource is copied once per href. For example, two hrefs with status 404 give two
    // entries that differ only in href.
    bool endResponse() {
        if (hrefs_.isEmpty()) {
            error_ = QStringLiteral("une réponse ne nomme aucune adresse");
            return false;
        }
        // RFC 4918 lets one response name several hrefs that share its status.
        for (const QUrl& href : std::as_const(hrefs_)) {
            DavResource resource = resource_;
            resource.href = href;
            result_.responses.append(resource);
        }
        return true;
    }

    // A later 2xx propstat overrides an earlier one only for the fields it carries. The three
    // resourcetype fields move together, so a propstat without resourcetype leaves them alone.
    void merge(const DavResource& from) {
        DavResource& to = resource_;
        if (from.etag)
            to.etag = from.etag;
        if (from.calendarData)
            to.calendarData = from.calendarData;
        if (from.displayName)
            to.displayName = from.displayName;
        if (from.contentType)
            to.contentType = from.contentType;
        if (from.syncToken)
            to.syncToken = from.syncToken;
        if (from.ctag)
            to.ctag = from.ctag;
        if (from.hasResourceType) {
            to.hasResourceType = true;
            to.isCollection = from.isCollection;
            to.isCalendar = from.isCalendar;
        }
        if (from.supportedComponents)
            to.supportedComponents = from.supportedComponents;
        if (from.currentUserPrincipal)
            to.currentUserPrincipal = from.currentUserPrincipal;
        if (!from.calendarHomeSet.isEmpty())
            to.calendarHomeSet = from.calendarHomeSet;
    }

    QUrl resolve(const QString& text) const {
        const QUrl relative(text.trimmed(), QUrl::TolerantMode);
        if (!relative.isValid() || text.trimmed().isEmpty())
            return {};
        return DavAddress::canonical(base_.resolved(relative));
    }

    // Checks the innermost open element only, meaning the direct parent of the element being
    // closed.
    bool inside(const QString& ns, const char* name) const {
        return stack_.size() >= 1 && stack_.last().is(ns, name);
    }
    // At the level of a property: multistatus, response, propstat, prop.
    bool inProp() const {
        return stack_.size() == 4 && stack_[1].is(kDav, "response") && stack_[2].is(kDav, "propstat") &&
               stack_[3].is(kDav, "prop");
    }
    bool inProperty(const QString& ns, const char* name) const {
        return stack_.size() == 5 && stack_[1].is(kDav, "response") && stack_[2].is(kDav, "propstat") &&
               stack_[3].is(kDav, "prop") && stack_[4].is(ns, name);
    }

    QXmlStreamReader xml_;
    QUrl base_;
    QList<Name> stack_;
    QString text_;
    bool collecting_ = false;
    bool sawRoot_ = false;
    QString error_;

    Multistatus result_;
    DavResource resource_;
    QList<QUrl> hrefs_;
    DavResource props_;
    int propstatStatus_ = 0;
};

// Why one response could not be read, in words: most often a character that XML forbids, which some
// servers serve as another client wrote it.
QString unreadableReason(const QByteArray& response) {
    // Reports the first byte that is a control character other than tab, LF or CR, or is 0x7f. For
    // example, 0x01 is shown as "\x01" and 0x1b as "\e". Bytes above 0x7f pass, so UTF-8 text is
    // not flagged.
    for (const char c : response) {
        const uchar byte = uchar(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7f)
            return QStringLiteral("elle contient un caractère de contrôle (%1), que le XML interdit : le "
                                  "serveur ne peut pas la transmettre")
                .arg(byte == 0x1b ? QStringLiteral("\\e")
                                  : QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0')));
    }
    return QStringLiteral("la réponse du serveur pour cette entrée n'est pas du XML valable");
}

// The responses of a multistatus that is not well-formed as a whole, one by one: each is read inside the
// answer's own root element (its namespace declarations with it), and one that cannot be read is named by
// its href. Nothing when the answer is not a DAV:multistatus at all, or declares a document type.
std::optional<Multistatus> readResponseByResponse(const QByteArray& body, const QUrl& requestUrl) {
    if (body.contains("<!DOCTYPE") || body.contains("<!doctype"))
        return std::nullopt;
    // Matches the first start tag whose local name is multistatus, with any prefix. A self-closing
    // root has no responses to split, so nothing is returned. captured(1) is the qualified name,
    // e.g. "D:multistatus", which gives the end tag "</D:multistatus>".
    static const QRegularExpression rootTag(QStringLiteral("<(([A-Za-z_][\\w.-]*:)?multistatus)\\b[^>]*>"));
    const QString text = QString::fromUtf8(body);
    const QRegularExpressionMatch root = rootTag.match(text);
    if (!root.hasMatch() || root.captured(0).endsWith(QLatin1String("/>")))
        return std::nullopt;
    const QString rootName = root.captured(1);
    const QString rootStart = root.captured(0);
    const QString rootEnd = QStringLiteral("</") + rootName + QLatin1Char('>');
    {
        // The root must be DAV:'s multistatus, as the whole reading requires.
        const MultistatusParse empty = Reader((rootStart + rootEnd).toUtf8(), requestUrl).run();
        if (!empty.result)
            return std::nullopt;
    }

    static const QRegularExpression responseStart(
        QStringLiteral("<(([A-Za-z_][\\w.-]*:)?response)\\b[^>]*>"));
    static const QRegularExpression hrefIn(QStringLiteral("<([A-Za-z_][\\w.-]*:)?href\\s*>([^<]*)</"));
    static const QRegularExpression tokenIn(QStringLiteral("<([A-Za-z_][\\w.-]*:)?sync-token\\s*>([^<]*)</"));
    Multistatus result;
    qsizetype at = root.capturedEnd(0);
    for (;;) {
        const QRegularExpressionMatch start = responseStart.match(text, at);
        if (!start.hasMatch())
            break;
        // The closing tag is found by its qualified name as text, e.g. "</D:response". The chunk
        // runs to the '>' that ends it, or to the end of the text when the response never closes.
        const QString end = QStringLiteral("</") + start.captured(1);
        qsizetype closing = text.indexOf(end, start.capturedEnd(0));
        qsizetype after = closing < 0 ? -1 : text.indexOf(QLatin1Char('>'), closing);
        const QString chunk = after < 0
                                  ? text.mid(start.capturedStart(0))
                                  : text.mid(start.capturedStart(0), after + 1 - start.capturedStart(0));
        auto name = [&] {
            const QRegularExpressionMatch href = hrefIn.match(chunk);
            if (!href.hasMatch())
                return QUrl();
            const QString address = href.captured(2).trimmed();
            const QUrl relative(address, QUrl::TolerantMode);
            return relative.isValid() && !address.isEmpty()
                       ? DavAddress::canonical(requestUrl.resolved(relative))
                       : QUrl();
        };
        const QByteArray raw = chunk.toUtf8();
        // Without a closing tag nothing after this point can be delimited, so the reading stops
        // here and the answer is marked cut short.
        if (after < 0) {
            result.cutShort = true;
            result.unreadable.append(
                {name(), QStringLiteral("la réponse du serveur s'arrête en chemin"), raw.left(64 * 1024)});
            return result;
        }
        // Wrapping the chunk in the root's tags brings along the namespace declarations made on
        // the root. The chunk then goes through all of Reader's checks: depth, hrefs and statuses.
        const MultistatusParse one = Reader((rootStart + chunk + rootEnd).toUtf8(), requestUrl).run();
        if (one.result)
            result.responses.append(one.result->responses);
        else
            result.unreadable.append({name(), unreadableReason(raw), raw.left(64 * 1024)});
        at = after + 1;
    }
    // Only the text after the last response is searched for the report's sync-token, so a token
    // inside a response is never taken. If that text lacks the root's end tag, the answer counts
    // as cut short.
    const QString tail = text.mid(at);
    if (!tail.contains(rootEnd)) {
        result.cutShort = true;
        return result;
    }
    if (const QRegularExpressionMatch token = tokenIn.match(tail); token.hasMatch())
        result.syncToken = token.captured(2).trimmed();
    return result;
}

} // namespace

// The fallback runs only when the whole reading failed, so result and partial are never both set.
MultistatusParse MultistatusParser::parse(const QByteArray& body, const QUrl& requestUrl) {
    MultistatusParse parsed = Reader(body, requestUrl).run();
    if (!parsed.result)
        parsed.partial = readResponseByResponse(body, requestUrl);
    return parsed;
}

// Both sides are compared as collections, so "/cal" and "/cal/" match. When no href matches, a
// single-response answer is taken as the answer about this address.
const DavResource* responseAbout(const Multistatus& answer, const QUrl& address) {
    const QUrl wanted = DavAddress::canonicalCollection(address);
    for (const DavResource& resource : answer.responses)
        if (DavAddress::canonicalCollection(resource.href) == wanted)
            return &resource;
    return answer.responses.size() == 1 ? &answer.responses.first() : nullptr;
}

// A match counts only when the named element's direct parent is a DAV:error, at any depth. This
// covers both an error at the root and one inside a response. A document type declaration or
// nesting deeper than kMaxDepth gives false.
bool davErrorNames(const QByteArray& body, const QString& namespaceUri, const QString& name) {
    QXmlStreamReader xml(body);
    // For each open element, whether it is a DAV:error.
    QList<bool> inError;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return false;
        case QXmlStreamReader::StartElement:
            if (inError.size() >= kMaxDepth)
                return false;
            if (!inError.isEmpty() && inError.last() && xml.namespaceUri() == namespaceUri &&
                xml.name() == name)
                return true;
            // This stack holds one entry per open element, so removeLast at each end tag restores
            // the parent's flag.
            inError.append(xml.namespaceUri() == kDav && xml.name() == QLatin1String("error"));
            break;
        case QXmlStreamReader::EndElement:
            if (!inError.isEmpty())
                inError.removeLast();
            break;
        default:
            break;
        }
    }
    return false;
}
