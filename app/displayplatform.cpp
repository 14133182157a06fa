/*
 * Picks XCB when the session offers both Wayland and X11 and the user named no platform, and puts
 * that choice in QT_QPA_PLATFORM before QApplication reads it.
 */
#include "displayplatform.h"

#include <QtGlobal>

namespace DisplayPlatform {

QString choose(const QString& qpaPlatform, const QString& waylandDisplay, const QString& display,
               const QStringList& arguments) {
    // A QT_QPA_PLATFORM already set, or no Wayland or no X11 display, leaves Qt its own choice.
    if (!qpaPlatform.isEmpty() || waylandDisplay.isEmpty() || display.isEmpty())
        return {};
    // A platform named on the line also wins, in any of these four spellings.
    for (const QString& argument : arguments)
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform") ||
            argument.startsWith(QLatin1String("-platform=")) ||
            argument.startsWith(QLatin1String("--platform=")))
            return {};
    return QStringLiteral("xcb");
}

void chooseBeforeApplication(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString platform =
        choose(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("WAYLAND_DISPLAY"),
               qEnvironmentVariable("DISPLAY"), arguments);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toLocal8Bit());
}

} // namespace DisplayPlatform
