/*
 * Splits a settings path at its first and last backslash. A path with nothing before its first
 * backslash gives nothing, and a path with only one backslash leaves the key empty.
 */
#include "platform/settingspath.h"

std::optional<SettingsPath> SettingsPath::parse(const QString& path) {
    const qsizetype firstSlash = path.indexOf(QLatin1Char('\\'));
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('\\'));
    if (firstSlash <= 0)
        return std::nullopt;
    SettingsPath parsed;
    parsed.root = path.left(firstSlash);
    parsed.key = lastSlash > firstSlash ? path.mid(firstSlash + 1, lastSlash - firstSlash - 1) : QString();
    parsed.name = path.mid(lastSlash + 1);
    return parsed;
}
