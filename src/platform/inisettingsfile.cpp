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

// The position of the first '=' that is not escaped by a backslash, or -1.
qsizetype unescapedEquals(const QString& line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('\\'))
            ++i;
        else if (line[i] == QLatin1Char('='))
            return i;
    }
    return -1;
}

} // namespace

IniSettingsFile IniSettingsFile::parse(const QByteArray& text) {
    IniSettingsFile file;
    Section* current = nullptr;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the final line end
        const QString trimmed = line.trimmed();
        QStringList& junk = current ? current->junk : file.leadingJunk_;
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#'))) {
            junk.append(line);
        } else if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString key = trimmed.mid(1, trimmed.size() - 2);
            current = file.findSection(key);
            if (!current) {
                file.sections_.append(Section{key, {}, {}});
                current = &file.sections_.last();
            }
        } else if (const qsizetype eq = unescapedEquals(line); eq > 0 && current) {
            const QString name = unescape(QStringView(line).left(eq).trimmed());
            const QString value = unescape(QStringView(line).mid(eq + 1));
            file.setValue(current->key, name == defaultValueName ? QString() : name, value);
        } else {
            junk.append(line);
        }
    }
    return file;
}

QByteArray IniSettingsFile::serialise() const {
    QString out;
    for (const QString& line : leadingJunk_)
        out += line + QLatin1Char('\n');
    for (const Section& section : sections_) {
        if (section.entries.isEmpty() && section.junk.isEmpty())
            continue;
        out += QLatin1Char('[') + section.key + QStringLiteral("]\n");
        for (const Entry& entry : section.entries) {
            QString name = escape(storedName(entry.name));
            name.replace(QLatin1Char('='), QStringLiteral("\\="));
            // A name that begins as a section or a comment does would read back as one.
            if (name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char(';')) ||
                name.startsWith(QLatin1Char('#')))
                name.prepend(QLatin1Char('\\'));
            out += name + QLatin1Char('=') + escape(entry.value) + QLatin1Char('\n');
        }
        for (const QString& line : section.junk)
            out += line + QLatin1Char('\n');
    }
    return out.toUtf8();
}

IniSettingsFile::Section* IniSettingsFile::findSection(const QString& key) {
    for (Section& section : sections_)
        if (sameName(section.key, key))
            return &section;
    return nullptr;
}

const IniSettingsFile::Section* IniSettingsFile::findSection(const QString& key) const {
    return const_cast<IniSettingsFile*>(this)->findSection(key);
}

std::optional<QString> IniSettingsFile::value(const QString& key, const QString& name) const {
    if (const Section* section = findSection(key))
        for (const Entry& entry : section->entries)
            if (sameName(entry.name, name))
                return entry.value;
    return std::nullopt;
}

void IniSettingsFile::setValue(const QString& key, const QString& name, const QString& value) {
    Section* section = findSection(key);
    if (!section) {
        sections_.append(Section{key, {}, {}});
        section = &sections_.last();
    }
    for (Entry& entry : section->entries) {
        if (sameName(entry.name, name)) {
            entry.value = value;
            return;
        }
    }
    section->entries.append(Entry{name, value});
}

bool IniSettingsFile::removeValue(const QString& key, const QString& name) {
    Section* section = findSection(key);
    if (!section)
        return false;
    return section->entries.removeIf([&](const Entry& e) { return sameName(e.name, name); }) > 0;
}
