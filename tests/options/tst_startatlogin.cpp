/*
 * Checks StartAtLogin::expectedEntry against a table of cases. The function receives the running
 * program's folder, the folder the build installs to, and where "ilvane" was found on the PATH,
 * and returns the autostart entry. initTestCase lays out real program files and a "bin" link in a
 * temporary folder, so comparisons that resolve paths meet real files. Each row is given relative
 * to that folder and made absolute before the call.
 */
#include "options/startatlogin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The autostart entry starts the program that wrote it: the installed program by its name, as the
// desktop finds it on the PATH, any other copy by its full path.
class TestStartAtLogin : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // An empty row value stays empty, so "not found on the PATH" reaches expectedEntry as an empty
    // string rather than as a path inside the folder.
    QString path(const QString& relative) const {
        return relative.isEmpty() ? QString() : dir.filePath(relative);
    }

private slots:
    void initTestCase() {
        // Created empty; only their existence matters, as nothing reads them.
        for (const char* program : {"usr/bin/ilvane", "usr/local/bin/ilvane", "build/app/ilvane"}) {
            const QString file = dir.filePath(QString::fromLatin1(program));
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QFile created(file);
            QVERIFY(created.open(QIODevice::WriteOnly));
        }
        // A merged /usr: "bin" leads to "usr/bin".
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("usr/bin")), dir.filePath(QStringLiteral("bin"))));
    }

    void entry_data() {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("installedFolder"); // where the build installs the program
        QTest::addColumn<QString>("foundOnPath");     // "ilvane" looked up on the PATH; empty: not found
        QTest::addColumn<QString>("entry");           // relative to the temporary folder, or "ilvane"

        QTest::newRow("installed, on the PATH") << "usr/bin"
                                                << "usr/bin"
                                                << "usr/bin/ilvane"
                                                << "ilvane";
        // The PATH reaches the installed program through the "bin" link, and the bare name is
        // still expected, so the link is seen through.
        QTest::newRow("installed, on the PATH through a link") << "usr/bin"
                                                               << "usr/bin"
                                                               << "bin/ilvane"
                                                               << "ilvane";
        // A trailing slash on the program folder, and an installed folder given through the link,
        // still count as the same place.
        QTest::newRow("installed in a linked folder") << "usr/bin/"
                                                      << "bin"
                                                      << "usr/bin/ilvane"
                                                      << "ilvane";
        // Another ilvane comes first on the PATH, so the bare name would start that one instead;
        // hence the full path.
        QTest::newRow("installed, another one first on the PATH") << "usr/bin"
                                                                  << "usr/bin"
                                                                  << "usr/local/bin/ilvane"
                                                                  << "usr/bin/ilvane";
        QTest::newRow("installed, not on the PATH") << "usr/bin"
                                                    << "usr/bin"
                                                    << ""
                                                    << "usr/bin/ilvane";
        // Found on the PATH, but not in the installed folder, so the full path is used. The bare
        // name is reserved for the installed program.
        QTest::newRow("the build, on the PATH") << "build/app"
                                                << "usr/bin"
                                                << "build/app/ilvane"
                                                << "build/app/ilvane";
        QTest::newRow("the build, installed program on the PATH") << "build/app"
                                                                  << "usr/bin"
                                                                  << "usr/bin/ilvane"
                                                                  << "build/app/ilvane";
        // Running from usr/local/bin, which is first on the PATH, still gets the full path,
        // because it is not the folder the build installs to.
        QTest::newRow("installed elsewhere than built for") << "usr/local/bin"
                                                            << "usr/bin"
                                                            << "usr/local/bin/ilvane"
                                                            << "usr/local/bin/ilvane";
    }
    void entry() {
        QFETCH(QString, programFolder);
        QFETCH(QString, installedFolder);
        QFETCH(QString, foundOnPath);
        QFETCH(QString, entry);
        // The bare name "ilvane" is compared as is; every other entry is made absolute under the
        // temporary folder.
        const QString expected = entry == QStringLiteral("ilvane") ? entry : dir.filePath(entry);
        QCOMPARE(StartAtLogin::expectedEntry(path(programFolder), path(installedFolder), path(foundOnPath)),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestStartAtLogin)
#include "tst_startatlogin.moc"
