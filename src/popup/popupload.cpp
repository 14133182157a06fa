/*
 * Works out what the alert popup shows at load, and names a message alert's kind from its stored
 * date and time fields.
 */
#include "popup/popupload.h"

#include "platform/frenchdates.h"
#include "store/blanks.h"

PopupLoad PopupLoad::compute(const AlertRecord& record, const QString& pendingLaunch,
                             bool showMainWindowAfterAlerts, const QDateTime& now) {
    PopupLoad load;
    if (showMainWindowAfterAlerts)
        load.command2Caption = PopupTexts::ShowMainWindow;
    load.dateLine = PopupTexts::dateLine(now);

    const QString& field = record.MessageField;
    const MessageContent content = MessageContent::decode(field);
    // The order of checks picks the mode: a system action first, then an unknown action, then a
    // pending command, else a plain message; a system action in the field wins even when a command
    // is pending.
    if (content.isSystemAction()) {
        load.action = content.action;
        const QString name = PopupTexts::systemActionName(load.action);
        load.mode = Mode::SystemActionCountdown;
        load.message = PopupTexts::systemActionCounting(name, StartSteps);
        load.type = name + QLatin1Char('.');
        return load; // a token is never run as a command
    }
    // The load keeps its defaults here: the design message and "Inconnu".
    if (content.unknownAction) {
        load.mode = Mode::UnknownAction;
        return load;
    }
    // Any non-empty pending command arms the file countdown; the field's text is only what is
    // shown, and the command started is the pending one.
    if (!pendingLaunch.isEmpty()) {
        load.mode = Mode::FileCountdown;
        load.fileShown = content.text;
        load.command = pendingLaunch;
        load.message = PopupTexts::launchAtLoad(load.fileShown, StartSteps);
        load.type = PopupTexts::LaunchType;
        return load;
    }
    load.message = Blanks::trim(field);
    load.type = messageType(record, now.date());
    return load;
}

QString PopupLoad::messageType(const AlertRecord& record, const QDate& today) {
    static const QString tous = QStringLiteral("Tous     ");
    static const QString start = QStringLiteral("Start");
    const QString& d9 = record.DateField;
    const QString& t5 = record.TimeField;
    const QString day = Blanks::trim(d9);

    // Every rule that holds replaces what an earlier one gave.
    QString type = PopupTexts::UnknownType;
    // Example: a date "Tous" padded to nine characters with time "Start" gives "A tous les
    // démarrages". A date field whose trimmed text ends in "is" or "es" overrides every earlier
    // rule, and its padding stays in the text.
    if (d9 == tous && t5 == start)
        type = QStringLiteral("A tous les démarrages");
    if (d9 == FrenchDates::shortDate(today) + QLatin1Char(' ') && t5 == start)
        type = QStringLiteral("A une date précise , au démarrage de la session");
    if (d9 != tous && t5 != start)
        type = QStringLiteral("A une date et a une heure précises");
    if (d9 == tous && t5 != start)
        type = QStringLiteral("Aujourd'hui, à une heure précise");
    if (day == QStringLiteral("jours"))
        type = QStringLiteral("Tous les jours");
    if (day.endsWith(QStringLiteral("is")) || day.endsWith(QStringLiteral("es")))
        type = QStringLiteral("Tous les ") + d9;
    return type;
}
