#include "alertcommand.h"

#include "editor/scriptedalerts.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/inisettingsstore.h"
#include "platform/systeminfo.h"
#include "platform/terminaltext.h"
#include "store/appfolder.h"
#include "store/ilvanesettings.h"
#include "store/startupsequence.h"
#include "tray/alertbus.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>

namespace AlertCommand {

namespace {

using Request = CommandLineOptions::AlertRequest;

// The three things a command may ask, wherever they are done.
struct Alerts {
    std::function<ScriptedAlerts::Outcome(const QString&, const QString&, const QString&)> add;
    std::function<ScriptedAlerts::Listing()> list;
    std::function<ScriptedAlerts::Outcome(int, const AlertRow&)> remove;
};

// The program's own text: its line breaks are the terminal's. Outside texts inside it are already shown
// with their control characters escaped.
void print(std::FILE* stream, QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TerminalText::write(stream, text);
}

// One alert on one line: its number, then "date | heure | message", line breaks written "\n" and every
// other control character as its escape, so that no text can hide or fake a line.
QString line(int index, const AlertRow& row) {
    return QStringLiteral("%1\t%2\n").arg(index).arg(TerminalText::shown(row.tooltip()));
}

int perform(const Request& request, const Alerts& alerts, const QString* failure) {
    ScriptedAlerts::Outcome outcome;
    switch (request.kind) {
    case Request::Kind::List: {
        const ScriptedAlerts::Listing listing = alerts.list();
        if (!listing.refusal.isEmpty()) {
            outcome.refusal = listing.refusal;
            break;
        }
        for (const ScriptedAlerts::Listed& listed : listing.alerts)
            print(stdout, line(listed.index, listed.row));
        return 0;
    }
    case Request::Kind::Add:
        outcome = alerts.add(request.date, request.time, request.message);
        if (outcome.done())
            print(stdout, QStringLiteral("%1\n").arg(outcome.index));
        break;
    case Request::Kind::Remove: {
        // The alert as listed now: the removal is refused if it changes before it is done.
        const ScriptedAlerts::Listing listing = alerts.list();
        if (!listing.refusal.isEmpty()) {
            outcome.refusal = listing.refusal;
            break;
        }
        const AlertRow expected =
            request.index <= listing.alerts.size() ? listing.alerts[request.index - 1].row : AlertRow();
        outcome = alerts.remove(request.index, expected);
        if (outcome.done())
            print(stdout, line(request.index, expected));
        break;
    }
    }
    if (outcome.done())
        return 0;
    print(stderr, QStringLiteral("ilvane : %1\n").arg(outcome.refusal));
    return outcome.busy || (failure && !failure->isEmpty()) ? 1 : 2;
}

} // namespace

int run(const Request& request, int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QString folder = AppFolder::locate();
    if (folder.isEmpty()) {
        print(stderr, QStringLiteral("ilvane : aucun dossier pour les profils (HOME n'est pas défini).\n"));
        return 2;
    }

    if (AlertBusClient::servesFolder(folder)) {
        AlertBusClient client;
        const Alerts alerts{[&](const QString& date, const QString& time, const QString& message) {
                                return client.add(date, time, message);
                            },
                            [&] { return client.list(); },
                            [&](int index, const AlertRow& expected) {
                                return client.remove(index, expected);
                            }};
        return perform(request, alerts, &client.failure);
    }

    // No program for this folder: the active profile as the start-up would choose it.
    LinuxFileSystem files;
    IniSettingsStore settings(files, IniSettingsStore::Locations::fromEnvironment());
    LinuxSystemInfo system;
    SystemClock clock;
    const QString profile =
        StartupSequence::activeProfileName(IlvaneSettings(settings).profil(), system.userName());
    const ScriptedAlerts direct(files, AppFolder::withSeparator(folder) + profile);
    const Alerts alerts{[&](const QString& date, const QString& time, const QString& message) {
                            return direct.add(date, time, message, clock.now().date());
                        },
                        [&] { return direct.list(); },
                        [&](int index, const AlertRow& expected) {
                            return direct.remove(index, expected);
                        }};
    return perform(request, alerts, nullptr);
}

} // namespace AlertCommand
