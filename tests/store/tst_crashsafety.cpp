#include "platform/filesystem.h"
#include "store/alternatinglists.h"
#include "store/profilefile.h"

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
private slots:
    void killedDuringRewritesLeavesAWholeList() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ilvanes.dvk"));
        LinuxFileSystem files;
        const ProfileFile profile(files, path);
        QVERIFY(!profile.RewriteProfileFromList(alternatingList(0)));
        const QByteArray listA = files.readAll(path).data;
        QVERIFY(!profile.RewriteProfileFromList(alternatingList(1)));
        const QByteArray listB = files.readAll(path).data;
        QCOMPARE(listA.size(), listB.size());

        int sawA = 0, sawB = 0;
        for (int round = 0; round < 300; ++round) {
            QProcess rewriter;
            rewriter.start(QStringLiteral(PROFILE_REWRITER), {path});
            QVERIFY(rewriter.waitForReadyRead(10000));
            QThread::usleep(QRandomGenerator::global()->bounded(20000));
            ::kill(pid_t(rewriter.processId()), SIGKILL);
            QVERIFY(rewriter.waitForFinished(10000));

            const QByteArray onDisk = files.readAll(path).data;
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
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
