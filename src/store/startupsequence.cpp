#include "store/startupsequence.h"

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/frenchdates.h"
#include "platform/platform.h"
#include "platform/settingsstore.h"
#include "platform/systeminfo.h"
#include "store/appcontext.h"
#include "store/appfolder.h"
#include "store/appstate.h"
#include "store/ilvanesettings.h"
#include "store/maincaption.h"
#include "store/profilefile.h"
#include "store/sampleskins.h"
#include "store/windows1252.h"

StartupSequence::StartupSequence(AppContext& context, Environment environment, QObject* parent)
    : QObject(parent), context_(context), environment_(std::move(environment)) {}

namespace {

// The profiles among the program folder's files.
bool isProfileFileName(const QString& name) {
    return name.endsWith(QStringLiteral(".dvk"));
}

} // namespace

QString StartupSequence::defaultProfileName(const QString& userName) {
    return userName.isEmpty() ? QStringLiteral("ilvanes.dvk") : userName + QStringLiteral(".dvk");
}

QString StartupSequence::usableProfileName(const std::optional<QString>& stored) {
    if (!stored || stored->trimmed().isEmpty())
        return {};
    // No profile the program makes lies outside its folder; such a name was not written by it.
    if (stored->split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return {};
    return *stored;
}

QString StartupSequence::activeProfileName(const std::optional<QString>& stored, const QString& userName) {
    const QString usable = usableProfileName(stored);
    return usable.isEmpty() ? defaultProfileName(userName) : usable;
}

StartupSequence::Outcome StartupSequence::run() {
    Platform& platform = context_.platform;
    AppState& state = context_.state;
    IlvaneSettings settings(platform.settings);

    // Before anything is read: the temporary copies that writes cut short by a crash left behind.
    if (!environment_.appFolder.isEmpty())
        platform.files.removeLeftoverTemporaries(environment_.appFolder, isProfileFileName);
    platform.settings.removeLeftoverTemporaries();

    // 1-2. The program's folder, and its address in the settings.
    state.AppFolder = AppFolder::withSeparator(environment_.appFolder);
    settings.setAdresse(environment_.appFolder);
    // A new user's skin folder starts with the sample skins that come with the program.
    SampleSkins::seed(platform.files, environment_.appFolder,
                      SampleSkins::folderFor(environment_.programFolder));

    // 3-4. The active profile: the stored one, else the user's own, created when missing.
    const std::optional<QString> stored = settings.profil();
    state.ProfileFileName = activeProfileName(stored, platform.system.userName());
    if (usableProfileName(stored).isEmpty()) {
        settings.setProfil(state.ProfileFileName);
        // A profile that cannot be created is reported when the list is read from it, below.
        if (!platform.files.exists(state.profilePath())) {
            const Refusable<ProfileLock> held = ProfileLock::take(platform.files, state.profilePath());
            if (held && !platform.files.exists(state.profilePath()))
                (void)ProfileFile(platform.files, state.profilePath()).CreateEmptyProfile(*held);
        }
    }

    // 5. No tick while the start-up works.
    emit schedulingStopRequested();

    // 6. The system family.
    state.OsFamily = platform.system.osFamily();
    if (state.OsFamily == QStringLiteral("NT"))
        emit ntSystemActionsDisableRequested();

    // 7-11. Flags, caption, clock minute, date label, editor.
    state.ShowMainWindowAfterAlerts = false;
    state.SkipDeleteConfirm = false;
    const QDate today = platform.clock.now().date();
    emit captionChanged(MainCaption::build(today, state.ProfileFileName, false));
    state.ClockMinute = QStringLiteral("00");
    emit dateLabelChanged(FrenchDates::shortDate(today));
    emit firstKindRequested();

    // 12. A stored profile whose file is missing: nothing to load, the window stays.
    if (!platform.files.exists(state.profilePath())) {
        emit schedulingStartRequested();
        return Outcome::ProfileFileMissing;
    }

    // 13. The alerts, each followed by its start rules.
    emit alertListClearRequested();
    // Decoded one at a time: a large profile is never held as every record at once.
    const Refusable<ProfileBytes> read =
        ProfileFile(platform.files, state.profilePath()).readBytes(ProfileFile::Version::Take);
    if (read.refused())
        emit profileUnreadable(state.profilePath(), read.reason());
    // An unreadable profile fills the list with nothing.
    const ProfileBytes profile = read.refused() ? ProfileBytes{} : *read;
    AlertListModel::Rows rows;
    rows.reserve(profile.count());
    std::array<char, AlertRecord::Size> spare;
    std::array<char16_t, AlertRecord::TimeWidth> time;
    for (int alert = 0; alert < profile.count(); ++alert) {
        const char* bytes = profile.recordAt(alert, spare);
        rows.appendAtStartup(bytes);
        const QByteArrayView timeField = AlertRecord::fieldsOf(bytes).time;
        Windows1252::decodeInto(timeField.data(), timeField.size(), time.data());
        if (startRuleTest_ && !startRuleTest_(QStringView(time.data(), time.size())))
            continue;
        // Each record is the current one in its turn: the rules fire it as such.
        const AlertRecord record = profile.record(alert);
        state.currentRecord = record;
        if (!rows.isEmpty())
            emit alertRowsRead(rows);
        rows = {};
        emit startRulesRequested(record);
    }
    if (!rows.isEmpty())
        emit alertRowsRead(rows);
    // The last record stays the current one, as when each was read in its turn (the rules fire only the
    // record they are given).
    if (profile.count() > 0)
        state.currentRecord = profile.record(profile.count() - 1);
    emit listFilled(profile);

    // 14. Today's alerts still to come are counted when the user quits, from the file as it is then.

    // 15. The skin file type and the version.
    settings.registerSkinFileType(environment_.programFolder + QStringLiteral("/ilvane,1"));
    settings.setVersion(environment_.version);

    // 16-17. To the tray, unless asked to stay; then the scheduler runs.
    const bool stay = state.ShowMainWindowAfterAlerts;
    if (!stay)
        emit trayRequested();
    emit schedulingStartRequested();
    return stay ? Outcome::StayedOnScreen : Outcome::WentToTray;
}
