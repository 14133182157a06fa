/*
 * Escaping and unescaping are inverse loops over the same pair list. escape doubles each backslash
 * and writes each listed character as a backslash plus its letter. unescape maps each letter back
 * to its character.
 */
#include "platform/backslashescapes.h"

#include <algorithm>

namespace BackslashEscapes {

QString escape(QStringView text, Escapes escapes) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // A backslash is handled before the list is searched, so a listed backslash entry would
        // never be used.
        if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\");
            continue;
        }
        const Escape* found = std::find_if(escapes.begin(), escapes.end(),
                                           [c](const Escape& e) { return e.character == c.unicode(); });
        if (found != escapes.end())
            out += QLatin1Char('\\') + QChar(found->letter);
        else
            out += c;
    }
    return out;
}

QString unescape(QStringView text, Escapes escapes) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end of the text is kept as itself.
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        const Escape* found = std::find_if(escapes.begin(), escapes.end(),
                                           [next](const Escape& e) { return e.letter == next.unicode(); });
        // A letter not in the list stands for itself: "\q" gives "q".
        out += found != escapes.end() ? QChar(found->character) : next;
    }
    return out;
}

} // namespace BackslashEscapes
