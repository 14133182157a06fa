/*
 * Implements --exporter: the CalendarWork writes the active profile's alerts to an iCalendar file,
 * and a one-line summary is printed. When the report lists alerts left out, the summary still goes
 * to standard output. The count and the left-out alerts go to the error output, with the Partly
 * exit code.
 */
#include "profileverb.h"
#include "terminallines.h"
#include "verbs.h"

#include "calendar/calendartransfer.h"
#include "sync/syncparts.h"

#include <QFileInfo>

namespace {

// "--exporter FICHIER.ics": the active profile's alerts written to a calendar file; 3 when some alerts were
// left out.
class ExportVerb final : public ProfileVerb {
public:
    QString name() const override { return QStringLiteral("exporter"); }
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption(name(),
                                   QStringLiteral("Exporte les ilvanes du profil actif en calendrier."),
                                   QStringLiteral("FICHIER.ics"))};
    }
    Done check(const QCommandLineParser& parsed) const override {
        // Given twice, "--exporter a.ics --exporter b.ics" yields two values and is refused
        // instead of quietly using one of them.
        if (parsed.values(name()).size() > 1)
            return Refusal{QStringLiteral("l'option « --%1 » ne prend qu'un fichier").arg(name())};
        return Verb::check(parsed);
    }
    VerbAnswer runOn(const QCommandLineParser& parsed, const QString& program,
                     ProfileRoute& profile) const override {
        // The path is made absolute so that the summary names the file written: "out.ics" run from
        // /tmp prints "/tmp/out.ics".
        const QString calendarPath = QFileInfo(parsed.value(name())).absoluteFilePath();
        const std::unique_ptr<CalendarWork> work = SyncParts::calendarWork();
        const Refusable<CalendarTransfer::ExportReport> report =
            work->exportProfile(profile.path(), calendarPath);
        if (report.refused())
            return refused(program, report.refusal());
        TerminalLines output;
        // The suffix appears only when the report says the profile does not exist yet.
        output << QStringLiteral("%1 ilvane(s) du profil « %2 » exportée(s) dans « %3 »%4.")
                      .arg(report->exported)
                      .arg(profile.name(), calendarPath,
                           report->noProfile ? QStringLiteral(" (ce profil n'existe pas encore)")
                                             : QString());
        // No alerts left out means full success: summary only, exit code Done, empty error output.
        if (report->leftOut.isEmpty())
            return {ExitCodes::Done, output.text(), {}};
        return {ExitCodes::Partly, output.text(),
                errorLine(
                    program,
                    QStringLiteral("%1 ilvane(s) laissée(s) de côté, que l'éditeur d'Ilvane n'aurait pas pu "
                                   "écrire :")
                        .arg(report->leftOut.size()),
                    report->leftOut)};
    }
};

} // namespace

const Verb& Verbs::exportCalendar() {
    static const ExportVerb verb;
    return verb;
}
