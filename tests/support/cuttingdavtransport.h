#pragma once

#include "sync/davtransport.h"

// A transport that stops, as a sync's process that is killed does: after a given number of requests nothing
// more goes out and nothing is answered; the last request may have been carried out first, its answer lost.
class CuttingDavTransport final : public DavTransport {
public:
    explicit CuttingDavTransport(DavTransport& inner) : inner_(inner) {}

    void cutAfter(int more, bool takeTheLast) {
        cutAt_ = sent_ + more;
        takeTheLast_ = takeTheLast;
    }
    bool cut() const { return cutAt_ >= 0 && sent_ >= cutAt_; }
    void mend() { cutAt_ = -1; }

    void send(const DavRequest& request, QObject* context, Callback done) override {
        ++sent_;
        if (cutAt_ >= 0 && sent_ > cutAt_)
            return;
        if (cutAt_ >= 0 && sent_ == cutAt_) {
            if (takeTheLast_)
                inner_.send(request, nullptr, [](const DavResponse&) {});
            return;
        }
        inner_.send(request, context, std::move(done));
    }
    QString learnedScheme() const override { return inner_.learnedScheme(); }

private:
    DavTransport& inner_;
    int sent_ = 0;
    int cutAt_ = -1;
    bool takeTheLast_ = false;
};
