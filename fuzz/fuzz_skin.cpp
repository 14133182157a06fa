// The skin file: its fields and colours from any bytes, and the file name its setting gives.
#include "popup/skinfile.h"

#include <cstddef>
#include <cstdint>

namespace {

bool isDecimal(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList fields = SkinFile::fields(bytes);
    qsizetype characters = 0;
    for (const QString& field : fields)
        characters += field.size();
    if (characters > bytes.size())
        __builtin_trap();

    // A colour comes from its own field, only from a decimal number, and always fits in 24 bits.
    const SkinFile skin = SkinFile::parse(bytes);
    for (int i = 0; i < SkinFile::FieldCount; ++i) {
        const auto& colour = skin.colours[size_t(i)];
        if (!colour)
            continue;
        if (i >= fields.size() || !isDecimal(fields.at(i)) || SkinFile::colourOf(fields.at(i)) != colour)
            __builtin_trap();
        for (const int channel : {colour->red, colour->green, colour->blue})
            if (channel < 0 || channel > 255)
                __builtin_trap();
    }

    // Whatever the setting holds, the file it names lies in the skin folder itself.
    const QString folder = QStringLiteral("/skins/");
    const auto path = SkinFile::pathFor(folder, QString::fromUtf8(bytes.left(260)));
    if (path && (!path->startsWith(folder) || path->mid(folder.size()).contains(QLatin1Char('/')) ||
                 path->contains(QStringLiteral(".."))))
        __builtin_trap();
    return 0;
}
