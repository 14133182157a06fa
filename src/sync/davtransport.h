#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

// One HTTP or WebDAV exchange, as the CalDAV client sees it: a method, an address, headers and a body,
// answered by a status, headers and a body, or by a failure that left no answer at all.
struct DavRequest {
    QByteArray method; // "PROPFIND", "REPORT", "PUT", "DELETE", "GET", "MKCALENDAR"
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Whether a redirect may take the request to another origin (scheme, host, port): then only to
    // https, and without the credentials, which stay with the account's origin. Only a search for the
    // calendar that the user started asks for it; any other such redirect is refused before anything is
    // sent there.
    bool mayLeaveOrigin = false;

    DavRequest& header(const QByteArray& name, const QByteArray& value) {
        headers.append({name, value});
        return *this;
    }
    QByteArray headerValue(const QByteArray& name) const {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};

struct DavResponse {
    // Why no answer came. None: an HTTP answer is here, whatever its status.
    enum class Failure {
        None,
        Unreachable, // no connection, the connection broke, or no answer in time: later may do
        Refused,     // refused by this side before or while asking (address, certificate, size,
                     // redirects): asking again gives the same
    };
    Failure failure = Failure::None;
    QString failureText; // in French, when failure is set

    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // names as the server wrote them
    QByteArray body;
    QUrl url; // where the answer came from, after redirects

    bool answered() const { return failure == Failure::None; }
    QByteArray headerValue(const QByteArray& name) const {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};

// Sends requests and calls back with their answers. The callback runs later, from the event loop, never
// inside send(); it runs exactly once, unless `context` is destroyed first, in which case it never runs.
// Credentials, certificates, redirects and limits are the transport's business: a redirect never reaches
// the caller.
class DavTransport {
public:
    using Callback = std::function<void(const DavResponse&)>;
    virtual ~DavTransport() = default;
    virtual void send(const DavRequest& request, QObject* context, Callback done) = 0;
    // The way the account's server asked for the credentials and took them ("Basic", "Digest"), for the
    // next run to give them at once; empty when not known.
    virtual QString learnedScheme() const { return {}; }
};
