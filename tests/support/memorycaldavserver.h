/*
 * Simulates one CalDAV collection in memory for tests. send() records each request, applies the
 * cut, lets `meanwhile` act, and hands the request to answer(), which dispatches by method to
 * handlers that read and change entries_. Every write, and every removal that finds its entry,
 * appends a Change to log_ under a new revision. That revision is both the sync token and the
 * getctag, and sync-collection rebuilds its answers from log_. Faults are drawn from random_,
 * seeded in the constructor, so the same seed and the same requests give the same faults; answers
 * reach the caller later, through the application's event loop.
 */
#pragma once

#include "sync/davaddress.h"
#include "sync/davtransport.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <optional>

// A CalDAV server held in memory, answering as a DavTransport: one calendar collection with
// sync-collection (tokens, pages), getctag, PROPFIND listings, calendar-multiget and conditional PUT and
// DELETE, as RFC 4791 and 6578 say. Another client changes it through add(), change() and remove().
//
// Faults can be asked for, seeded and repeatable: conditional writes refused with 412 though nothing
// changed, 503 answers, entries left out of a multiget, small pages of changes, and a cut: after a given
// number of requests, nothing is answered any more (the last request taken or not), as when the sync's
// process is killed.
class MemoryCalDavServer final : public DavTransport {
public:
    // Read afresh on every request, so a test may change them between requests; a share of 0
    // consumes no random draw.
    struct Faults {
        double spurious412 = 0; // share of writes answered 412 without being taken
        double unavailable = 0; // share of requests answered 503 without being taken
        double leftOut = 0;     // share of the entries a multiget leaves out of its answer
        int pageSize = 0;       // changes per page of sync-collection (507 and a new token); 0: all at once
        bool endlessPages = false; // every page says more is to come, with the same token
    };

    // The collection is kept canonical, as is every href compared with it; the seed fixes the
    // sequence of fault draws.
    explicit MemoryCalDavServer(const QUrl& collection = QUrl(QStringLiteral("https://dav.example.org/cal/")),
                                quint32 seed = 1)
        : collection_(DavAddress::canonical(collection)), random_(seed) {}

    Faults faults;
    // Every request sent, in order, including those the cut leaves unanswered.
    QList<DavRequest> requests;
    // Called before each request is answered: another client may act then, between the sync's question
    // and its write.
    std::function<void(const DavRequest&)> meanwhile;

    // After `requests` more requests nothing is answered; with `takeTheLast`, the last of them is carried
    // out first, its answer lost.
    void cutAfter(int more, bool takeTheLast) {
        // Counted from the requests already recorded: with 3 recorded, cutAfter(2, true) answers
        // the 4th, carries out the 5th without answering it, and drops the 6th onward.
        cutAt_ = int(requests.size()) + more;
        takeTheLast_ = takeTheLast;
    }
    // True once the request that reaches cutAt_ has been recorded, whether or not it was carried
    // out.
    bool cut() const { return cutAt_ >= 0 && requests.size() >= cutAt_; }
    // Only later requests are answered again; those already dropped stay unanswered.
    void mend() { cutAt_ = -1; }

    // --- Another client ---

    QUrl add(const QString& name, const QByteArray& text) {
        const QUrl href = hrefOf(name);
        write(href, text);
        return href;
    }
    void change(const QUrl& href, const QByteArray& text) { write(DavAddress::canonical(href), text); }
    // A missing href changes nothing and adds no revision.
    void remove(const QUrl& href) { erase(DavAddress::canonical(href)); }
    // The server forgets the tokens it gave (a server restored from a backup, one that keeps a short log).
    void forgetTokens() { oldestToken_ = revision_; }

    struct Entry {
        QByteArray text;
        QString etag;
    };
    // Keyed by the name relative to the collection's path; the map's order by name is the order of
    // texts() and of Depth 1 listings.
    const QMap<QString, Entry>& entries() const { return entries_; }
    QList<QByteArray> texts() const {
        QList<QByteArray> texts;
        for (const Entry& entry : entries_)
            texts.append(entry.text);
        return texts;
    }

