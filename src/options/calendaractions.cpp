#include "options/calendaractions.h"

#include "calendar/calendartransfer.h"
#include "store/ilvanesettings.h"
#include "options/optionshost.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/messagecontent.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// A refusal box stays readable: the first reasons, then how many more there are.
constexpr int ShownRefusals = 12;

QString refusalText(const QStringList& refusals) {
    QString text =
        QStringLiteral("Rien n'a été importé : ce calendrier contient ce qu'une ilvane ne peut pas "
                       "tenir.\r\n");
    for (int i = 0; i < refusals.size() && i < ShownRefusals; ++i)
        text += QStringLiteral("\r\n- ") + refusals[i];
    if (refusals.size() > ShownRefusals)
        text += QStringLiteral("\r\n… et %1 autre(s).").arg(refusals.size() - ShownRefusals);
    return text;
}

} // namespace

CalendarActions::CalendarActions(AppContext& context, OptionsHost& host) : context_(context), host_(host) {}

QString CalendarActions::profileName(const QString& selected) const {
    return selected.isEmpty() ? context_.state.ProfileFileName : selected;
}

QString CalendarActions::startFolder() const {
    const auto documents = IlvaneSettings(context_.platform.settings).documentsFolder();
    return documents && QFileInfo(*documents).isDir() ? *documents : QDir::homePath();
}

bool CalendarActions::exportProfile(const QString& selected) {
    const QString name = profileName(selected);
    if (name.isEmpty())
        return false;
    Dialogs& dialogs = context_.platform.dialogs;
    const auto path = dialogs.saveFileName(
        QStringLiteral("Exporter les ilvanes de « %1 »").arg(name),
        QDir(startFolder()).filePath(QFileInfo(name).completeBaseName() + QLatin1Char('.') + suffix()),
        filter(), suffix());
    if (!path)
        return false;
    const CalendarTransfer::ExportOutcome outcome = CalendarTransfer::exportProfile(
        context_.platform.files, context_.state.AppFolder + name, *path, context_.platform.clock.now());
    if (outcome.error) {
        dialogs.messageBox({*outcome.error, QStringLiteral("Erreur"), Dialogs::Icon::Critical});
        return false;
    }
    dialogs.messageBox({QStringLiteral("%1 ilvane(s) du profil « %2 » exportée(s) dans « %3 ».")
                            .arg(outcome.exported)
                            .arg(name, *path),
                        Dialogs::defaultTitle(), Dialogs::Icon::Information});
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
    const CalendarTransfer::ImportOutcome outcome =
        CalendarTransfer::importIntoProfile(context_.platform.files, context_.state.AppFolder + name, *path);
    if (outcome.error) {
        dialogs.messageBox({*outcome.error, QStringLiteral("Erreur"), Dialogs::Icon::Critical});
        return false;
    }
    if (!outcome.refusals.isEmpty()) {
        dialogs.messageBox({refusalText(outcome.refusals), QStringLiteral("Importation impossible"),
                            Dialogs::Icon::Warning});
        return false;
    }
    if (outcome.added.isEmpty()) {
        dialogs.messageBox({QStringLiteral("Ce calendrier ne contient aucune ilvane à importer."),
                            Dialogs::defaultTitle(), Dialogs::Icon::Information});
        return false;
    }
    // The list shows the profile in use: it follows its file at once.
    if (name == context_.state.ProfileFileName)
        host_.ReloadAlertList();
    QString report =
        QStringLiteral("%1 ilvane(s) importée(s) dans le profil « %2 ».").arg(outcome.added.size()).arg(name);
    // Only Ilvane's own records can start programs: the user should know that this calendar does.
    const auto launches =
        std::count_if(outcome.added.cbegin(), outcome.added.cend(), [](const AlertRecord& record) {
            return MessageContent::decode(record.MessageField).isLaunch();
        });
    if (launches > 0)
        report += QStringLiteral("\r\nDont %1 lancement(s) de fichier ou action(s) système.").arg(launches);
    dialogs.messageBox({report, Dialogs::defaultTitle(), Dialogs::Icon::Information});
    return true;
}
