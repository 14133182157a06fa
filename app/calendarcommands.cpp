/*
 * Runs the calendar options of the command line and turns each outcome into an Answer that holds
 * the exit code, the standard output and the standard error. run checks how the options are
 * combined, then exportTo writes the active profile to an iCalendar file, or importFrom plans an
 * import, lets refused() stop it, and only then appends the plan's records to the profile. The
 * import reads and judges the calendar before it locates the profile's folder, so a refused import
 * leaves the folder as it was. Every printed line goes through Lines, which escapes control
 * characters in any text that comes from outside.
 */
#include "calendarcommands.h"

#include "calendar/calendartransfer.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/inisettingsstore.h"
#include "platform/systeminfo.h"
#include "platform/terminaltext.h"
#include "store/appfolder.h"
#include "store/blanks.h"
#include "store/ilvanesettings.h"
#include "store/startupsequence.h"

#include <QFileInfo>

namespace CalendarCommands {

namespace {

const QString ExportName = QStringLiteral("exporter");
const QString ImportName = QStringLiteral("importer");
const QString AcceptLaunchesName = QStringLiteral("accepter-lancements");

// These are the same codes the help text lists: 3 means some entries were written and the others
// were left out.
enum ExitCode { Done = 0, FileFailed = 1, Refused = 2, Partly = 3 };

// The profile file the start-up would load: the stored name, else the user's own.
struct ActiveProfile {
    QString name;
    QString path; // empty: the user has no folder for the program
};

// The stored profile name is used when StartupSequence finds it usable; otherwise the name is
// derived from the system user's name.
ActiveProfile activeProfile(FileSystem& files, const QString& folder) {
    IniSettingsStore settings(files, IniSettingsStore::Locations::fromEnvironment());
    QString name = StartupSequence::usableProfileName(IlvaneSettings(settings).profil());
    if (name.isEmpty())
        name = StartupSequence::defaultProfileName(LinuxSystemInfo().userName());
    const QString withSeparator = AppFolder::withSeparator(folder);
    // An empty withSeparator stands for no folder, so the path is left empty while the name is
    // still kept for messages.
    return {name, withSeparator.isEmpty() ? QString() : withSeparator + name};
}

// Lines for a terminal: each one's control characters shown as escapes, so that no text from a file can
// hide or fake a line.
class Lines {
public:
    Lines& operator<<(const QString& line) {
        // Each line is escaped before its newline is added, so the newline that ends it is the
        // only one Lines itself writes.
        text_ += TerminalText::shown(line) + QLatin1Char('\n');
        return *this;
    }
    Lines& items(const QStringList& lines) {
        // Each item becomes its own escaped line, indented under the line that announces the list.
        for (const QString& line : lines)
            *this << QStringLiteral("  - ") + line;
        return *this;
    }
    const QString& text() const { return text_; }

private:
    QString text_;
};

CommandLineOptions::Answer failed(const QString& program, int exitCode, const QString& reason) {
    // Only the error part is filled in: a failure writes nothing to standard output.
    return {exitCode, {}, (Lines() << QStringLiteral("%1 : %2").arg(program, reason)).text()};
}

// Options used wrongly: the reason, and where to look.
CommandLineOptions::Answer misused(const QString& program, const QString& reason) {
    Lines error;
    error << QStringLiteral("%1 : %2").arg(program, reason)
          << QStringLiteral("Essayez « %1 --help » pour la liste des options.").arg(program);
    return {Refused, {}, error.text()};
}

const QString NoFolder = QStringLiteral("aucun dossier pour les profils d'Ilvane (pas de dossier personnel)");

CommandLineOptions::Answer exportTo(const QString& program, const QString& calendarPath) {
    LinuxFileSystem files;
    // Exporting writes nothing in the program's folder: it is not created for it.
    const ActiveProfile profile = activeProfile(files, AppFolder::path());
    if (profile.path.isEmpty())
        return failed(program, FileFailed, NoFolder);
    const CalendarTransfer::ExportOutcome outcome =
        CalendarTransfer::exportProfile(files, profile.path, calendarPath, SystemClock().now());
    if (outcome.error)
        return failed(program, FileFailed, *outcome.error);
    Lines output;
    // For example, 4 alerts exported from profile « Travail » to /tmp/a.ics print "4 ilvane(s) du
    // profil « Travail » exportée(s) dans « /tmp/a.ics »." When the profile file does not exist
    // yet, a note is added.
    output << QStringLiteral("%1 ilvane(s) du profil « %2 » exportée(s) dans « %3 »%4.")
                  .arg(outcome.exported)
                  .arg(profile.name, calendarPath,
                       outcome.noProfile ? QStringLiteral(" (ce profil n'existe pas encore)") : QString());
    // Alerts that were left out turn the result into Partly (3), with the export line on standard
    // output and the list on standard error.
    if (outcome.leftOut.isEmpty())
        return {Done, output.text(), {}};
    Lines error;
    error << QStringLiteral("%1 : %2 ilvane(s) laissée(s) de côté, que l'éditeur d'Ilvane n'aurait pas pu "
                            "écrire :")
                 .arg(program)
                 .arg(outcome.leftOut.size());
    error.items(outcome.leftOut);
    return {Partly, output.text(), error.text()};
}

// The answer that ends an import before anything is written: a calendar refused whole, nothing in it that
// can become an alert, or launches the user did not accept. Nothing when the plan is to be written.
std::optional<CommandLineOptions::Answer> refused(const QString& program, const QString& calendarPath,
                                                  const CalendarImport::Plan& plan, bool acceptLaunches) {
    const QString nothing = QStringLiteral("%1 : rien n'est importé : ").arg(program);
    Lines error;
    // The checks run in a fixed order: a calendar refused whole, then an empty calendar, then
    // every entry left out, then launches that were not accepted.
    if (!plan.refusal.isEmpty()) {
        error << nothing + QStringLiteral("« %1 » : %2").arg(calendarPath, plan.refusal);
        return CommandLineOptions::Answer{Refused, {}, error.text()};
    }
    if (plan.entries.isEmpty()) {
        error << nothing + QStringLiteral("le calendrier « %1 » ne contient aucun événement ni aucune tâche")
                               .arg(calendarPath);
        return CommandLineOptions::Answer{Refused, {}, error.text()};
    }
    const QStringList leftOut = plan.leftOut();
    // Equal counts mean that no entry can become an alert. For example, 5 entries with 5 left out
    // are refused here, while 5 entries with 2 left out go on.
    if (leftOut.size() == plan.entries.size()) {
        error << nothing + QStringLiteral("aucune entrée du calendrier « %1 » ne peut devenir une ilvane :")
                               .arg(calendarPath);
        error.items(leftOut);
        return CommandLineOptions::Answer{Refused, {}, error.text()};
    }
    const QList<CalendarImport::Launch> launches = plan.launches();
    // A plan with no launches, or one the user accepted, goes on to be written.
    if (launches.isEmpty() || acceptLaunches)
        return std::nullopt;
    error << nothing +
                 QStringLiteral("le calendrier « %1 » ajouterait %2 ilvane(s) qui lancent un programme, "
                                "ouvrent un fichier ou agissent sur l'ordinateur :")
                     .arg(calendarPath)
                     .arg(launches.size());
    QStringList named;
    for (const CalendarImport::Launch& launch : launches)
        named << launch.line();
    error.items(named);
    error << QStringLiteral(
                 "Pour les importer, si ce calendrier vient de votre propre exportation, ajoutez --%1.")
                 .arg(AcceptLaunchesName);
    // Entries left out for other reasons are listed too, so the user sees them all before running
    // the command again with the flag.
    if (!leftOut.isEmpty()) {
        error << QStringLiteral("%1 : %2 entrée(s) laissée(s) de côté dans tous les cas :")
                     .arg(program)
                     .arg(leftOut.size());
        error.items(leftOut);
    }
    return CommandLineOptions::Answer{Refused, {}, error.text()};
}

CommandLineOptions::Answer importFrom(const QString& program, const QString& calendarPath,
                                      bool acceptLaunches) {
    LinuxFileSystem files;
    // A failure to read the calendar is a file failure (1); nothing has been touched yet.
    const CalendarTransfer::ImportPlan planned = CalendarTransfer::planImport(files, calendarPath);
    if (planned.error)
        return failed(program, FileFailed, *planned.error);
    if (auto answer = refused(program, calendarPath, planned.plan, acceptLaunches))
        return *answer;

    // locate is used here, not path as in exportTo, because the import writes into the folder.
    const ActiveProfile profile = activeProfile(files, AppFolder::locate());
    if (profile.path.isEmpty())
        return failed(program, FileFailed, NoFolder);
    // The records are taken once, so the lines printed below are exactly the ones that were
    // appended.
    const QList<AlertRecord> records = planned.plan.records();
    const CalendarTransfer::AppendOutcome outcome =
        CalendarTransfer::appendToProfile(files, profile.path, records);
    if (outcome.error)
        return failed(program, FileFailed, *outcome.error);
    if (!outcome.refusal.isEmpty())
        return failed(program, Refused, QStringLiteral("rien n'est importé : %1").arg(outcome.refusal));

    Lines output;
    // Each imported alert is printed as its trimmed date, time and message, joined by " | ".
    for (const AlertRecord& record : records)
        output << QStringLiteral("  %1 | %2 | %3")
                      .arg(Blanks::trim(record.DateField), Blanks::trim(record.TimeField),
                           Blanks::trim(record.MessageField));
    output << QStringLiteral("%1 ilvane(s) importée(s) dans le profil « %2 ».")
                  .arg(records.size())
                  .arg(profile.name);
    // The left-out entries come from the plan, because appending only sees the records that can be
    // written.
    const QStringList leftOut = planned.plan.leftOut();
    if (leftOut.isEmpty())
        return {Done, output.text(), {}};
    Lines error;
    error << QStringLiteral("%1 : %2 entrée(s) du calendrier « %3 » laissée(s) de côté :")
                 .arg(program)
                 .arg(leftOut.size())
                 .arg(calendarPath);
    error.items(leftOut);
    return {Partly, output.text(), error.text()};
}

} // namespace

QList<QCommandLineOption> options() {
    return {
        QCommandLineOption(ExportName, QStringLiteral("Exporte les ilvanes du profil actif en calendrier."),
                           QStringLiteral("FICHIER.ics")),
        QCommandLineOption(ImportName, QStringLiteral("Ajoute au profil actif les ilvanes d'un calendrier."),
                           QStringLiteral("FICHIER.ics")),
        QCommandLineOption(AcceptLaunchesName,
                           QStringLiteral("Avec --importer : accepte les lancements de programmes ou de "
                                          "fichiers et les actions système du calendrier."))};
}

QString help() {
    return QStringLiteral(
        "\nCalendriers iCalendar :\n"
        "  ilvane --exporter FICHIER.ics\n"
        "  ilvane --importer FICHIER.ics [--accepter-lancements]\n"
        "L'importation affiche chaque ilvane ajoutée et chaque entrée laissée de côté, avec sa raison.\n"
        "Un calendrier qui lancerait un programme, ouvrirait un fichier ou agirait sur l'ordinateur\n"
        "n'est importé qu'avec --accepter-lancements.\n"
        "Codes de sortie : 0 tout est importé (exporté) ; 3 une partie l'est, le reste est laissé de côté ;\n"
        "  2 rien n'est importé (calendrier refusé, aucune entrée utilisable, lancements non acceptés,\n"
        "  profil plein) ou options mal employées ; 1 un fichier n'a pas pu être lu ou écrit.\n");
}

std::optional<CommandLineOptions::Answer> run(const QCommandLineParser& parser, const QString& program) {
    const bool exporting = parser.isSet(ExportName);
    const bool importing = parser.isSet(ImportName);
    const bool acceptLaunches = parser.isSet(AcceptLaunchesName);
    // With no calendar option set, the caller goes on to the other options.
    if (!exporting && !importing && !acceptLaunches)
        return std::nullopt;
    if (exporting && importing)
        return misused(program,
                       QStringLiteral("les options « --exporter » et « --importer » ne vont pas ensemble"));
    // --accepter-lancements is only allowed together with --importer, whether or not --exporter is
    // given.
    if (acceptLaunches && !importing)
        return misused(program,
                       QStringLiteral("l'option « --%1 » va avec --importer").arg(AcceptLaunchesName));
    // QCommandLineParser gives one value for each time the option appears, so repeating it is
    // caught here.
    const QStringList values = parser.values(exporting ? ExportName : ImportName);
    if (values.size() > 1)
        return misused(program, QStringLiteral("l'option « --%1 » ne prend qu'un fichier")
                                    .arg(exporting ? ExportName : ImportName));
    // The path is made absolute against the current directory, so every message names the full
    // file.
    const QString calendarPath = QFileInfo(values.first()).absoluteFilePath();
    return exporting ? exportTo(program, calendarPath) : importFrom(program, calendarPath, acceptLaunches);
}

} // namespace CalendarCommands
