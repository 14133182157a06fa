/*
 * Finds the profile the command line works on and picks the way its alerts are reached: the
 * running program over the session bus, or straight in the profile's file. ActiveProfile::find
 * joins the program's folder to the name the start-up would choose, and it creates nothing.
 * ProfileRoute asks once whether a program serves that folder and keeps the answer. alerts()
 * builds its carrier on first use and keeps it for the route's life, so every later call goes the
 * same way. DirectAlerts only forwards each request to a ScriptedAlerts that works on the system's
 * files and clock.
 */
#include "activeprofile.h"

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/inisettingsstore.h"
#include "platform/systeminfo.h"
#include "remote/alertbus.h"
#include "remote/scriptedalerts.h"
#include "store/appfolder.h"
#include "store/ilvanesettings.h"
#include "store/startupsequence.h"

namespace {

// The profile's file changed straight, with the system's files and clock.
class DirectAlerts final : public AlertCarrier {
public:
    // alerts_ is declared after files_ and clock_, so both are already built when it is given
    // them.
    explicit DirectAlerts(const QString& path) : alerts_(files_, path, clock_) {}
    Refusable<int> add(const QString& date, const QString& time, const QString& message) override {
        return alerts_.add(date, time, message);
    }
    Refusable<QList<Listed>> list() override { return alerts_.list(); }
    Done remove(int index, const AlertRow& expected) override { return alerts_.remove(index, expected); }
    Refusable<int> addRecords(const QList<AlertRecord>& records) override {
        return alerts_.addRecords(records);
    }

private:
    LinuxFileSystem files_;
    SystemClock clock_;
    ScriptedAlerts alerts_;
};

} // namespace

Refusable<ActiveProfile> ActiveProfile::find() {
    const QString folder = AppFolder::withSeparator(AppFolder::path());
    // An empty folder here means the user has no home, and the refusal comes before any settings
    // are read.
    if (folder.isEmpty())
        return Refusal{QStringLiteral("aucun dossier pour les profils d'Ilvane (pas de dossier personnel)"),
                       Refusal::Cause::File};
    LinuxFileSystem files;
    IniSettingsStore settings(files, IniSettingsStore::Locations::fromEnvironment());
    const QString name =
        StartupSequence::activeProfileName(IlvaneSettings(settings).profil(), LinuxSystemInfo().userName());
    return ActiveProfile{name, folder + name};
}

ProfileRoute::ProfileRoute(ActiveProfile profile) : profile_(std::move(profile)) {}

ProfileRoute::~ProfileRoute() = default;

bool ProfileRoute::throughTheProgram() {
    if (!throughTheProgram_)
        throughTheProgram_ = AlertBusClient::servesFolder(AppFolder::path());
    return *throughTheProgram_;
}

AlertCarrier& ProfileRoute::alerts() {
    if (!alerts_) {
        if (throughTheProgram())
            alerts_ = std::make_unique<AlertBusClient>();
        else {
            // The alerts change in the folder: it is made when missing.
            (void)AppFolder::locate();
            alerts_ = std::make_unique<DirectAlerts>(profile_.path);
        }
    }
    return *alerts_;
}
