/*
 * Replays the alert editor's save on a date, a time and a message, and compares the result with a
 * given record. saved() first screens the message for stray control characters and badly written
 * launch paths. It then hands the texts to AlertTexts::savedRow. check() runs saved() on a
 * record's trimmed fields and refuses the record unless the row the save makes has the record's
 * bytes exactly.
 */
#include "calendar/editorrecord.h"

#include "platform/terminaltext.h"
#include "store/alerttexts.h"
#include "store/blanks.h"
#include "store/messagecontent.h"

#include <algorithm>

namespace EditorRecord {

namespace {

// C0 controls (below U+0020), DEL, and the C1 range up to U+009F.
bool isControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The first control character of a message that the editor's box would not have held, if any.
std::optional<qsizetype> strayControl(const QString& message) {
    // A tab passes, and a carriage return passes only with the line feed right after it, both
    // skipped at once. A lone line feed, a lone carriage return or any other control is returned
    // by its index: for "a\r\nb\n" the answer is 4.
    for (qsizetype i = 0; i < message.size(); ++i) {
        const char16_t c = message[i].unicode();
        if (!isControl(c) || c == u'\t')
            continue;
        if (c == u'\r' && i + 1 < message.size() && message[i + 1] == QLatin1Char('\n')) {
            ++i;
            continue;
        }
        return i;
    }
    return std::nullopt;
}

bool holdsControl(const QString& text) {
    // Unlike strayControl, no tab or line break is let through here, so it is used for a launch's
    // path.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isControl(c.unicode()); });
}

} // namespace

Refusable<AlertRecord> saved(const QString& date, const QString& time, const QString& message) {
    // The control characters are checked before any other rule, so the refusal quotes the first
    // stray one, escaped.
    if (const auto at = strayControl(message))
        return Refusal{QStringLiteral("le texte contient le caractère de contrôle « %1 », que l'éditeur "
                                      "d'Ilvane n'écrit pas")
                           .arg(TerminalText::shown(message.mid(*at, 1)))};
    const MessageContent content = MessageContent::decode(message);
    if (content.isLaunch()) {
        const QString& prefix = content.kind == MessageContent::Kind::MediaLaunch
                                    ? MessageContent::MediaPrefix
                                    : MessageContent::ProgramPrefix;
        // The message must be rebuilt exactly from its prefix and its decoded path. Any other text
        // that decodes to the same launch is refused.
        if (holdsControl(content.text) || message != prefix + content.text)
            return Refusal{QStringLiteral("le chemin « %1 » n'est pas écrit comme l'éditeur d'Ilvane l'écrit "
                                          "(sur une ligne, sans blanc autour)")
                               .arg(TerminalText::shown(message.mid(prefix.size())))};
    }
    // The day of the save only matters for "A une heure aujourd'hui", which no stored record is.
    const Refusable<AlertRow> row = AlertTexts::savedRow(date, time, message, QDate(2000, 1, 1));
    if (row.refused())
        return row.refusal();
    return row->toRecord();
}

Done check(const AlertRecord& record) {
    // The date and time are trimmed at both ends but the message only at its end, so blanks at its
    // start reach the save as they are.
    const Refusable<AlertRecord> editors = saved(
        Blanks::trim(record.DateField), Blanks::trim(record.TimeField), Blanks::trimEnd(record.MessageField));
    if (editors.refused())
        return editors.refusal();
    const AlertRecord& row = *editors;
    // Comparing the whole bytes catches any change the save makes, such as a daily "00:00" stored
    // as "Tous" and "Start". The reason then quotes both date-and-time pairs, their end padding
    // trimmed.
    if (row.toBytes() != record.toBytes())
        return Refusal{QStringLiteral("l'éditeur d'Ilvane l'aurait enregistrée « %1 | %2 », pas « %3 | %4 »")
                           .arg(TerminalText::shown(Blanks::trimEnd(row.DateField)),
                                TerminalText::shown(Blanks::trimEnd(row.TimeField)),
                                TerminalText::shown(Blanks::trimEnd(record.DateField)),
                                TerminalText::shown(Blanks::trimEnd(record.TimeField)))};
    return {};
}

} // namespace EditorRecord
