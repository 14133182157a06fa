// The settings files and the autostart entry, from any bytes.
#include "platform/autostartentry.h"
#include "platform/inisettingsfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniSettingsFile file = IniSettingsFile::parse(bytes);
    const QString key = QStringLiteral("SOFTWARE\\Dorvak\\Ilvane");
    const QString value = QString::fromUtf8(bytes.left(64));
    file.setValue(key, QStringLiteral("Profil"), value);
    // What is written is read back, whatever junk surrounds it.
    const IniSettingsFile again = IniSettingsFile::parse(file.serialise());
    if (again.value(key, QStringLiteral("profil")) != value)
        __builtin_trap();
    (void)AutostartEntry::programPath(bytes);
    return 0;
}
