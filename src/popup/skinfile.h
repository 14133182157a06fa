#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class FileSystem;
class SettingsStore;

// A skin: seven colours that recolour the alert popup, read from a text file in the skin folder. Each
// colour is a decimal number with red in bits 0 to 7, green in 8 to 15 and blue in 16 to 23.
//
//   1 the date line's text        2 the date line's background
//   3 the message's text, the "Ilvane Pro" label and the message frame's border
//   4 the message's background and the message frame's fill
//   5 the lower band              6 the kind's texts               7 the window's background
struct SkinFile {
    static constexpr int FieldCount = 7;

    struct Rgb {
        int red = 0, green = 0, blue = 0;
        bool operator==(const Rgb&) const = default;
    };
    // A field's colour, or nothing when the field is missing or is no colour number: what it would
    // colour keeps its designed colour.
    std::array<std::optional<Rgb>, FieldCount> colours;

    // Splits delimited text into fields: commas and line ends separate them, blanks before a field are
    // skipped, a field in double quotes loses its quotes (and whatever follows them up to the separator).
    static QStringList fields(const QByteArray& text);
    // A decimal integer from 0 to 16777215 (leading zeros allowed) as a colour.
    static std::optional<Rgb> colourOf(const QString& field);
    static SkinFile parse(const QByteArray& text);

    // The skin file that the setting names inside the skin folder; nothing when the setting is absent or
    // empty, or names anything but a file of that folder (a path separator or "..").
    static std::optional<QString> pathFor(const QString& skinFolder, const std::optional<QString>& setting);

    // The active skin; no colours at all when there is none or its file cannot be read.
    static SkinFile active(SettingsStore& settings, const FileSystem& files, const QString& skinFolder);
};
