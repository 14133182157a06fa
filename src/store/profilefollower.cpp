#include "store/profilefollower.h"

#include "platform/dialogs.h"
#include "platform/platform.h"
#include "store/alertlistmodel.h"
#include "store/appcontext.h"
#include "store/appstate.h"

namespace {

// The records decoded one at a time: a large profile is never held as every record at once.
AlertListModel::Rows reloadRows(const ProfileBytes& profile) {
    AlertListModel::Rows rows;
    rows.reserve(profile.count());
    std::array<char, AlertRecord::Size> spare;
    for (int alert = 0; alert < profile.count(); ++alert)
        rows.append(AlertRow::onReload(profile.recordAt(alert, spare)));
    return rows;
}

constexpr auto WithVersion = ProfileFile::Version::Take;

} // namespace

ProfileFollower::ProfileFollower(AppContext& context, AlertListModel& alerts, QObject* parent)
    : QObject(parent), context_(context), alerts_(alerts) {
    pause_.setSingleShot(true);
    pause_.setInterval(PauseMs);
    connect(&pause_, &QTimer::timeout, this, &ProfileFollower::followNow);
    connect(&watch_, &ProfileWatch::touched, &pause_, qOverload<>(&QTimer::start));
}

QString ProfileFollower::path() const {
    return context_.state.profilePath();
}

void ProfileFollower::reload() {
    alerts_.clear();
    loaded_ = ProfileVersion::missing();
    tooManyTold_ = false;
    // No profile is in use (an empty one was associated): the list stays empty.
    if (context_.state.ProfileFileName.isEmpty())
        return;
    watch_.setPath(path());
    const Refusable<ProfileBytes> contents =
        ProfileFile(context_.platform.files, path()).readBytes(WithVersion);
    if (contents.refused()) {
        context_.platform.dialogs.messageBox(
            {ProfileFile::unreadableText(context_.state.ProfileFileName, contents.reason()),
             QStringLiteral("Erreur"), Dialogs::Icon::Critical});
        return;
    }
    alerts_.setRows(reloadRows(*contents));
    filledFrom(*contents);
}

void ProfileFollower::filledFrom(const ProfileBytes& contents) {
    if (!context_.state.ProfileFileName.isEmpty())
        watch_.setPath(path());
    loaded_ = contents.version;
    tooManyTold_ = false;
    if (contents.header.tooMany)
        reportTooMany();
}

void ProfileFollower::followNow() {
    if (context_.state.ProfileFileName.isEmpty())
        return;
    watch_.setPath(path());
    if (!watch_.changedSinceLastLook())
        return;
    const Refusable<ProfileBytes> read =
        ProfileFile(context_.platform.files, path()).readBytesIfPresent(WithVersion);
    // A file that cannot be read now is looked at again at its next change, and a save reports why; the
    // list stays as it was.
    if (read.refused()) {
        watch_.forget();
        return;
    }
    const ProfileBytes& contents = *read;
    if (contents.version == loaded_)
        return;
    adopt(contents);
    if (contents.header.tooMany && !tooManyTold_)
        reportTooMany();
    tooManyTold_ = contents.header.tooMany;
    emit followed();
}

Done ProfileFollower::prepareChange() {
    if (context_.state.ProfileFileName.isEmpty())
        return {};
    const Refusable<ProfileBytes> read =
        ProfileFile(context_.platform.files, path()).readBytesIfPresent(WithVersion);
    // A file that cannot be read is reported by the rewrite, which reads it again and refuses it.
    if (read.refused())
        return {};
    const ProfileBytes& contents = *read;
    if (contents.version != loaded_) {
        adopt(contents);
        emit followed();
    }
    if (contents.header.tooMany) {
        tooManyTold_ = true;
        return Refusal{ProfileFile::tooManyAlertsText(path())};
    }
    return {};
}

void ProfileFollower::adopt(const ProfileBytes& contents) {
    alerts_.replaceRowsKeepingPlaces(reloadRows(contents));
    loaded_ = contents.version;
}

void ProfileFollower::reportTooMany() {
    context_.platform.dialogs.messageBox(
        {ProfileFile::tooManyAlertsText(path()), QStringLiteral("Ilvane"), Dialogs::Icon::Warning});
}
