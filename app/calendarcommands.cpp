#include "calendarcommands.h"

#include "calendar/calendartransfer.h"
#include "store/ilvanesettings.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/inisettingsstore.h"
#include "platform/systeminfo.h"
#include "store/appfolder.h"
#include "store/blanks.h"
#include "store/startupsequence.h"

#include <QFileInfo>

namespace CalendarCommands {

namespace {

const QString ExportName = QStringLiteral("exporter");
const QString ImportName = QStringLiteral("importer");

// The profile file the start-up would load: the stored name, else the user's own.
struct ActiveProfile {
    QString name;
    QString path; // empty: the user has no folder for the program
};

ActiveProfile activeProfile(FileSystem& files) {
    IniSettingsStore settings(files, IniSettingsStore::Locations::fromEnvironment());
    QString name = StartupSequence::usableProfileName(IlvaneSettings(settings).profil());
    if (name.isEmpty())
        name = StartupSequence::defaultProfileName(LinuxSystemInfo().userName());
    const QString folder = AppFolder::withSeparator(AppFolder::locate());
    return {name, folder.isEmpty() ? QString() : folder + name};
}

CommandLineOptions::Answer failed(const QString& program, int exitCode, const QString& reason) {
    return {exitCode, {}, QStringLiteral("%1 : %2\n").arg(program, reason)};
}

QString oneLine(const QString& text) {
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ⏎ "));
}

CommandLineOptions::Answer exportTo(const QString& program, const QString& calendarPath) {
    LinuxFileSystem files;
    const ActiveProfile profile = activeProfile(files);
    if (profile.path.isEmpty())
        return failed(program, 1,
                      QStringLiteral("aucun dossier pour les profils d'Ilvane (pas de dossier personnel)"));
    const CalendarTransfer::ExportOutcome outcome =
        CalendarTransfer::exportProfile(files, profile.path, calendarPath, SystemClock().now());
    if (outcome.error)
        return failed(program, 1, *outcome.error);
    return {0,
            QStringLiteral("%1 ilvane(s) du profil « %2 » exportée(s) dans « %3 ».\n")
                .arg(outcome.exported)
                .arg(profile.name, calendarPath),
            {}};
}

CommandLineOptions::Answer importFrom(const QString& program, const QString& calendarPath) {
    LinuxFileSystem files;
    const ActiveProfile profile = activeProfile(files);
    if (profile.path.isEmpty())
        return failed(program, 1,
                      QStringLiteral("aucun dossier pour les profils d'Ilvane (pas de dossier personnel)"));
    const CalendarTransfer::ImportOutcome outcome =
        CalendarTransfer::importIntoProfile(files, profile.path, calendarPath);
    if (outcome.error)
        return failed(program, 1, *outcome.error);
    if (!outcome.refusals.isEmpty()) {
        QString error =
            QStringLiteral("%1 : rien n'est importé : le calendrier « %2 » contient ce qu'une ilvane ne "
                           "peut pas tenir :\n")
                .arg(program, calendarPath);
        for (const QString& refusal : outcome.refusals)
            error += QStringLiteral("  - %1\n").arg(refusal);
        return {2, {}, error};
    }
    QString output;
    for (const AlertRecord& record : outcome.added)
        output += QStringLiteral("  %1 | %2 | %3\n")
                      .arg(Blanks::trim(record.DateField), Blanks::trim(record.TimeField),
                           oneLine(Blanks::trim(record.MessageField)));
    output += QStringLiteral("%1 ilvane(s) importée(s) dans le profil « %2 ».\n")
                  .arg(outcome.added.size())
                  .arg(profile.name);
    if (outcome.leftOut > 0)
        output += QStringLiteral("%1 événement(s) annulé(s) ou tâche(s) terminée(s) laissé(s) de côté.\n")
                      .arg(outcome.leftOut);
    return {0, output, {}};
}

} // namespace

QList<QCommandLineOption> options() {
    QCommandLineOption exportOption(ExportName,
                                    QStringLiteral("Exporte les ilvanes du profil actif en calendrier."),
                                    QStringLiteral("FICHIER.ics"));
    QCommandLineOption importOption(ImportName,
                                    QStringLiteral("Ajoute au profil actif les ilvanes d'un calendrier."),
                                    QStringLiteral("FICHIER.ics"));
    return {exportOption, importOption};
}

std::optional<CommandLineOptions::Answer> run(const QCommandLineParser& parser, const QString& program) {
    const bool exporting = parser.isSet(ExportName);
    const bool importing = parser.isSet(ImportName);
    if (!exporting && !importing)
        return std::nullopt;
    if (exporting && importing)
        return failed(program, 2,
                      QStringLiteral("les options « --exporter » et « --importer » ne vont pas ensemble\n"
                                     "Essayez « %1 --help » pour la liste des options.")
                          .arg(program));
    const QStringList values = parser.values(exporting ? ExportName : ImportName);
    if (values.size() > 1)
        return failed(program, 2,
                      QStringLiteral("l'option « --%1 » ne prend qu'un fichier")
                          .arg(exporting ? ExportName : ImportName));
    const QString calendarPath = QFileInfo(values.first()).absoluteFilePath();
    return exporting ? exportTo(program, calendarPath) : importFrom(program, calendarPath);
}

} // namespace CalendarCommands
