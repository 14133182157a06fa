#include "activeprofile.h"
#include "terminallines.h"
#include "verbs.h"

#include "platform/filesystem.h"
#include "remote/alertbus.h"
#include "store/appfolder.h"
#include "sync/syncparts.h"
#include "sync/syncstate.h"

#include <QEventLoop>

namespace {

// The code the command ends with: 0 synced, 2 refused (no calendar set, many deletions to confirm), 3 the
// server away or refusing, or changes it did not take, 1 a file that could not be read or written, or the
// profile busy with another writer.
int exitCodeOf(const Refusal& refusal) {
    switch (refusal.cause) {
    case Refusal::Cause::Refused:
    case Refusal::Cause::Confirmation:
        return 2;
    case Refusal::Cause::Busy:
        return 1;
    case Refusal::Cause::Temporary:
    case Refusal::Cause::Remote:
        return 3;
    case Refusal::Cause::File:
        break;
    }
    return 1;
}

// "--synchroniser": one sync of the active profile with its calendar, now; through the running program
// when it runs for this folder, so that two syncs of one profile never run at once.
class SyncVerb final : public Verb {
public:
    QString name() const override { return QStringLiteral("synchroniser"); }
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption(
            name(), QStringLiteral("Synchronise maintenant le profil actif avec son agenda."))};
    }
    VerbAnswer run(const QCommandLineParser&, const QString& program) const override {
        const Refusable<ActiveProfile> profile = ActiveProfile::find();
        if (profile.refused())
            return failed(program, profile.refusal());
        if (AlertBusClient::servesFolder(AppFolder::path())) {
            const Refusable<QString> report = AlertBusClient::synchronize();
            if (report.refused())
                return failed(program, report.refusal());
            return {0, (TerminalLines() << QStringLiteral("Synchronisé : %1").arg(*report)).text(), {}};
        }

        LinuxFileSystem files;
        const Refusable<std::optional<SyncState>> state = SyncState::load(files, profile->path);
        if (state.refused())
            return failed(program, state.refusal());
        if (!*state)
            return failed(program,
                          Refusal{QStringLiteral("le profil « %1 » n'est relié à aucun agenda : donnez-en "
                                                 "un avec --calendrier-distant URL")
                                      .arg(profile->name)});
        const std::unique_ptr<CalendarWork> work = SyncParts::calendarWork();
        std::optional<Refusable<SyncResult>> result;
        QEventLoop loop;
        work->sync({profile->path, false}, [&](const Refusable<SyncResult>& ended) {
            result = ended;
            loop.quit();
        });
        if (!result)
            loop.exec();
        if (result->refused())
            return failed(program, result->refusal());
        return {0,
                (TerminalLines()
                 << QStringLiteral("Synchronisé : %1").arg((*result)->report().join(QLatin1Char('\n'))))
                    .text(),
                {}};
    }

private:
    static VerbAnswer failed(const QString& program, const Refusal& refusal) {
        return {exitCodeOf(refusal),
                {},
                (TerminalLines() << QStringLiteral("%1 : %2").arg(program, refusal.reason)).text()};
    }
};

} // namespace

const Verb& Verbs::synchronize() {
    static const SyncVerb verb;
    return verb;
}
