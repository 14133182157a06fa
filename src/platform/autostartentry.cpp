/*
 * Writes and reads an XDG autostart entry. build first quotes the program path by Exec argument
 * rules, then applies the string escapes of a desktop value. programPath undoes these in reverse
 * order. It finds the Exec key inside the [Desktop Entry] group, unescapes its value, and keeps
 * the first argument.
 */
#include "platform/autostartentry.h"

#include "platform/backslashescapes.h"

#include <QStringList>

namespace AutostartEntry {

namespace {

// Characters that oblige an Exec argument to be quoted.
bool isReserved(QChar c) {
    // isSpace also counts tabs and newlines as blanks.
    return c.isSpace() || QStringLiteral("\"'\\><~|&;$*?#()`").contains(c);
}

// Exec quoting: inside double quotes, '"', '`', '$' and '\' take a backslash; '%' is doubled.
QString quoteArgument(const QString& argument) {
    QString escaped;
    // An empty path still gets quotes, giving "" rather than nothing after Exec=.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (isReserved(c))
            needsQuotes = true;
        if (c == QLatin1Char('%')) {
            escaped += QStringLiteral("%%");
            continue;
        }
        // Example: the path /a b$ becomes "/a b\$". The blank and the '$' force the quotes, and
        // the '$' takes a backslash.
        if (QStringLiteral("\"`$\\").contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return needsQuotes ? QLatin1Char('"') + escaped + QLatin1Char('"') : escaped;
}

// The string escapes of a desktop entry value: "\s" is read as a blank but never written.
QString escapeValue(const QString& text) {
    // This runs after quoting, so every backslash that quoting added is doubled. Example: "/a b\$"
    // is written to the file as "/a b\\$".
    return BackslashEscapes::escape(text, {{u'\n', u'n'}, {u'\t', u't'}, {u'\r', u'r'}});
}

QString unescapeValue(const QString& text) {
    // "\s" is accepted here as a blank although escapeValue never writes it.
    return BackslashEscapes::unescape(text, {{u' ', u's'}, {u'\n', u'n'}, {u'\t', u't'}, {u'\r', u'r'}});
}

// The first argument of an unescaped Exec value.
QString firstArgument(const QString& exec) {
    QString argument;
    qsizetype i = 0;
    while (i < exec.size() && exec[i].isSpace())
        ++i;
    if (i < exec.size() && exec[i] == QLatin1Char('"')) {
        // Inside quotes a backslash takes the next character as it is. A quote that is never
        // closed reads to the end of the value.
        for (++i; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
            if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size())
                ++i;
            argument += exec[i];
        }
    } else {
        for (; i < exec.size() && !exec[i].isSpace(); ++i)
            argument += exec[i];
    }
    // The "%%" written by quoteArgument turns back into '%' only after splitting.
    return argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace

QByteArray build(const QString& programPath) {
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Ilvane\n"
                                        "Comment=Rappels et alertes Ilvane\n"
                                        "Exec=%1\n"
                                        "Icon=com.dorvak.Ilvane\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapeValue(quoteArgument(programPath)));
    return text.toUtf8();
}

std::optional<QString> programPath(const QByteArray& entry) {
    bool inMainGroup = false;
    for (const QString& rawLine : QString::fromUtf8(entry).split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header switches the state, so Exec keys in any other group are ignored.
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || !line.startsWith(QStringLiteral("Exec")))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A key that merely starts with "Exec", such as "ExecX=", fails this exact comparison and
        // is skipped.
        if (eq < 0 || line.left(eq).trimmed() != QStringLiteral("Exec"))
            continue;
        // The first matching Exec key in the group wins.
        return firstArgument(unescapeValue(line.mid(eq + 1).trimmed()));
    }
    return std::nullopt;
}

} // namespace AutostartEntry
