/*
 * Tests the single-instance claim for a program folder. Each `SingleInstance` gets its lock path
 * at construction, from the user's runtime folder and a key from `keyFor(uid, folder)`. A claim
 * fails while another live instance holds that path, and succeeds again once the holder is
 * destroyed or its lock file names a process that no longer runs. `XDG_RUNTIME_DIR` must point at
 * a private folder before any instance is built.
 */
#include "remote/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir runtime;
    // Parent of the per-test program folders, each named differently so that tests do not share
    // locks.
    QTemporaryDir folders;

    QString programFolder(const QString& name) {
        const QString path = folders.filePath(name);
        QDir().mkpath(path);
        return path;
    }

private slots:
    void initTestCase() {
        // Lock files go to the user's runtime folder: a private one for this test.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // Mode 0700 so the runtime folder passes the privacy check and is used for the lock.
        QFile::setPermissions(runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void aSecondClaimOnTheSameFolderFails() {
        const QString folder = programFolder(QStringLiteral("marie"));
        SingleInstance first(folder);
        QVERIFY(first.claim());
        QVERIFY(first.lockPath().startsWith(runtime.path() + QLatin1Char('/')));
        SingleInstance second(folder);
        // The first instance is still alive, so the same lock is refused.
        QVERIFY(!second.claim());
    }

    void theLockGoesWithTheProgram() {
        const QString folder = programFolder(QStringLiteral("paul"));
        {
            // The inner scope destroys `first`, which releases its claim before `next` tries.
            SingleInstance first(folder);
            QVERIFY(first.claim());
        }
        SingleInstance next(folder);
        QVERIFY(next.claim());
    }

    // The folder reached through a symbolic link, or written another way, is the same program.
    void aLinkedFolderIsTheSameProgram() {
        const QString folder = programFolder(QStringLiteral("jeanne"));
        const QString link = folders.filePath(QStringLiteral("lien-vers-jeanne"));
        QVERIFY(QFile::link(folder, link));
        QCOMPARE(SingleInstance::keyFor(geteuid(), link), SingleInstance::keyFor(geteuid(), folder));
        // A trailing `/./` resolves to the same folder, so the key matches.
        QCOMPARE(SingleInstance::keyFor(geteuid(), folder + QStringLiteral("/./")),
                 SingleInstance::keyFor(geteuid(), folder));

        SingleInstance first(folder);
        QVERIFY(first.claim());
        SingleInstance throughTheLink(link);
        // The link resolves to the same key, hence the same lock path.
        QCOMPARE(throughTheLink.lockPath(), first.lockPath());
        QVERIFY(!throughTheLink.claim());
    }

    void otherFoldersAndOtherUsersAreAnotherProgram() {
        const QString a = programFolder(QStringLiteral("a"));
        const QString b = programFolder(QStringLiteral("b"));
        QVERIFY(SingleInstance::keyFor(1000, a) != SingleInstance::keyFor(1000, b));
        // The user id is part of the key, so the same folder under another user gives a different
        // key.
        QVERIFY(SingleInstance::keyFor(1000, a) != SingleInstance::keyFor(1001, a));
        SingleInstance first(a);
        SingleInstance other(b);
        QVERIFY(first.claim());
        QVERIFY(other.claim());
    }

    void aLockLeftByADeadProgramIsTakenOver() {
        // Built only to learn the lock path; nothing is claimed yet.
        SingleInstance probe(programFolder(QStringLiteral("dead")));
        // The lock file of a program that died without removing it: its process number runs no program.
        QFile stale(probe.lockPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // Lines for a process number, the program name and this machine's host name.
        stale.write("2147483646\nilvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        QVERIFY(probe.claim());
    }

    // A runtime folder that others can read is not the user's alone: the lock goes elsewhere.
    void anOpenRuntimeFolderIsNotUsed() {
        QTemporaryDir open;
        QFile::setPermissions(open.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
        // The variable is set only around construction and restored right after, so the lock path
        // must be fixed when the instance is built. The folder's mode 0705 lets others read it, so
        // it is refused.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
        SingleInstance instance(programFolder(QStringLiteral("ouvert")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QVERIFY(!instance.lockPath().startsWith(open.path()));
        QVERIFY(instance.claim());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
