#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

// The backslash escapes of line-based text files (settings files, desktop entries): "\\" stands for a
// backslash and "\" followed by a letter for a character that cannot stand as itself on a line.
namespace BackslashEscapes {

struct Escape {
    char16_t character;
    char16_t letter;
};
using Escapes = std::initializer_list<Escape>;

// Doubles every backslash and writes each listed character as its escape.
QString escape(QStringView text, Escapes escapes);
// Each listed escape back to its character; a backslash before anything else stands for what follows it,
// and a backslash at the very end for itself.
QString unescape(QStringView text, Escapes escapes);

} // namespace BackslashEscapes
