/*
 * Implements --importer, which adds the alerts of an iCalendar file to the active profile. runOn
 * asks the CalendarWork for an import plan. It stops early through notImported when nothing should
 * be written, then adds every planned record in one call to the profile's alert carrier. Every
 * refusal except an unreadable file carries the NothingImported prefix. Each added record is
 * echoed on standard output; entries the plan left out go to the error output with the Partly exit
 * code.
 */
#include "profileverb.h"
#include "terminallines.h"
#include "verbs.h"

#include "calendar/calendartransfer.h"
#include "store/blanks.h"
#include "sync/syncparts.h"

#include <QFileInfo>

namespace {

// Option name without dashes; NothingImported opens the message of every import that wrote
// nothing.
const QString AcceptLaunchesName = QStringLiteral("accepter-lancements");
const QString NothingImported = QStringLiteral("rien n'est importé : ");

// "--importer FICHIER.ics [--accepter-lancements]": the alerts a calendar holds, added to the active
// profile, through the running program when it runs for that folder. What is added and what is left out
// is printed; a calendar that would start programs is imported only when the user says so.
class ImportVerb final : public ProfileVerb {
public:
    QString name() const override { return QStringLiteral("importer"); }
    QList<QCommandLineOption> options() const override {
        return {
            QCommandLineOption(name(), QStringLiteral("Ajoute au profil actif les ilvanes d'un calendrier."),
                               QStringLiteral("FICHIER.ics")),
            QCommandLineOption(AcceptLaunchesName,
                               QStringLiteral("Avec --importer : accepte les lancements de programmes ou de "
                                              "fichiers et les actions système du calendrier."))};
    }
    QString help() const override {
        return QStringLiteral(
            "\nCalendriers iCalendar :\n"
            "  ilvane --exporter FICHIER.ics\n"
            "  ilvane --importer FICHIER.ics [--accepter-lancements]\n"
            "L'importation affiche chaque ilvane ajoutée et chaque entrée laissée de côté, avec sa raison.\n"
            "Un calendrier qui lancerait un programme, ouvrirait un fichier ou agirait sur l'ordinateur\n"
            "n'est importé qu'avec --accepter-lancements.\n"
            "Codes de sortie : 0 tout est importé (exporté) ; 3 une partie l'est, le reste est laissé de "
            "côté ;\n"
            "  2 rien n'est importé (calendrier refusé, aucune entrée utilisable, lancements non acceptés,\n"
            "  profil plein) ou options mal employées ; 1 un fichier n'a pas pu être lu ou écrit, ou un "
            "autre\n"
            "  programme garde le profil.\n");
    }
    Done check(const QCommandLineParser& parsed) const override {
        if (parsed.values(name()).size() > 1)
            return Refusal{QStringLiteral("l'option « --%1 » ne prend qu'un fichier").arg(name())};
        return Verb::check(parsed);
    }
    VerbAnswer runOn(const QCommandLineParser& parsed, const QString& program,
                     ProfileRoute& profile) const override {
        const QString calendarPath = QFileInfo(parsed.value(name())).absoluteFilePath();
        const std::unique_ptr<CalendarWork> work = SyncParts::calendarWork();
        const Refusable<CalendarImport::Plan> plan = work->planImport(calendarPath);
        // A calendar file that could not be read is reported with its own refusal and no prefix;
        // any other refusal of the plan is left to notImported.
        if (plan.refused() && plan.refusal().cause == Refusal::Cause::File)
            return refused(program, plan.refusal());
        // A returned answer ends the run before the profile is touched.
        if (auto answer = notImported(program, calendarPath, plan, parsed.isSet(AcceptLaunchesName)))
            return *answer;

        const QList<AlertRecord> records = plan->records();
        // All records go in one call; its refusal is reported with the NothingImported prefix and
        // the cause the carrier gave.
        const Refusable<int> added = profile.alerts().addRecords(records);
        if (added.refused())
            return refused(program, {NothingImported + added.reason(), added.refusal().cause});

        TerminalLines output;
        // Fields are trimmed of blanks for display only; the records were added as they stand.
        for (const AlertRecord& record : records)
            output << QStringLiteral("  %1 | %2 | %3")
                          .arg(Blanks::trim(record.DateField), Blanks::trim(record.TimeField),
                               Blanks::trim(record.MessageField));
        output << QStringLiteral("%1 ilvane(s) importée(s) dans le profil « %2 ».")
                      .arg(records.size())
                      .arg(profile.name());
        // Left-out entries do not undo the import: the added alerts stay, and the exit code
        // becomes Partly with the entries on the error output.
        const QStringList leftOut = plan->leftOut();
        if (leftOut.isEmpty())
            return {ExitCodes::Done, output.text(), {}};
        return {ExitCodes::Partly, output.text(),
                errorLine(program,
                          QStringLiteral("%1 entrée(s) du calendrier « %2 » laissée(s) de côté :")
                              .arg(leftOut.size())
                              .arg(calendarPath),
                          leftOut)};
    }

private:
    // The answer that ends an import before anything is written: a calendar refused whole, nothing in it
    // that can become an alert, or launches the user did not accept. Nothing when the plan is to be written.
    std::optional<VerbAnswer> notImported(const QString& program, const QString& calendarPath,
                                          const Refusable<CalendarImport::Plan>& planned,
                                          bool acceptLaunches) const {
        // The checks run in this order, and the first match decides: the whole calendar refused,
        // no entries, every entry left out, launches not accepted.
        if (planned.refused())
            return refused(
                program, {NothingImported + QStringLiteral("« %1 » : %2").arg(calendarPath, planned.reason()),
                          planned.refusal().cause});
        const CalendarImport::Plan& plan = *planned;
        if (plan.entries.isEmpty())
            return nothingImported(
                program, QStringLiteral("le calendrier « %1 » ne contient aucun événement ni aucune tâche")
                             .arg(calendarPath));
        const QStringList leftOut = plan.leftOut();
        // Equal sizes mean nothing usable: 5 entries with 5 left out are refused, while 5 entries
        // with 4 left out go on.
        if (leftOut.size() == plan.entries.size())
            return nothingImported(
                program,
                QStringLiteral("aucune entrée du calendrier « %1 » ne peut devenir une ilvane :")
                    .arg(calendarPath),
                leftOut);
        const QList<CalendarImport::Launch> launches = plan.launches();
        // With launches accepted, or none present, the plan is written as it stands.
        if (launches.isEmpty() || acceptLaunches)
            return std::nullopt;
        // Each launch is listed by its own line, so the user sees what would run before choosing
        // --accepter-lancements.
        QStringList named;
        for (const CalendarImport::Launch& launch : launches)
            named << launch.line();
        VerbAnswer answer =
            nothingImported(program,
                            QStringLiteral("le calendrier « %1 » ajouterait %2 ilvane(s) qui lancent "
                                           "un programme, ouvrent un fichier ou agissent sur "
                                           "l'ordinateur :")
                                .arg(calendarPath)
                                .arg(launches.size()),
                            named);
        // The hint follows the list of launches; entries that are left out whatever the choice
        // come after it, so one run shows everything that blocks a full import.
        answer.error +=
            (TerminalLines()
             << QStringLiteral(
                    "Pour les importer, si ce calendrier vient de votre propre exportation, ajoutez --%1.")
                    .arg(AcceptLaunchesName))
                .text();
        if (!leftOut.isEmpty())
            answer.error += errorLine(
                program,
                QStringLiteral("%1 entrée(s) laissée(s) de côté dans tous les cas :").arg(leftOut.size()),
                leftOut);
        return answer;
    }

    // Nothing is imported: why, then the entries that say it.
    static VerbAnswer nothingImported(const QString& program, const QString& why,
                                      const QStringList& entries = {}) {
        // Exit code Refused with nothing on standard output; the reason and its entries go to the
        // error output.
        return {ExitCodes::Refused, {}, errorLine(program, NothingImported + why, entries)};
    }
};

} // namespace

const Verb& Verbs::importCalendar() {
    static const ImportVerb verb;
    return verb;
}
