// Rewrites a profile again and again, alternating between two lists of the same length, until killed.
// The crash-safety test kills it at random moments and looks at what is left on disk.
#include "platform/filesystem.h"
#include "store/profilefile.h"

#include <QCoreApplication>
#include <QList>

#include <cstdio>

QList<AlertRow> listNumber(int which) {
    QList<AlertRow> rows;
    for (int i = 0; i < 200; ++i)
        rows.append({which ? QStringLiteral("jours") : QStringLiteral("Tous"), QStringLiteral("12:00"),
                     QStringLiteral("Liste %1, ilvane %2").arg(which).arg(i)});
    return rows;
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    LinuxFileSystem files;
    const ProfileFile profile(files, QString::fromLocal8Bit(argv[1]));
    const QList<AlertRow> lists[2] = {listNumber(0), listNumber(1)};
    std::puts("ready");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        if (profile.RewriteProfileFromList(lists[i % 2]))
            return 1;
    }
}
