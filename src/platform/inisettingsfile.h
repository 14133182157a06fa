#pragma once

#include <QList>
#include <QString>

#include <optional>

// The text form of one root of the settings store: an INI file whose sections are keys and whose entries
// are values. Sections and names compare without regard to case; the spelling of the first write is kept.
// The default value of a key is the entry "@". Sections are written as they are (keys hold no line
// break); names and values escape backslashes and line breaks, and a name that begins like a section or
// a comment is escaped too. Lines that are
// neither a section, an entry, a comment nor blank are kept as they are and otherwise ignored.
class IniSettingsFile {
public:
    static IniSettingsFile parse(const QByteArray& text);
    QByteArray serialise() const;

    std::optional<QString> value(const QString& key, const QString& name) const;
    void setValue(const QString& key, const QString& name, const QString& value);
    bool removeValue(const QString& key, const QString& name);

private:
    struct Entry {
        QString name;
        QString value;
    };
    struct Section {
        QString key;
        QList<Entry> entries;
        QStringList junk; // unreadable lines found in this section, written back untouched
    };
    Section* findSection(const QString& key);
    const Section* findSection(const QString& key) const;

    QStringList leadingJunk_;
    QList<Section> sections_;
};
