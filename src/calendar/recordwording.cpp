/*
 * Turns a stored alert into the summary and description a calendar entry gets, and normalises
 * texts for showing and for comparing. `of` decodes the record's message field once and picks the
 * wording by its kind: a message keeps its text, a media launch and a program launch name the
 * decoded text, and each system action gets a fixed French wording.
 */
#include "calendar/recordwording.h"

#include "store/messagecontent.h"

RecordWording RecordWording::of(const AlertRecord& record) {
    const MessageContent content = MessageContent::decode(record.MessageField);
    if (content.kind == MessageContent::Kind::Message)
        return {content.text, {}, true};
    if (content.kind == MessageContent::Kind::MediaLaunch)
        return {
            QStringLiteral("Lecture de ") + content.text,
            QStringLiteral("Ilvane ouvre le fichier « %1 » avec le lecteur de médias.").arg(content.text)};
    switch (content.action) {
    case MessageContent::SystemAction::ShutDown:
        return {QStringLiteral("Arrêt de l'ordinateur"), QStringLiteral("Ilvane éteint l'ordinateur.")};
    case MessageContent::SystemAction::Restart:
        return {QStringLiteral("Redémarrage de l'ordinateur"),
                QStringLiteral("Ilvane redémarre l'ordinateur.")};
    case MessageContent::SystemAction::Sleep:
        return {QStringLiteral("Mise en veille de l'ordinateur"),
                QStringLiteral("Ilvane met l'ordinateur en veille.")};
    case MessageContent::SystemAction::Disconnect:
        return {QStringLiteral("Fermeture de la session"), QStringLiteral("Ilvane ferme la session.")};
    case MessageContent::SystemAction::None:
        break;
    }
    // Any kind that is neither a message nor a media launch, and has no system action, ends here
    // and reads as a program launch.
    return {QStringLiteral("Lancement de ") + content.text,
            QStringLiteral("Ilvane lance le programme « %1 ».").arg(content.text)};
}

QString RecordWording::displayed(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // After CR LF pairs become line feeds, a lone carriage return is a control character and is
    // dropped, so "a\rb" shows as "ab".
    shown.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\t');
    });
    return shown;
}

QString RecordWording::compared(const QString& summary) {
    QString text = summary;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Unlike displayed, a lone carriage return here becomes a line feed rather than vanishing, so
    // "a\rb" compares as "a\nb".
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.trimmed();
}
