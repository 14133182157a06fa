#pragma once

#include "support/fakedavtransport.h"
#include "support/fakesecretstore.h"
#include "sync/inprocesscalendarwork.h"

#include <memory>

// A transport for one sync that sends on another, kept by the test.
class ForwardingDavTransport final : public DavTransport {
public:
    explicit ForwardingDavTransport(DavTransport& to) : to_(to) {}
    void send(const DavRequest& request, QObject* context, Callback done) override {
        to_.send(request, context, std::move(done));
    }
    QString learnedScheme() const override { return to_.learnedScheme(); }

private:
    DavTransport& to_;
};

// The calendar work done in the test's own process, as the helper does it, on a scripted server and a
// secret store in memory; each transport made records the account it was made for.
struct TestCalendarWork {
    FakeSecretStore secrets;
    FakeDavTransport transport; // every sync's: its script says what the server answers
    QStringList credentials;    // "user:password" of each transport made
    InProcessCalendarWork work;

    TestCalendarWork(FileSystem& files, const Clock& clock, const QString& lockFolder)
        : work({files, clock, secrets,
                [this](const QString& user, const QString& password, const QUrl&, const QString&) {
                    credentials << user + QLatin1Char(':') + password;
                    return std::unique_ptr<DavTransport>(std::make_unique<ForwardingDavTransport>(transport));
                },
                [lockFolder](const QString&) {
                    return lockFolder;
                }}) {}
};

// The answer of a server to a search at a calendar's own address: a calendar.
inline QByteArray calendarFoundAnswer(const QByteArray& path = "/cal/") {
    return R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">)"
           "<d:response><d:href>" +
           path +
           "</d:href><d:propstat><d:prop><d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
           "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>";
}
