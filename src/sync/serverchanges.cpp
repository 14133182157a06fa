#include "sync/serverchanges.h"

#include "platform/terminaltext.h"
#include "sync/calendarentries.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A name for an entry that could not be read: its summary when one shows in what the server sent.
QString labelOfUnreadable(const QByteArray& text) {
    static const QRegularExpression summary(QStringLiteral("SUMMARY[^:\\n]*:([^\\r\\n<]*)"));
    const QRegularExpressionMatch found = summary.match(QString::fromUtf8(text));
    QString name = found.hasMatch() ? found.captured(1).trimmed() : QString();
    name.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    name = TerminalText::shown(name);
    if (name.isEmpty())
        return QStringLiteral("Une entrée sans titre lisible");
    return QStringLiteral("« %1 »").arg(name.size() > 40 ? name.left(39) + QStringLiteral("…") : name);
}

} // namespace

void ServerChanges::takeChanges(const DavChanges& changes) {
    for (const DavMember& member : changes.changed) {
        changed_.insert(member.href, member.etag);
        removed_.remove(member.href);
        unknown_.remove(member.href);
    }
    for (const QUrl& href : changes.removed) {
        removed_.insert(href);
        changed_.remove(href);
        unknown_.remove(href);
    }
    for (const DavUnknown& unknown : changes.unknown) {
        unknown_.insert(unknown.href, unknown);
        missed_ = true;
    }
}

void ServerChanges::takeListing(const DavListing& listing) {
    changed_.clear();
    removed_.clear();
    for (const DavMember& member : listing.members)
        changed_.insert(member.href, member.etag);
    listed_ = int(listing.members.size());
    listedWhole_ = listing.complete;
    missed_ = missed_ || !listing.complete;
}

void ServerChanges::namedEverything() {
    listed_ = int(changed_.size());
    listedWhole_ = !missed_;
}

void ServerChanges::takeBodies(const DavBodies& bodies) {
    // Each body is read at once into what the plan needs, so that a large calendar never holds all its
    // entries' texts: an entry this program wrote is made again from its record, and keeps none.
    for (const DavBody& body : bodies.found) {
        RemoteVersion version = CalendarEntries::versionOf(body);
        if (version.ownText)
            version.text = QByteArray();
        // The address and version as the changes named them, shared rather than held twice.
        if (const auto named = changed_.constFind(body.href); named != changed_.cend()) {
            version.href = named.key();
            if (named.value() == version.etag)
                version.etag = named.value();
        }
        versions_.insert(version.href, std::move(version));
        unknown_.remove(body.href);
    }
    for (const DavUnknown& unknown : bodies.unknown) {
        unknown_.insert(unknown.href, unknown);
        missed_ = missed_ || !unknown.unreadable;
    }
}

QList<QUrl> ServerChanges::toFetch(const EntryVersions& known) const {
    QList<QUrl> wanted;
    for (auto it = changed_.cbegin(); it != changed_.cend(); ++it)
        if (known.mustFetch(it.key(), it.value()) && !versions_.contains(it.key()) &&
            !unknown_.contains(it.key()))
            wanted.append(it.key());
    std::sort(wanted.begin(), wanted.end(),
              [](const QUrl& a, const QUrl& b) { return a.toString() < b.toString(); });
    return wanted;
}

std::optional<RemoteVersion> ServerChanges::unreadableVersion(const QUrl& href) const {
    const auto unknown = unknown_.constFind(href);
    if (unknown == unknown_.cend() || !unknown->unreadable)
        return std::nullopt;
    RemoteVersion version;
    version.href = href;
    version.etag = changed_.value(href);
    version.label = labelOfUnreadable(unknown->text);
    version.alert = Refusal{unknown->reason};
    return version;
}

RemoteView ServerChanges::viewFor(SyncState& state) && {
    RemoteView view;
    view.known.reserve(state.alerts.size());
    QList<SyncedAlert> settled;
    settled.reserve(state.alerts.size());
    QSet<QUrl> known;
    using Kind = RemoteView::Known::Kind;
    for (SyncedAlert alert : std::as_const(state.alerts)) {
        const QUrl& href = alert.href;
        known.insert(href);
        const bool neverAgreed = alert.digest.isEmpty();
        RemoteView::Known status;
        if (const std::optional<RemoteVersion> unreadable = unreadableVersion(href)) {
            alert.pending.reset(); // not this program's: it sends nothing a server cannot give back
            if (neverAgreed) {
                view.added.append(*unreadable);
                continue;
            }
            status.kind = Kind::Changed;
            status.version = std::make_shared<RemoteVersion>(*unreadable);
        } else if (unknown_.contains(href)) {
            status.kind = Kind::Unknown;
        } else if (removed_.contains(href) || (listedWhole_ && !changed_.contains(href))) {
            if (alert.pending && neverAgreed) {
                // Said removed, it was there: taken, then deleted by another. Not listed: never taken.
                if (!removed_.contains(href))
                    continue;
                alert.digest = alert.pending->digest;
            }
            alert.pending.reset();
            status.kind = Kind::Gone;
        } else if (const auto read = versions_.constFind(href); read != versions_.cend()) {
            // Copied: a state that names an entry twice sees it twice.
            RemoteVersion version = *read;
            if (alert.pending) {
                const bool taken = version.alert && digestOf(*version.alert) == alert.pending->digest;
                // A new entry under this alert's own name, changed since by another program: it was taken.
                const bool takenThenChanged =
                    neverAgreed && !version.uid.isEmpty() && version.uid == alert.uid;
                if (taken || takenThenChanged) {
                    alert.digest = alert.pending->digest;
                    alert.order = alert.pending->order;
                } else if (neverAgreed) {
                    // Another entry is where this one was to go: it is the server's, and this alert is new.
                    view.added.append(std::move(version));
                    continue;
                }
                alert.pending.reset();
            }
            status.kind = Kind::Changed;
            status.version = std::make_shared<RemoteVersion>(std::move(version));
        } else if (alert.pending) {
            // The server holds the version it held before: the write was not taken.
            alert.pending.reset();
            if (neverAgreed)
                continue;
        }
        settled.append(alert);
        view.known.append(status);
    }
    state.alerts = settled;

    // The server's entries that the state does not know, or knows as left out.
    view.added.reserve(view.added.size() + std::max<qsizetype>(0, changed_.size() - known.size()) +
                       state.leftOut.size());
    for (auto it = changed_.cbegin(); it != changed_.cend(); ++it) {
        if (known.contains(it.key()))
            continue;
        if (const auto read = versions_.find(it.key()); read != versions_.end())
            view.added.append(std::move(*read));
        else if (const std::optional<RemoteVersion> unreadable = unreadableVersion(it.key()))
            view.added.append(*unreadable);
    }
    // Left out before and not changed since: still left out, without being fetched again. One the server
    // removed, or a complete listing does not name, has gone.
    for (const LeftOutEntry& entry : std::as_const(state.leftOut)) {
        if (known.contains(entry.href) || removed_.contains(entry.href) || versions_.contains(entry.href) ||
            unreadableVersion(entry.href) || (listedWhole_ && !changed_.contains(entry.href)))
            continue;
        RemoteVersion version;
        version.href = entry.href;
        version.etag = entry.etag;
        version.label = entry.label;
        version.alert = Refusal{entry.reason};
        view.added.append(version);
    }
    view.serverCount =
        listedWhole_ ? listed_ : int(state.alerts.size() + view.added.size()) - int(removed_.size());
    // What the server said is in the view now: its bodies are not held twice while the plan is made.
    *this = ServerChanges();
    return view;
}
