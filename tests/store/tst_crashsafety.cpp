/*
 * Checks that a profile rewrite killed with SIGKILL at a random moment leaves the file equal to
 * either the list before or the list after, never a mix. It also checks that the temporary copies
 * such kills leave beside the profile can be removed without touching other files. A helper
 * program named by PROFILE_REWRITER rewrites the profile over and over. Each round starts it,
 * waits for its first output, sleeps a random while, kills it and then inspects the folder.
 */
#include "platform/filesystem.h"
#include "store/alternatinglists.h"
#include "store/profilefile.h"
#include "support/profilewrites.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#ifndef PROFILE_REWRITER
#error "PROFILE_REWRITER names the helper program"
#endif

// A program killed at any moment while it rewrites the profile leaves either the old list or the new
// one, whole.
class TestCrashSafety : public QObject {
    Q_OBJECT

    // Starts a program rewriting the profile over and over, and kills it at a random moment.
    static void killRewriteMidway(const QString& path) {
        QProcess rewriter;
        rewriter.start(QStringLiteral(PROFILE_REWRITER), {path});
        // The helper's first output shows it has begun rewriting before the delay for the kill
        // starts.
        QVERIFY(rewriter.waitForReadyRead(10000));
        // Sleeps 0 to 19 999 microseconds, so kills land at varied points of a rewrite.
        QThread::usleep(QRandomGenerator::global()->bounded(20000));
        ::kill(pid_t(rewriter.processId()), SIGKILL);
        QVERIFY(rewriter.waitForFinished(10000));
    }

private slots:
    void killedDuringRewritesLeavesAWholeList() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ilvanes.dvk"));
        LinuxFileSystem files;
        const ProfileFile profile(files, path);
        // Writes list 0, then list 1, keeping each file's bytes as the two states a killed rewrite
        // may leave.
        QVERIFY(ProfileWrites::rows(profile, alternatingList(0)));
        const QByteArray listA = files.readAll(path).value();
        QVERIFY(ProfileWrites::rows(profile, alternatingList(1)));
        const QByteArray listB = files.readAll(path).value();
        // The two lists have the same length, so only their content tells them apart.
        QCOMPARE(listA.size(), listB.size());

        int sawA = 0, sawB = 0;
        for (int round = 0; round < 300; ++round) {
            killRewriteMidway(path);
            // A failed QVERIFY in killRewriteMidway only returns from that helper, so the test
            // stops here.
            if (QTest::currentTestFailed())
                return;

            const QByteArray onDisk = files.readAll(path).value();
            if (onDisk == listA)
                ++sawA;
            else if (onDisk == listB)
                ++sawB;
            else
                QFAIL(qPrintable(QStringLiteral("round %1: the profile is neither list (%2 bytes)")
                                     .arg(round)
                                     .arg(onDisk.size())));
        }
        QVERIFY(sawA > 0 && sawB > 0); // the kills did land in the middle of rewrites
        qInfo("old list %d times, new list %d times", sawA, sawB);
    }

    // The temporary copies that killed rewrites leave behind are known as the program's own and removed;
    // the user's files beside them stay, whatever their names.
    void copiesLeftByKilledRewritesAreRemoved() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ilvanes.dvk"));
        LinuxFileSystem files;
        QVERIFY(ProfileWrites::rows(ProfileFile(files, path), alternatingList(0)));
        // A hidden name resembling a backup, a user's notes and the profile itself: all three must
        // remain.
        const QStringList own{QStringLiteral(".ilvanes.dvk.backup"), QStringLiteral("notes.txt"),
                              QStringLiteral("ilvanes.dvk")};
        for (const QString& name : own.mid(0, 2))
            QVERIFY(files.writeAtomically(dir.filePath(name), "à moi"));
        const auto entries = [&] {
            QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
            names.sort();
            return names;
        };

        int killed = 0;
        // Kills until three copies beyond these files have piled up, or until 300 rounds have
        // passed.
        for (int round = 0; round < 300 && entries().size() < own.size() + 3; ++round) {
            killRewriteMidway(path);
            if (QTest::currentTestFailed())
                return;
            ++killed;
        }
        // Any name beyond the three files counts as a copy; if there is none, no kill struck while
        // a copy existed.
        const QStringList leftovers = entries().size() > own.size() ? entries() : QStringList();
        QVERIFY2(!leftovers.isEmpty(), "no kill landed while a copy was on disk");
        qInfo("%lld copies left by %d kills", qlonglong(leftovers.size() - own.size()), killed);

        // Removing the three files' names leaves exactly the copies that must be removed.
        QStringList expected = leftovers;
        for (const QString& name : own)
            expected.removeOne(name);
        QStringList removed = files.removeLeftoverTemporaries(
            dir.path(), [](const QString& name) { return name.endsWith(QStringLiteral(".dvk")); });
        removed.sort();
        QCOMPARE(removed, expected);
        QStringList remaining = own;
        remaining.sort();
        // Afterwards only the three files remain, the backup-like hidden name included.
        QCOMPARE(entries(), remaining);
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
