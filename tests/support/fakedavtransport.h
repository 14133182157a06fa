#pragma once

#include "sync/davtransport.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTimer>

// A DavTransport that answers from a script of canned answers, in order, and keeps every request it was
// given. Answers come from the event loop, as the real transport's do. A request beyond the script is
// answered as unreachable.
class FakeDavTransport final : public DavTransport {
public:
    QList<DavRequest> requests;
    QList<DavResponse> script;

    FakeDavTransport& answer(int status, const QByteArray& body = {},
                             const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        DavResponse response;
        response.status = status;
        response.body = body;
        response.headers = headers;
        script.append(response);
        return *this;
    }
    FakeDavTransport& fail(DavResponse::Failure failure, const QString& text) {
        DavResponse response;
        response.failure = failure;
        response.failureText = text;
        script.append(response);
        return *this;
    }

    void send(const DavRequest& request, QObject* context, Callback done) override {
        requests.append(request);
        DavResponse response;
        if (script.isEmpty()) {
            response.failure = DavResponse::Failure::Unreachable;
            response.failureText = QStringLiteral("aucune réponse prévue");
        } else {
            response = script.takeFirst();
        }
        if (response.url.isEmpty())
            response.url = request.url;
        QPointer<QObject> guard(context);
        const bool guarded = context != nullptr;
        QTimer::singleShot(0, QCoreApplication::instance(), [guard, guarded, done, response] {
            if (!guarded || guard)
                done(response);
        });
    }
};
