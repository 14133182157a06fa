#pragma once

#include "sync/davtransport.h"

#include <QDateTime>
#include <QString>

// Why a CalDAV operation did not give its value, and whether asking again later may help.
struct DavError {
    enum class Kind {
        None,
        TryLater,     // unreachable, no answer in time, 5xx, 503 or 429: asking again later may help
        Refused,      // password, rights, a missing collection, an address or certificate refused: not
                      // before the user changes something
        BadAnswer,    // an answer the client cannot read: not before the server changes
        Precondition, // 412: the resource is not as the caller believed (it exists already, it changed)
        TokenInvalid, // the server no longer accepts the sync token: list the whole collection
        NotSupported, // the server does not offer sync-collection: list the whole collection
    };
    Kind kind = Kind::None;
    QString text;               // in French, for the user
    int status = 0;             // the HTTP status, 0 without an answer
    int retryAfterSeconds = -1; // what Retry-After asked for, with TryLater; -1 when it said nothing

    explicit operator bool() const { return kind != Kind::None; }
    bool mayRetryLater() const { return kind == Kind::TryLater; }

    static DavError of(Kind kind, const QString& text, int status = 0) { return {kind, text, status, -1}; }
};

// A value or the error that kept it away.
template <class T> struct [[nodiscard]] DavResult {
    DavError error;
    T value{};
    bool ok() const { return !error; }
};

namespace DavErrors {

// The error an answer stands for when it is not the success the caller expected: no answer at all, or a
// status that no operation takes as its own (401, 403, 404, 412, 429, 5xx, …). `nowUtc` reads
// Retry-After when it is a date.
DavError fromResponse(const DavResponse& response, const QDateTime& nowUtc);

// Retry-After (RFC 9110): seconds, or an HTTP date; -1 when absent or unreadable. At most one day.
int retryAfterSeconds(const QByteArray& header, const QDateTime& nowUtc);

} // namespace DavErrors
