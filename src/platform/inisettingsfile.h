#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The text form of one root of the settings store: an INI file whose sections are keys and whose entries
// are values. Sections and names compare without regard to case; when a name is there more than once, its
// last entry counts. The default value of a key is the entry "@". Sections are written as they are (keys
// hold no line break); names and values escape backslashes and line breaks, and a name that begins like a
// section or a comment is escaped too. Lines that are neither a section nor an entry (comments, blank
// lines, anything unreadable) are ignored.
//
// The file is kept as the lines it was read from, byte for byte: a change rewrites the one line of the
// value changed, adds one line or removes lines, and every other byte stays as it was, in its place,
// whatever its encoding (a value in Latin-1 written by hand, say).
class IniSettingsFile {
public:
    static IniSettingsFile parse(const QByteArray& text);
    QByteArray serialise() const;

    std::optional<QString> value(const QString& key, const QString& name) const;
    void setValue(const QString& key, const QString& name, const QString& value);
    bool removeValue(const QString& key, const QString& name);

private:
    struct Line {
        enum class Kind { Other, Section, Entry };
        QByteArray text;   // as read, without its "\n" (a "\r" before it stays here)
        bool ended = true; // false for a last line without "\n"
        Kind kind = Kind::Other;
        QString key;           // a section's key, or the key of the section an entry lies in
        QString name;          // an entry's name, unescaped
        QString value;         // an entry's value, unescaped
        qsizetype equals = -1; // where an entry's "=" is in `text`
    };
    // The index of the last entry of the name in sections of the key, or -1.
    qsizetype findEntry(const QString& key, const QString& name) const;
    // Where a new entry of the key goes: after the last entry of the key's last section, or after that
    // section's line; -1 when no section has the key.
    qsizetype insertionPoint(const QString& key) const;
    // What a line is, inside the section `section` (nothing: before any section).
    static Line readLine(const QByteArray& text, const std::optional<QString>& section);
    static QByteArray entryText(const QString& name, const QString& value);
    void insertLine(qsizetype at, Line line);

    QList<Line> lines_;
};
