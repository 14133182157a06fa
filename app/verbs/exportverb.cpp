#include "activeprofile.h"
#include "terminallines.h"
#include "verbs.h"

#include "calendar/calendartransfer.h"
#include "sync/syncparts.h"

#include <QFileInfo>

namespace {

// "--exporter FICHIER.ics": the active profile's alerts written to a calendar file. The codes: 0 done, 3
// some alerts left out, 1 a file could not be read or written.
class ExportVerb final : public Verb {
public:
    QString name() const override { return QStringLiteral("exporter"); }
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption(name(),
                                   QStringLiteral("Exporte les ilvanes du profil actif en calendrier."),
                                   QStringLiteral("FICHIER.ics"))};
    }
    Done check(const QCommandLineParser& parsed) const override {
        if (parsed.values(name()).size() > 1)
            return Refusal{QStringLiteral("l'option « --%1 » ne prend qu'un fichier").arg(name())};
        return Verb::check(parsed);
    }
    VerbAnswer run(const QCommandLineParser& parsed, const QString& program) const override {
        const QString calendarPath = QFileInfo(parsed.value(name())).absoluteFilePath();
        const Refusable<ActiveProfile> profile = ActiveProfile::find();
        if (profile.refused())
            return failed(program, profile.reason());
        const std::unique_ptr<CalendarWork> work = SyncParts::calendarWork();
        const Refusable<CalendarTransfer::ExportReport> report =
            work->exportProfile(profile->path, calendarPath);
        if (report.refused())
            return failed(program, report.reason());
        TerminalLines output;
        output << QStringLiteral("%1 ilvane(s) du profil « %2 » exportée(s) dans « %3 »%4.")
                      .arg(report->exported)
                      .arg(profile->name, calendarPath,
                           report->noProfile ? QStringLiteral(" (ce profil n'existe pas encore)")
                                             : QString());
        if (report->leftOut.isEmpty())
            return {0, output.text(), {}};
        TerminalLines error;
        error << QStringLiteral(
                     "%1 : %2 ilvane(s) laissée(s) de côté, que l'éditeur d'Ilvane n'aurait pas pu "
                     "écrire :")
                     .arg(program)
                     .arg(report->leftOut.size());
        error.items(report->leftOut);
        return {3, output.text(), error.text()};
    }

private:
    static VerbAnswer failed(const QString& program, const QString& reason) {
        return {1, {}, (TerminalLines() << QStringLiteral("%1 : %2").arg(program, reason)).text()};
    }
};

} // namespace

const Verb& Verbs::exportCalendar() {
    static const ExportVerb verb;
    return verb;
}
