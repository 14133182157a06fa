/*
 * Exports a profile's alerts to a calendar file and imports a calendar's entries into a profile,
 * each through a file dialog and message boxes. Both actions resolve the profile through
 * profileName, open their dialog in startFolder, and hand the file work to the CalendarWork that
 * work_ returns at the moment of the call. An import runs in a fixed order: plan the file, stop on
 * an empty or unusable plan, confirm the left-out entries, confirm the launches, then write
 * through ScriptedAlerts. Each stop before the write shows a message and returns false with the
 * profile untouched.
 */
#include "options/calendaractions.h"

#include "calendar/calendartransfer.h"
#include "options/optionshost.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "remote/scriptedalerts.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/ilvanesettings.h"
#include "sync/calendarwork.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A box stays readable: the first lines, then how many more there are.
constexpr int ShownLines = 12;

// Builds the list part of a message: each line starts on a new line with "- ", at most ShownLines
// of them. For example, 15 lines give the first 12, then a line saying 3 more. An empty list gives
// an empty string.
QString listed(const QStringList& lines) {
    QString text;
    for (int i = 0; i < lines.size() && i < ShownLines; ++i)
        text += QStringLiteral("\r\n- ") + lines[i];
    if (lines.size() > ShownLines)
        text += QStringLiteral("\r\n… et %1 autre(s).").arg(lines.size() - ShownLines);
    return text;
}

// One line per launch, in the plan's order, so that listed can cap them like any other list.
QStringList launchLines(const QList<CalendarImport::Launch>& launches) {
    QStringList lines;
    for (const CalendarImport::Launch& launch : launches)
        lines << launch.line();
    return lines;
}

} // namespace

// work_ is kept as a getter and called afresh on each export or import, so the CalendarWork is
// obtained only when a file is actually read or written.
CalendarActions::CalendarActions(AppContext& context, OptionsHost& host, std::function<CalendarWork&()> work)
    : context_(context), host_(host), work_(std::move(work)) {}

QString CalendarActions::profileName(const QString& selected) const {
    // An empty selection falls back to the profile in use; if that is empty too, both actions
    // return false without showing any dialog.
    return selected.isEmpty() ? context_.state.ProfileFileName : selected;
}

QString CalendarActions::startFolder() const {
    const auto documents = IlvaneSettings(context_.platform.settings).documentsFolder();
    // The documents folder is optional; it is used only when it is set and still a folder on disk,
    // otherwise the dialogs open in the home folder.
    return documents && QFileInfo(*documents).isDir() ? *documents : QDir::homePath();
}

bool CalendarActions::exportProfile(const QString& selected) {
    const QString name = profileName(selected);
    if (name.isEmpty())
        return false;
    Dialogs& dialogs = context_.platform.dialogs;
    // The suggested name is the start folder, the profile's complete base name and ".ics": for
    // example, "work.profile" becomes "work.ics". Only the last suffix is dropped.
    const auto path = dialogs.saveFileName(
        QStringLiteral("Exporter les ilvanes de « %1 »").arg(name),
        QDir(startFolder()).filePath(QFileInfo(name).completeBaseName() + QLatin1Char('.') + suffix()),
        filter(), suffix());
    // A cancelled dialog gives no path: nothing is exported, no message is shown and the result is
    // false.
    if (!path)
        return false;
    // The profile file is AppFolder and the profile name joined by plain concatenation, the same
    // path the import writes to.
    const Refusable<CalendarTransfer::ExportReport> outcome =
        work_().exportProfile(context_.state.AppFolder + name, *path);
    // A refusal shows its reason as a critical error, and the calendar counts as not written.
    if (outcome.refused()) {
        dialogs.messageBox({outcome.reason(), QStringLiteral("Erreur"), Dialogs::Icon::Critical});
        return false;
    }
    QString report = QStringLiteral("%1 ilvane(s) du profil « %2 » exportée(s) dans « %3 ».")
                         .arg(outcome->exported)
                         .arg(name, *path);
    // Entries that could not be exported are counted and listed and turn the box into a warning,
    // but the export still returns true because the file was written.
    if (!outcome->leftOut.isEmpty())
        report +=
            QStringLiteral("\r\n\r\n%1 ilvane(s) laissée(s) de côté, que l'éditeur d'Ilvane n'aurait pas "
                           "pu écrire :")
                .arg(outcome->leftOut.size()) +
            listed(outcome->leftOut);
    dialogs.messageBox({report, Dialogs::defaultTitle(),
                        outcome->leftOut.isEmpty() ? Dialogs::Icon::Information : Dialogs::Icon::Warning});
    return true;
}

