#include "profileverb.h"
#include "terminallines.h"
#include "verbs.h"

#include "platform/filesystem.h"
#include "remote/alertbus.h"
#include "sync/syncparts.h"
#include "sync/syncstate.h"

#include <QEventLoop>

namespace {

// "--synchroniser": one sync of the active profile with its calendar, now; through the running program
// when it runs for this folder, so that two syncs of one profile never run at once. How it ended is told
// by the answer alone: many deletions to confirm come as a refusal of their own cause.
class SyncVerb final : public ProfileVerb {
public:
    QString name() const override { return QStringLiteral("synchroniser"); }
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption(
            name(), QStringLiteral("Synchronise maintenant le profil actif avec son agenda."))};
    }
    VerbAnswer runOn(const QCommandLineParser&, const QString& program,
                     ProfileRoute& profile) const override {
        if (profile.throughTheProgram()) {
            const Refusable<QString> report = AlertBusClient::synchronize();
            if (report.refused())
                return refused(program, report.refusal());
            return synced(*report);
        }
        // Only whether the profile has a calendar: the sync reads its state itself.
        if (!LinuxFileSystem().exists(SyncState::pathFor(profile.path())))
            return refused(program,
                           {QStringLiteral("le profil « %1 » n'est relié à aucun agenda : donnez-en un "
                                           "avec --calendrier-distant URL")
                                .arg(profile.name())});
        const std::unique_ptr<CalendarWork> work = SyncParts::calendarWork();
        std::optional<Refusable<SyncResult>> result;
        QEventLoop loop;
        work->sync({profile.path(), false}, [&](const Refusable<SyncResult>& ended) {
            result = ended;
            loop.quit();
        });
        if (!result)
            loop.exec();
        if (result->refused())
            return refused(program, result->refusal());
        return synced((*result)->report().join(QLatin1Char('\n')));
    }

protected:
    ExitCodes::Reach reach() const override { return ExitCodes::Reach::CalendarServer; }

private:
    static VerbAnswer synced(const QString& report) {
        return {
            ExitCodes::Done, (TerminalLines() << QStringLiteral("Synchronisé : %1").arg(report)).text(), {}};
    }
};

} // namespace

const Verb& Verbs::synchronize() {
    static const SyncVerb verb;
    return verb;
}
