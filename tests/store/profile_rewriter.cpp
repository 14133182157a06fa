// Rewrites a profile again and again, alternating between two lists of the same length, until killed.
// The crash-safety test kills it at random moments and looks at what is left on disk.
#include "platform/filesystem.h"
#include "store/alternatinglists.h"
#include "store/profilefile.h"
#include "support/profilewrites.h"

#include <QCoreApplication>
#include <QList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    LinuxFileSystem files;
    const ProfileFile profile(files, QString::fromLocal8Bit(argv[1]));
    const QList<AlertRow> lists[2] = {alternatingList(0), alternatingList(1)};
    std::puts("ready");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        if (ProfileWrites::rows(profile, lists[i % 2]).refused())
            return 1;
    }
}
