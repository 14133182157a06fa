// ilvane-benchprofile: prepares the files of a whole-process measurement with the program's own file
// formats, and changes them as another program would while the program runs. The settings files are those
// of the environment (XDG_CONFIG_HOME, XDG_CONFIG_DIRS), so a measurement script exports its sandbox first.
//
//   ilvane-benchprofile quiet <profile> <count> <minutes>   a realistic profile of <count> alerts without
//                                                           start alerts, none due in the coming <minutes>
//   ilvane-benchprofile dated <profile> <count>             <count> message alerts at a date and time, from
//                                                           tomorrow on (the alerts that go to a calendar)
//   ilvane-benchprofile due <profile> <hh:mm>...            one message alert today at each of these times
//   ilvane-benchprofile add <profile> <hh:mm>               adds one message alert today at that time
//   ilvane-benchprofile change <profile> <n>                changes the message of the alert <n> (from 0)
//   ilvane-benchprofile setting <path> <value>              writes a settings value
#include "benchsupport.h"

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/frenchdates.h"
#include "platform/inisettingsstore.h"
#include "store/ilvanesettings.h"
#include "store/profilefile.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace {

int fail(const QString& text) {
    std::fprintf(stderr, "ilvane-benchprofile: %s\n", qPrintable(text));
    return 1;
}

AlertRow alertToday(const QString& time, int number) {
    return {FrenchDates::shortDate(SystemClock().now().date()), time,
            QStringLiteral("Mesure du délai, alerte %1 à %2").arg(number).arg(time)};
}

int write(const QString& path, const QList<AlertRow>& rows) {
    LinuxFileSystem files;
    const Refusable<ProfileLock> held = ProfileLock::take(files, path);
    if (held.refused())
        return fail(held.reason());
    if (const Done rewritten = ProfileFile(files, path).RewriteProfileFromList(*held, rows);
        rewritten.refused())
        return fail(rewritten.reason());
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);

    if (command == QStringLiteral("quiet") && args.size() == 4) {
        const QList<AlertRow> rows =
            BenchSupport::quietRows(args[2].toInt(), SystemClock().now(), args[3].toInt());
        return write(args[1], rows);
    }
    if (command == QStringLiteral("dated") && args.size() == 3)
        return write(args[1], BenchSupport::datedRows(args[2].toInt(), SystemClock().now().date()));
    if (command == QStringLiteral("due") && args.size() >= 3) {
        QList<AlertRow> rows;
        for (int i = 2; i < args.size(); ++i)
            rows.append(alertToday(args[i], i - 1));
        return write(args[1], rows);
    }
    if ((command == QStringLiteral("add") || command == QStringLiteral("change")) && args.size() == 3) {
        LinuxFileSystem files;
        const Refusable<ProfileContents> contents = ProfileFile(files, args[1]).read();
        if (contents.refused())
            return fail(contents.reason());
        QList<AlertRow> rows;
        for (const AlertRecord& record : contents->records)
            rows.append(AlertRow::onReload(record));
        if (command == QStringLiteral("add")) {
            rows.append(alertToday(args[2], int(rows.size()) + 1));
        } else {
            const int changed = args[2].toInt();
            if (changed < 0 || changed >= rows.size())
                return fail(QStringLiteral("no alert %1").arg(changed));
            rows[changed].message = rows[changed].message.trimmed() + QStringLiteral(" (changé)");
        }
        return write(args[1], rows);
    }
    if (command == QStringLiteral("setting") && args.size() == 3) {
        LinuxFileSystem files;
        IniSettingsStore settings(files, IniSettingsStore::Locations::fromEnvironment());
        if (!settings.write(args[1], args[2]))
            return fail(QStringLiteral("cannot write %1").arg(args[1]));
        return 0;
    }
    return fail(QStringLiteral("usage: quiet <profile> <count> <minutes> | dated <profile> <count> | "
                               "due <profile> <hh:mm>... | "
                               "add <profile> <hh:mm> | change <profile> <n> | setting <path> <value>"));
}
