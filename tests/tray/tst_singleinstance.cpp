/*
 * Checks SingleInstance, which turns a pair of folders into a key and claims a lock file for that
 * key under the runtime folder. initTestCase points XDG_RUNTIME_DIR at a temporary folder before
 * any instance is made, so every lock path lands there. The tests cover a second claim on the same
 * key failing, the lock being released when its holder is destroyed, distinct keys for distinct
 * folders, and a stale lock file being taken over.
 */
#include "tray/singleinstance.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir runtime;

private slots:
    void initTestCase() {
        // Lock files go to the user's runtime folder: a private one for this test.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // The temporary folder is given owner-only read, write and search rights.
        QFile::setPermissions(runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void aSecondClaimOnTheSameFoldersFails() {
        const QString key = SingleInstance::keyFor(QStringLiteral("/home/marie/.config/ilvane"),
                                                   QStringLiteral("/home/marie/.local/share/ilvane"));
        SingleInstance first(key);
        QVERIFY(first.claim());
        QVERIFY(first.lockPath().startsWith(runtime.path()));
        SingleInstance second(key);
        // A second object in the same process cannot claim the key either.
        QVERIFY(!second.claim());
    }

    void theLockGoesWithTheProgram() {
        const QString key = SingleInstance::keyFor(QStringLiteral("/a"), QStringLiteral("/b"));
        {
            SingleInstance first(key);
            QVERIFY(first.claim());
        }
        SingleInstance next(key);
        QVERIFY(next.claim());
    }

    void otherFoldersAreAnotherProgram() {
        const QString a =
            SingleInstance::keyFor(QStringLiteral("/home/marie/.config/ilvane"), QStringLiteral("/x"));
        const QString b =
            SingleInstance::keyFor(QStringLiteral("/home/paul/.config/ilvane"), QStringLiteral("/x"));
        const QString c =
            SingleInstance::keyFor(QStringLiteral("/home/marie/.config/ilvane"), QStringLiteral("/y"));
        QVERIFY(a != b && a != c && b != c);
        // A trailing separator names the same folder.
        QCOMPARE(SingleInstance::keyFor(QStringLiteral("/home/marie/.config/ilvane/"), QStringLiteral("/x/")),
                 a);
        SingleInstance first(a);
        SingleInstance other(b);
        QVERIFY(first.claim());
        // Different keys can be claimed at the same time.
        QVERIFY(other.claim());
    }

    void aLockLeftByADeadProgramIsTakenOver() {
        const QString key = SingleInstance::keyFor(QStringLiteral("/dead"), QStringLiteral("/program"));
        // The probe is made first only to learn the lock path, so the stale file can be written
        // there before it claims.
        SingleInstance probe(key);
        // The lock file of a program that died without removing it: its process number runs no program.
        QFile stale(probe.lockPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // The file holds a process number, a name and this machine's host name, one per line.
        stale.write("2147483646\nilvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        QVERIFY(probe.claim());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
