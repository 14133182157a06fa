/*
 * Tests where the single-instance lock is placed. `LockPlace::inspect` reads a path into a
 * `Folder`, which records whether it is a real folder, its owner and its mode bits.
 * `LockPlace::choose` takes two lists of such folders and the user id, and returns the first one
 * the user may keep the lock in. It tries the runtime list in order, then the home list, and
 * returns an empty string when none qualifies. `LockPlace::runtimeFolders` lists the runtime
 * candidates from the environment and the login manager's per-user folder.
 */
#include "platform/lockplace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using LockPlace::Folder;

namespace {

// User ids for the table cases: `Me` is the user passed to `choose`, and `Other` owns the folders
// that must be refused.
const uint Me = 1000;
const uint Other = 1001;

// Builds an existing folder, with the fields in `Folder`'s order: path, isFolder, owner,
// permissions.
Folder folder(const QString& path, uint owner, uint permissions) {
    return {path, true, owner, permissions};
}
// A path that is not a folder; only `isFolder` being false matters here.
Folder missing(const QString& path) {
    return {path, false, 0, 0};
}

} // namespace

// Lets `QTest::addColumn` hold lists of `Folder`.
Q_DECLARE_METATYPE(QList<LockPlace::Folder>)

// Where the single-instance lock may live: only in a folder that no other user can write.
class TestLockPlace : public QObject {
    Q_OBJECT

private slots:
    void theLockGoesToTheFirstFolderPrivateToTheUser_data() {
        QTest::addColumn<QList<Folder>>("runtime");
        QTest::addColumn<QList<Folder>>("home");
        QTest::addColumn<QString>("chosen");

        // A group- and world-readable program folder is still accepted from the home list, as the
        // first rows show. Only writing by others disqualifies there, while a runtime folder must
        // have no group or other bits at all.
        const Folder program = folder(QStringLiteral("/home/marie/.local/share/ilvane"), Me, 0755);
        const Folder home = folder(QStringLiteral("/home/marie"), Me, 0700);
        const QString run = QStringLiteral("/run/user/1000");
        QTest::newRow("the user's runtime folder")
            << QList<Folder>{folder(run, Me, 0700)} << QList<Folder>{program, home} << run;
        QTest::newRow("runtime folder of another user")
            << QList<Folder>{folder(run, Other, 0700)} << QList<Folder>{program, home} << program.path;
        QTest::newRow("runtime folder readable by others")
            << QList<Folder>{folder(run, Me, 0755)} << QList<Folder>{program, home} << program.path;
        QTest::newRow("runtime folder open to the group")
            << QList<Folder>{folder(run, Me, 0770)} << QList<Folder>{program, home} << program.path;
        QTest::newRow("runtime folder missing")
            << QList<Folder>{missing(run)} << QList<Folder>{program, home} << program.path;
        QTest::newRow("no runtime folder at all")
            << QList<Folder>{} << QList<Folder>{program, home} << program.path;
        // `/tmp` comes first and is owned by root with mode 0777, so it is passed over and the
        // real runtime folder after it is chosen.
        QTest::newRow("a shared folder named as the runtime folder")
            << QList<Folder>{folder(QStringLiteral("/tmp"), 0, 0777), folder(run, Me, 0700)}
            << QList<Folder>{program, home} << run;
        QTest::newRow("program folder of another user")
            << QList<Folder>{missing(run)} << QList<Folder>{folder(program.path, Other, 0755), home}
            << home.path;
        QTest::newRow("program folder writable by the group")
            << QList<Folder>{missing(run)} << QList<Folder>{folder(program.path, Me, 0775), home}
            << home.path;
        // The sticky bit does not help: the folder is still writable by all.
        QTest::newRow("program folder writable by all")
            << QList<Folder>{missing(run)} << QList<Folder>{folder(program.path, Me, 01777), home}
            << home.path;
        // Every candidate fails, so the result is an empty string.
        QTest::newRow("nowhere private")
            << QList<Folder>{folder(run, Other, 0700)}
            << QList<Folder>{folder(program.path, Other, 0755), folder(home.path, Me, 0777)} << QString();
    }
    void theLockGoesToTheFirstFolderPrivateToTheUser() {
        QFETCH(QList<Folder>, runtime);
        QFETCH(QList<Folder>, home);
        QFETCH(QString, chosen);
        QCOMPARE(LockPlace::choose(runtime, home, Me), chosen);
    }

    void aFolderIsSeenAsItIsOnDisk() {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("runtime"));
        // Before `mkdir` the path does not exist, so it is not seen as a folder.
        QVERIFY(!LockPlace::inspect(path).isFolder);

        QVERIFY(QDir().mkdir(path));
        // The mode is set explicitly so the check does not depend on the umask.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        Folder seen = LockPlace::inspect(path);
        QVERIFY(seen.isFolder);
        // The owner is compared with the effective user id, the one `choose` is given in practice.
        QCOMPARE(seen.owner, uint(geteuid()));
        QCOMPARE(seen.permissions, 0700u);

        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                QFile::ExeOther));
        // A second `inspect` after `chmod` reports the new mode, so it reads the disk on each
        // call.
        QCOMPARE(LockPlace::inspect(path).permissions, 0755u);

        // A link to the user's own folder could be pointed elsewhere later: it is not taken.
        const QString link = root.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(path, link));
        QVERIFY(!LockPlace::inspect(link).isFolder);
    }

    // Another user made the folder first, private to that user; a program run by root can write there, but
    // the folder is still refused.
    void aFolderMadeByAnotherUserIsRefused() {
        // `chown` to another user needs root, so the test is skipped otherwise.
        if (geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("runtime-marie"));
        QVERIFY(QDir().mkdir(path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const uint nobody = 65534;
        QCOMPARE(chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
        const Folder program = LockPlace::inspect(root.path());
        // Even as root, the runtime folder owned by another user is skipped, and the temporary
        // root folder from the home list is returned.
        QCOMPARE(LockPlace::choose({LockPlace::inspect(path)}, {program}, geteuid()), root.path());
    }

    void theRuntimeFolderIsTheSessionsThenTheLoginManagers() {
        const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        // The trailing slash checks that the returned path is normalized.
        qputenv("XDG_RUNTIME_DIR", "/run/user/1000/");
        // The variable's folder comes first, then `/run/user/<uid>`; the same path appearing twice
        // is kept.
        QCOMPARE(LockPlace::runtimeFolders(1000),
                 QStringList({QStringLiteral("/run/user/1000"), QStringLiteral("/run/user/1000")}));
        // Started from cron or "su": the variable is missing, the login manager's folder is the same.
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(LockPlace::runtimeFolders(1000), QStringList({QStringLiteral("/run/user/1000")}));
        // The variable is put back only if it existed before; otherwise it is already unset.
        if (wasSet)
            qputenv("XDG_RUNTIME_DIR", saved);
    }
};

QTEST_GUILESS_MAIN(TestLockPlace)
#include "tst_lockplace.moc"
