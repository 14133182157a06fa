/*
 * Turns a skin's text file into up to seven optional colours. fields splits the Latin-1 text at
 * commas and line ends, colourOf reads one field as a packed decimal colour, and parse keeps the
 * first FieldCount fields in order. active finds the file through pathFor and the skin setting,
 * and returns a skin with no colours at every step that fails.
 */
#include "popup/skinfile.h"

#include "platform/filesystem.h"
#include "store/ilvanesettings.h"

namespace {
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool isLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}
} // namespace

QStringList SkinFile::fields(const QByteArray& text) {
    // Latin-1 maps each byte to one character, so any bytes give a string and positions match
    // bytes.
    const QString content = QString::fromLatin1(text);
    QStringList result;
    qsizetype i = 0;
    const qsizetype n = content.size();
    // Each pass takes one field and at most one separator. Empty text gives no fields, and a
    // separator at the very end adds no empty field: "1,2," gives "1" and "2", while ",," gives
    // two empty fields.
    while (i < n) {
        while (i < n && isBlank(content[i]))
            ++i;
        QString field;
        if (i < n && content[i] == QLatin1Char('"')) {
            const qsizetype close = content.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote takes the rest of the text as its field, line ends included.
            const qsizetype end = close < 0 ? n : close;
            field = content.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            // Text after the closing quote is dropped up to the separator: "\"12\"ab,3" gives "12"
            // and "3".
            while (i < n && content[i] != QLatin1Char(',') && !isLineEnd(content[i]))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && content[i] != QLatin1Char(',') && !isLineEnd(content[i]))
                ++i;
            field = content.mid(start, i - start);
            // Only unquoted fields lose trailing blanks; blanks inside quotes are kept.
            while (!field.isEmpty() && isBlank(field.back()))
                field.chop(1);
        }
        result.append(field);
        // One separator: a comma, or a line end (a carriage return with its line feed counts once).
        if (i < n && content[i] == QLatin1Char('\r') && i + 1 < n && content[i + 1] == QLatin1Char('\n'))
            i += 2;
        else if (i < n)
            ++i;
    }
    return result;
}

std::optional<SkinFile::Rgb> SkinFile::colourOf(const QString& field) {
    if (field.isEmpty())
        return std::nullopt;
    // Only ASCII digits pass, so a sign, a blank or a decimal point makes the field no colour.
    for (const QChar c : field)
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
    // Leading zeros change no number; past them, more than eight digits are beyond any colour.
    qsizetype first = 0;
    // At least one digit is kept, so "000" is read as "0".
    while (first < field.size() - 1 && field[first] == QLatin1Char('0'))
        ++first;
    if (field.size() - first > 8)
        return std::nullopt;
    // With at most eight digits the value is below 100000000, which fits an int, so toInt cannot
    // overflow.
    const int value = QStringView(field).mid(first).toInt();
    if (value > 0xFFFFFF)
        return std::nullopt;
    // Red is taken from the lowest byte: 1193046 (0x123456) gives red 0x56, green 0x34 and blue
    // 0x12.
    return Rgb{value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF};
}

SkinFile SkinFile::parse(const QByteArray& text) {
    SkinFile skin;
    const QStringList all = fields(text);
    // Missing fields leave their colours empty; fields past the seventh are ignored.
    for (int i = 0; i < FieldCount && i < all.size(); ++i)
        skin.colours[i] = colourOf(all.at(i));
    return skin;
}

std::optional<QString> SkinFile::pathFor(const QString& skinFolder, const std::optional<QString>& setting) {
    if (!setting || setting->isEmpty())
        return std::nullopt;
    const QString& name = *setting;
    // ".." is refused anywhere in the name, even inside "a..b".
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")))
        return std::nullopt;
    // The folder is joined as it is, so it needs its own trailing separator for the path to lie
    // inside it.
    return skinFolder + name;
}

SkinFile SkinFile::active(SettingsStore& settings, const FileSystem& files, const QString& skinFolder) {
    const auto path = pathFor(skinFolder, IlvaneSettings(settings).skin());
    // A setting that names no existing file gives the empty skin before any read is tried.
    if (!path || !files.isFile(*path))
        return {};
    const Refusable<QByteArray> file = files.readAll(*path);
    if (file.refused())
        return {};
    return parse(*file);
}