bool CalendarActions::importCalendar(const QString& selected) {
    const QString name = profileName(selected);
    if (name.isEmpty())
        return false;
    Dialogs& dialogs = context_.platform.dialogs;
    const auto path = dialogs.openFileName(QStringLiteral("Importer un calendrier dans « %1 »").arg(name),
                                           startFolder(), filter());
    if (!path)
        return false;
    // Planning reads and checks the calendar only; the profile is not touched until addRecords.
    const Refusable<CalendarImport::Plan> planned = work_().planImport(*path);
    const QString impossible = QStringLiteral("Importation impossible");
    if (planned.refused()) {
        // A refusal caused by the file shows its reason as an error as it stands; any other cause
        // is wrapped in a "nothing imported" warning.
        if (planned.refusal().cause == Refusal::Cause::File)
            dialogs.messageBox({planned.reason(), QStringLiteral("Erreur"), Dialogs::Icon::Critical});
        else
            dialogs.messageBox({QStringLiteral("Rien n'a été importé : %1.").arg(planned.reason()),
                                impossible, Dialogs::Icon::Warning});
        return false;
    }
    const CalendarImport::Plan& plan = *planned;
    // A calendar with no entries at all is reported as information rather than a warning, since
    // nothing went wrong.
    if (plan.entries.isEmpty()) {
        dialogs.messageBox({QStringLiteral("Ce calendrier ne contient aucune ilvane à importer."),
                            Dialogs::defaultTitle(), Dialogs::Icon::Information});
        return false;
    }
    // records are the entries that can become alerts and leftOut names the others. When none can
    // be converted, the left-out entries are listed and the import stops.
    const QList<AlertRecord> records = plan.records();
    const QStringList leftOut = plan.leftOut();
    if (records.isEmpty()) {
        dialogs.messageBox({QStringLiteral("Rien n'a été importé : aucune entrée de ce calendrier ne peut "
                                           "devenir une ilvane.\r\n") +
                                listed(leftOut),
                            impossible, Dialogs::Icon::Warning});
        return false;
    }
    // The question is asked only when some entries are left out. Its default answer is Import, so
    // Enter accepts; Cancel or closing the box stops the import.
    if (!leftOut.isEmpty() &&
        dialogs.messageBox(
            {QStringLiteral("%1 entrée(s) de ce calendrier ne peuvent pas devenir des ilvanes et "
                            "seront laissées de côté :\r\n")
                     .arg(leftOut.size()) +
                 listed(leftOut) +
                 QStringLiteral("\r\n\r\nImporter les %1 autre(s) dans le profil « %2 » ?")
                     .arg(records.size())
                     .arg(name),
             QStringLiteral("Importer un calendrier"), Dialogs::Icon::Warning, Dialogs::Buttons::ImportCancel,
             Dialogs::Answer::Import}) != Dialogs::Answer::Import)
        return false;
    // A calendar from anyone could start programs at the next start: the user says so first.
    if (const QList<CalendarImport::Launch> launches = plan.launches();
        !launches.isEmpty() &&
        dialogs.messageBox(
            {QStringLiteral("Ce calendrier ajouterait au profil « %1 » %2 ilvane(s) qui lancent un "
                            "programme, ouvrent un fichier ou agissent sur l'ordinateur :\r\n")
                     .arg(name)
                     .arg(launches.size()) +
                 listed(launchLines(launches)) +
                 QStringLiteral("\r\n\r\nN'acceptez que si ce calendrier vient de votre propre "
                                "exportation. Importer ces lancements ?"),
             QStringLiteral("Lancements dans un calendrier"), Dialogs::Icon::Question,
             Dialogs::Buttons::YesNo, Dialogs::Answer::No}) != Dialogs::Answer::Yes)
        return false;

    // The profile is opened on the same AppFolder plus name path as the export, with the
    // platform's files and clock.
    ScriptedAlerts profile(context_.platform.files, context_.state.AppFolder + name, context_.platform.clock);
    // A refusal of cause Refused is shown as a "nothing imported" warning; any other cause shows
    // its reason as a critical error. Either way the import returns false.
    if (const Refusable<int> added = profile.addRecords(records); added.refused()) {
        if (added.refusal().cause == Refusal::Cause::Refused)
            dialogs.messageBox({QStringLiteral("Rien n'a été importé : %1").arg(added.reason()), impossible,
                                Dialogs::Icon::Warning});
        else
            dialogs.messageBox({added.reason(), QStringLiteral("Erreur"), Dialogs::Icon::Critical});
        return false;
    }
    // The list shows the profile in use: it follows its file at once.
    if (name == context_.state.ProfileFileName)
        host_.ReloadAlertList();
    // The report counts the records and, when some entries were skipped, adds how many were left
    // out.
    QString report =
        QStringLiteral("%1 ilvane(s) importée(s) dans le profil « %2 ».").arg(records.size()).arg(name);
    if (!leftOut.isEmpty())
        report += QStringLiteral("\r\n%1 entrée(s) laissée(s) de côté.").arg(leftOut.size());
    dialogs.messageBox({report, Dialogs::defaultTitle(), Dialogs::Icon::Information});
    return true;
}
