#include "platform/autostartentry.h"

#include <QStringList>

namespace AutostartEntry {

namespace {

// Characters that oblige an Exec argument to be quoted.
bool isReserved(QChar c) {
    return c.isSpace() || QStringLiteral("\"'\\><~|&;$*?#()`").contains(c);
}

// Exec quoting: inside double quotes, '"', '`', '$' and '\' take a backslash; '%' is doubled.
QString quoteArgument(const QString& argument) {
    QString escaped;
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (isReserved(c))
            needsQuotes = true;
        if (c == QLatin1Char('%')) {
            escaped += QStringLiteral("%%");
            continue;
        }
        if (QStringLiteral("\"`$\\").contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return needsQuotes ? QLatin1Char('"') + escaped + QLatin1Char('"') : escaped;
}

// The string escapes of a desktop entry value: "\\" for a backslash, "\s", "\n", "\t", "\r".
QString escapeValue(const QString& text) {
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescapeValue(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i].unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        default:
            out += text[i];
        }
    }
    return out;
}

// The first argument of an unescaped Exec value.
QString firstArgument(const QString& exec) {
    QString argument;
    qsizetype i = 0;
    while (i < exec.size() && exec[i].isSpace())
        ++i;
    if (i < exec.size() && exec[i] == QLatin1Char('"')) {
        for (++i; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
            if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size())
                ++i;
            argument += exec[i];
        }
    } else {
        for (; i < exec.size() && !exec[i].isSpace(); ++i)
            argument += exec[i];
    }
    return argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace

QByteArray build(const QString& programPath) {
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Ilvane\n"
                                        "Comment=Rappels et alertes Ilvane\n"
                                        "Exec=%1\n"
                                        "Icon=ilvane\n"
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
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || !line.startsWith(QStringLiteral("Exec")))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed() != QStringLiteral("Exec"))
            continue;
        return firstArgument(unescapeValue(line.mid(eq + 1).trimmed()));
    }
    return std::nullopt;
}

} // namespace AutostartEntry
