#include "platform/inisettingsfile.h"

#include "platform/backslashescapes.h"

#include <QStringList>

namespace {

const QString defaultValueName = QStringLiteral("@");

QString storedName(const QString& name) {
    return name.isEmpty() ? defaultValueName : name;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line ends within a name or a value.
constexpr BackslashEscapes::Escapes LineEnds{{u'\n', u'n'}, {u'\r', u'r'}};

QString escape(const QString& text) {
    return BackslashEscapes::escape(text, LineEnds);
}

QString unescape(QStringView text) {
    return BackslashEscapes::unescape(text, LineEnds);
}

// The position of the first '=' that is not escaped by a backslash, or -1. Both are single bytes in any
// encoding a settings file may hold, so the bytes are searched as they are.
qsizetype unescapedEquals(const QByteArray& line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return -1;
}

QByteArray withoutCarriageReturn(const QByteArray& text) {
    return text.endsWith('\r') ? text.chopped(1) : text;
}

} // namespace

IniSettingsFile::Line IniSettingsFile::readLine(const QByteArray& text,
                                                const std::optional<QString>& section) {
    Line line;
    line.text = text;
    const QByteArray bytes = withoutCarriageReturn(text);
    const QString trimmed = QString::fromUtf8(bytes).trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return line; // a blank line or a comment
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        line.kind = Line::Kind::Section;
        line.key = trimmed.mid(1, trimmed.size() - 2);
        return line;
    }
    const qsizetype eq = unescapedEquals(bytes);
    if (eq <= 0 || !section)
        return line;
    const QString name = unescape(QString::fromUtf8(bytes.left(eq)).trimmed());
    line.kind = Line::Kind::Entry;
    line.key = *section;
    line.name = name == defaultValueName ? QString() : name;
    line.value = unescape(QString::fromUtf8(bytes.mid(eq + 1)));
    line.equals = eq;
    return line;
}

IniSettingsFile IniSettingsFile::parse(const QByteArray& text) {
    IniSettingsFile file;
    std::optional<QString> section;
    const QList<QByteArray> pieces = text.split('\n');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const bool ended = i + 1 < pieces.size();
        if (!ended && pieces[i].isEmpty())
            break; // after the final line end
        Line line = readLine(pieces[i], section);
        line.ended = ended;
        if (line.kind == Line::Kind::Section)
            section = line.key;
        file.lines_.append(line);
    }
    return file;
}

QByteArray IniSettingsFile::serialise() const {
    QByteArray out;
    for (const Line& line : lines_) {
        out += line.text;
        if (line.ended)
            out += '\n';
    }
    return out;
}

QByteArray IniSettingsFile::entryText(const QString& name, const QString& value) {
    QString text = escape(storedName(name));
    text.replace(QLatin1Char('='), QStringLiteral("\\="));
    // A name that begins as a section or a comment does would read back as one.
    if (text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char(';')) ||
        text.startsWith(QLatin1Char('#')))
        text.prepend(QLatin1Char('\\'));
    return text.toUtf8() + '=' + escape(value).toUtf8();
}

void IniSettingsFile::insertLine(qsizetype at, Line line) {
    // A new line ends as the line before it does; a last line without an end gains one.
    if (at > 0) {
        Line& before = lines_[at - 1];
        if (before.text.endsWith('\r'))
            line.text += '\r';
        before.ended = true;
    }
    lines_.insert(at, line);
}

qsizetype IniSettingsFile::findEntry(const QString& key, const QString& name) const {
    for (qsizetype i = lines_.size() - 1; i >= 0; --i) {
        const Line& line = lines_[i];
        if (line.kind == Line::Kind::Entry && sameName(line.key, key) && sameName(line.name, name))
            return i;
    }
    return -1;
}

qsizetype IniSettingsFile::insertionPoint(const QString& key) const {
    for (qsizetype i = lines_.size() - 1; i >= 0; --i) {
        const Line& line = lines_[i];
        if (line.kind != Line::Kind::Other && sameName(line.key, key))
            return i + 1;
    }
    return -1;
}

std::optional<QString> IniSettingsFile::value(const QString& key, const QString& name) const {
    const qsizetype i = findEntry(key, name);
    return i < 0 ? std::nullopt : std::optional<QString>(lines_[i].value);
}

void IniSettingsFile::setValue(const QString& key, const QString& name, const QString& value) {
    // The entry there keeps its name as it is spelt and spaced, and the new value follows its "=", unless
    // the line would then read as something else ("[a=" given "b]" is a section): then it is written anew.
    if (const qsizetype i = findEntry(key, name); i >= 0) {
        Line& line = lines_[i];
        const QByteArray end = line.text.endsWith('\r') ? QByteArray("\r") : QByteArray();
        Line changed = readLine(line.text.left(line.equals + 1) + escape(value).toUtf8() + end, line.key);
        if (changed.kind != Line::Kind::Entry)
            changed = readLine(entryText(line.name, value) + end, line.key);
        changed.ended = line.ended;
        line = changed;
        return;
    }

    qsizetype at = insertionPoint(key);
    if (at < 0) {
        at = lines_.size();
        insertLine(at++, readLine('[' + key.toUtf8() + ']', std::nullopt));
    }
    insertLine(at, readLine(entryText(name, value), lines_[at - 1].key));
}

bool IniSettingsFile::removeValue(const QString& key, const QString& name) {
    return lines_.removeIf([&](const Line& line) {
        return line.kind == Line::Kind::Entry && sameName(line.key, key) && sameName(line.name, name);
    }) > 0;
}