    void send(const DavRequest& request, QObject* context, Callback done) override {
        // Recorded before the cut is checked, so `requests` also shows what was tried after the
        // cut.
        requests.append(request);
        if (cutAt_ >= 0 && requests.size() > cutAt_)
            return; // cut: never answered
        const bool lastBeforeCut = cutAt_ >= 0 && requests.size() == cutAt_;
        if (lastBeforeCut && !takeTheLast_)
            return;
        // Runs only for requests that will be carried out, so another client's change lands before
        // the server looks at its state.
        if (meanwhile)
            meanwhile(request);
        // The server's state changes here even when the answer is then lost.
        DavResponse response = answer(request);
        if (lastBeforeCut)
            return; // taken, the answer lost
        response.url = request.url;
        // With a context, the callback is dropped if that object is destroyed before delivery;
        // without one it always runs.
        QPointer<QObject> guard(context);
        const bool guarded = context != nullptr;
        // Delivered on a later turn of the application's event loop, never from inside send().
        QTimer::singleShot(0, QCoreApplication::instance(), [guard, guarded, done, response] {
            if (!guarded || guard)
                done(response);
        });
    }

private:
    struct Change {
        int revision;
        QString name;
    };

    // For a collection path "/cal/", the name "a.ics" becomes ".../cal/a.ics", canonical.
    QUrl hrefOf(const QString& name) const {
        QUrl href = collection_;
        href.setPath(collection_.path() + name);
        return DavAddress::canonical(href);
    }
    // Strips as many characters as the collection path has, without checking membership:
    // "/cal/a.ics" gives "a.ics".
    QString nameOf(const QUrl& href) const {
        return DavAddress::canonical(href).path().mid(collection_.path().size());
    }
    bool inCollection(const QUrl& href) const { return DavAddress::isDirectMember(collection_, href); }

    void write(const QUrl& href, const QByteArray& text) {
        const QString name = nameOf(href);
        // etags_ counts every write, so rewriting the same text still yields a new quoted etag
        // such as "\"3\"".
        entries_[name] = {text, QStringLiteral("\"%1\"").arg(++etags_)};
        // The revision rises with every change; it is both the next sync token and the getctag.
        log_.append({++revision_, name});
    }
    void erase(const QUrl& href) {
        const QString name = nameOf(href);
        if (entries_.remove(name))
            log_.append({++revision_, name});
    }

    // Draws only when the share is above 0, so a fault that is off leaves the random sequence
    // untouched.
    bool chance(double share) { return share > 0 && random_.generateDouble() < share; }

