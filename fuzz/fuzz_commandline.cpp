// The splitting of an alert's command line, and the autostart entry's quoting of a program path.
#include "platform/autostartentry.h"
#include "platform/commandline.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList arguments = CommandLine::split(text);
    for (const QString& argument : arguments)
        if (argument.size() > text.size())
            __builtin_trap();
    // Any program path survives the autostart entry's quoting (line breaks aside, which no path the
    // program writes there holds).
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) && !text.trimmed().isEmpty() &&
        text == text.trimmed()) {
        const auto path = AutostartEntry::programPath(AutostartEntry::build(text));
        if (!path || *path != text)
            __builtin_trap();
    }
    return 0;
}
