// The settings files and the autostart entry, from any bytes; then what the program reads from them.
#include "store/ilvanesettings.h"
#include "platform/autostartentry.h"
#include "platform/inisettingsfile.h"
#include "store/startupsequence.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniSettingsFile file = IniSettingsFile::parse(bytes);
    const QString key = QStringLiteral("SOFTWARE\\Dorvak\\Ilvane");

    // Whatever the values, they read as a state the program knows.
    (void)IlvaneSettings::demIsOn(file.value(key, QStringLiteral("Dem")));
    const auto dorClock = file.value(key, QStringLiteral("DorClock"));
    (void)IlvaneSettings::dorClockIsOn(dorClock);
    if (const auto minute = IlvaneSettings::dorClockMinute(dorClock)) {
        if (minute->size() != 2 || minute->at(0) < QLatin1Char('0') || minute->at(0) > QLatin1Char('5') ||
            minute->at(1) < QLatin1Char('0') || minute->at(1) > QLatin1Char('9'))
            __builtin_trap();
    }
    const QString profile = StartupSequence::usableProfileName(file.value(key, QStringLiteral("Profil")));
    if (profile.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        __builtin_trap();

    // What is written is read back, whatever junk surrounds it.
    const QString value = QString::fromUtf8(bytes.left(64));
    file.setValue(key, QStringLiteral("Profil"), value);
    const IniSettingsFile again = IniSettingsFile::parse(file.serialise());
    if (again.value(key, QStringLiteral("profil")) != value)
        __builtin_trap();
    (void)AutostartEntry::programPath(bytes);
    return 0;
}
