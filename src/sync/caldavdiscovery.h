#pragma once

#include "sync/daverror.h"
#include "sync/davtransport.h"
#include "sync/multistatus.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class Clock;

// Finds the calendar collection to keep in step with, from what the user typed: the address of a
// calendar, or of a server (RFC 6764 and RFC 4791):
//   1. the address itself, when it is a calendar collection; an address that names a collection the server
//      does not have (404) is refused, with the account's calendars to choose from;
//   2. else the current user's principal, named by the address or by /.well-known/caldav;
//   3. the principal's calendar-home-set;
//   4. in the home, the calendar for events whose display name is `calendarName`;
//   5. else a new one made there with MKCALENDAR (events and tasks, that display name), under a path
//      segment made from the name (DavAddress::segmentFor), "-2", "-3", … when that one is taken.
// Answers once with the calendar's address, or with an error in French.
//
// The password goes only to the origin of the address the user typed (the transport sees to it). A
// server elsewhere that asks for it ends the search with the advice to give that server's address
// itself, if it really is the user's calendar server.
class CalDavDiscovery final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const DavResult<QUrl>&)>;

    // Where the search's requests may be redirected (DavRequest::mayLeaveOrigin).
    enum class Redirects {
        StayOnOrigin,            // never to another origin: the transport refuses such a redirect
        MayLeaveOriginOverHttps, // to another origin over https too, without the credentials: only for
                                 // a search the user started, who reads where it led
    };

    CalDavDiscovery(DavTransport& transport, const Clock& clock, QObject* parent = nullptr);
    CalDavDiscovery(DavTransport& transport, const Clock& clock, Redirects redirects,
                    QObject* parent = nullptr);

    void find(const QUrl& address, const QString& calendarName, Done done);

private:
    struct Search;
    void askAddress(const std::shared_ptr<Search>& search);
    void askWellKnown(const std::shared_ptr<Search>& search);
    void askPrincipal(const std::shared_ptr<Search>& search, const QUrl& principal);
    void askHome(const std::shared_ptr<Search>& search, const QUrl& home);
    void makeCalendar(const std::shared_ptr<Search>& search, const QUrl& home, int attempt);
    void fail(const std::shared_ptr<Search>& search, const DavError& error);
    void fail(const std::shared_ptr<Search>& search, const QString& text);
    void send(DavRequest request, std::function<void(const DavResponse&)> done);
    // Why the search ends where no calendar service answers, and what to give instead.
    static QString notACalendarServer(const Search& search);
    // Why an address naming no calendar is refused: the account's calendars, to choose from.
    static QString calendarsToChooseFrom(const Search& search, const QUrl& home, const Multistatus& answer);

    // The multistatus of an answer, or the error that it stands for.
    DavResult<Multistatus> multistatusOf(const Search& search, const DavResponse& response) const;
    // The error an answer that is not the expected success stands for.
    DavError errorOf(const Search& search, const DavResponse& response) const;

    DavTransport& transport_;
    const Clock& clock_;
    const Redirects redirects_;
};