    static DavResponse status(int code, const QByteArray& body = {}) {
        DavResponse response;
        response.status = code;
        response.body = body;
        return response;
    }
    static QByteArray escaped(const QByteArray& text) {
        return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
    }
    QByteArray token() const { return "http://memory/sync/" + QByteArray::number(revision_); }
    static QByteArray multistatus(const QByteArray& inside) {
        return R"(<?xml version="1.0" encoding="utf-8"?><d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav" xmlns:cs="http://calendarserver.org/ns/">)" +
               inside + "</d:multistatus>";
    }
    // The collection's own response; its sync token and getctag both come from revision_.
    QByteArray selfResponse(const QByteArray& extra = {}) const {
        return "<d:response><d:href>" + collection_.path().toUtf8() +
               "</d:href><d:propstat><d:prop><d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
               "<d:sync-token>" +
               token() + "</d:sync-token><cs:getctag>" + QByteArray::number(revision_) + "</cs:getctag>" +
               extra + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    }
    QByteArray memberResponse(const QString& name, bool withData) const {
        const Entry& entry = entries_[name];
        const QByteArray data =
            withData ? "<c:calendar-data>" + escaped(entry.text) + "</c:calendar-data>" : QByteArray();
        return "<d:response><d:href>" + hrefOf(name).path(QUrl::FullyEncoded).toUtf8() +
               "</d:href><d:propstat><d:prop><d:getetag>" + entry.etag.toUtf8() + "</d:getetag>" + data +
               "<d:getcontenttype>text/calendar; charset=utf-8</d:getcontenttype><d:resourcetype/>"
               "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    }
    QByteArray goneResponse(const QString& name) const {
        return "<d:response><d:href>" + hrefOf(name).path(QUrl::FullyEncoded).toUtf8() +
               "</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>";
    }

    // The draws come in a fixed order for repeatability: the 503 draw is taken for every request,
    // the 412 draw only for writes that got past it.
    DavResponse answer(const DavRequest& request) {
        const QByteArray method = request.method.toUpper();
        const bool writing = method == "PUT" || method == "DELETE";
        if (chance(faults.unavailable))
            return status(503);
        if (method == "PROPFIND")
            return propfind(request);
        // A REPORT counts as a sync-collection when its body names it; any other REPORT is treated
        // as a calendar-multiget.
        if (method == "REPORT")
            return request.body.contains("sync-collection") ? syncCollection(request) : multiget(request);
        // Reads never get a spurious 412, and a write refused here is not carried out.
        if (writing && chance(faults.spurious412))
            return status(412);
        if (method == "PUT")
            return put(request);
        if (method == "DELETE")
            return deleteEntry(request);
        if (method == "GET") {
            const auto entry = entries_.constFind(nameOf(request.url));
            if (!inCollection(request.url) || entry == entries_.cend())
                return status(404);
            DavResponse response = status(200, entry->text);
            response.headers = {{"ETag", entry->etag.toUtf8()}};
            return response;
        }
        return status(405);
    }

    DavResponse propfind(const DavRequest& request) {
        // The URL is compared as a collection, so "/cal" and "/cal/" both reach it; any other path
        // is 404.
        if (DavAddress::canonical(DavAddress::asCollection(request.url)) != collection_)
            return status(404);
        QByteArray inside = selfResponse();
        // Only Depth 1 lists members, without their data; any other depth answers for the
        // collection alone.
        if (request.headerValue("Depth") == "1")
            for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
                inside += memberResponse(it.key(), false);
        return status(207, multistatus(inside));
    }

    DavResponse syncCollection(const DavRequest& request) {
        // Takes the text of the first element whose name ends in sync-token; an empty or absent
        // token means a first sync from revision 0.
        static const QRegularExpression tokenIn(QStringLiteral("<[^>]*sync-token>([^<]*)</"));
        const QString given = tokenIn.match(QString::fromUtf8(request.body)).captured(1).trimmed();
        int since = 0;
        if (!given.isEmpty()) {
            bool number = false;
            since = given.section(QLatin1Char('/'), -1).toInt(&number);
            if (!number || since < oldestToken_ || since > revision_)
                return status(
                    403, R"(<?xml version="1.0"?><d:error xmlns:d="DAV:"><d:valid-sync-token/></d:error>)");
        }
        QList<QString> names; // changed since, each once, in the order of their last change
        // Later log records overwrite earlier ones, so each name keeps only the revision of its
        // last change after since.
        QHash<QString, int> lastChange;
        for (const Change& change : std::as_const(log_))
            if (change.revision > since)
                lastChange[change.name] = change.revision;
        QList<std::pair<int, QString>> ordered;
        // A first sync lists only entries that still exist; with a token, removed names stay so
        // they can be reported gone.
        for (auto it = lastChange.cbegin(); it != lastChange.cend(); ++it)
            if (!given.isEmpty() || entries_.contains(it.key()))
                ordered.append({it.value(), it.key()});
        // Sorted by revision, oldest change first, which the paging below relies on.
        std::sort(ordered.begin(), ordered.end());
        int upTo = revision_;
        bool truncated = false;
        // Every page lists all changes and returns the token it was given, so the client never
        // gets past it.
        if (faults.endlessPages) {
            truncated = true;
            upTo = since;
        } else if (faults.pageSize > 0 && ordered.size() > faults.pageSize) {
            ordered = ordered.mid(0, faults.pageSize);
            upTo = ordered.last().first;
            truncated = true;
        }
        QByteArray inside;
        for (const auto& [revision, name] : ordered)
            inside += entries_.contains(name) ? memberResponse(name, false) : goneResponse(name);
        // A 507 on the collection itself marks the answer as truncated.
        if (truncated)
            inside += "<d:response><d:href>" + collection_.path().toUtf8() +
                      "</d:href><d:status>HTTP/1.1 507 Insufficient Storage</d:status></d:response>";
        inside += "<d:sync-token>http://memory/sync/" + QByteArray::number(upTo) + "</d:sync-token>";
        return status(207, multistatus(inside));
    }

    // Each href in the body is answered in the order given; one left out by the fault is simply
    // absent from the 207.
    DavResponse multiget(const DavRequest& request) {
        static const QRegularExpression hrefIn(QStringLiteral("<[^>]*href>([^<]*)</"));
        QByteArray inside;
        for (const QRegularExpressionMatch& match : hrefIn.globalMatch(QString::fromUtf8(request.body))) {
            // Hrefs are resolved against the request URL, so relative and absolute forms reach the
            // same name.
            const QUrl href = DavAddress::canonical(request.url.resolved(QUrl(match.captured(1))));
            const QString name = nameOf(href);
            if (chance(faults.leftOut))
                continue;
            inside += entries_.contains(name) ? memberResponse(name, true) : goneResponse(name);
        }
        return status(207, multistatus(inside));
    }

    DavResponse put(const DavRequest& request) {
        if (!inCollection(request.url))
            return status(403);
        const QString name = nameOf(request.url);
        const auto entry = entries_.constFind(name);
        const QByteArray ifMatch = request.headerValue("If-Match");
        // If-None-Match: * allows only creation; it is checked before If-Match, so a request
        // carrying both on an existing entry gets 412 here.
        if (request.headerValue("If-None-Match") == "*" && entry != entries_.cend())
            return status(412);
        // A non-empty If-Match must equal the stored etag exactly, quotes included; on a missing
        // entry it always fails.
        if (!ifMatch.isEmpty() && (entry == entries_.cend() || entry->etag.toUtf8() != ifMatch))
            return status(412);
        // 201 for a new entry, 204 for a replaced one; either way the new etag comes back in the
        // ETag header.
        const bool created = entry == entries_.cend();
        write(request.url, request.body);
        DavResponse response = status(created ? 201 : 204);
        response.headers = {{"ETag", entries_[name].etag.toUtf8()}};
        return response;
    }

    DavResponse deleteEntry(const DavRequest& request) {
        const QString name = nameOf(request.url);
        const auto entry = entries_.constFind(name);
        // A missing entry gives 404 before If-Match is looked at, so deleting what another client
        // removed gives 404, not 412.
        if (entry == entries_.cend())
            return status(404);
        const QByteArray ifMatch = request.headerValue("If-Match");
        if (!ifMatch.isEmpty() && entry->etag.toUtf8() != ifMatch)
            return status(412);
        erase(request.url);
        return status(204);
    }

    QUrl collection_;
    QMap<QString, Entry> entries_;
    // Grows with every change and is never shortened; forgetTokens only raises oldestToken_.
    QList<Change> log_;
    int revision_ = 0;
    // Lowest token number still accepted; tokens below it are refused.
    int oldestToken_ = 0;
    int etags_ = 0;
    // -1 when no cut is set; otherwise the request count at which answering stops.
    int cutAt_ = -1;
    bool takeTheLast_ = false;
    QRandomGenerator random_;
};
