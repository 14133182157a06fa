/*
 * Runs LinuxDesktop::runCommandLine on real shell scripts in a temporary folder. Each script
 * prints its arguments, each followed by '|', into a file named mark beside itself. The tests poll
 * that file, since the launched program runs on its own. init deletes mark before every test, so
 * output from an earlier test cannot satisfy a later check. A refused launch is checked through
 * Done::refused and Done::reason.
 */
#include "platform/linuxdesktop.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Starting programs for real: never through a shell, a failure described.
class TestLinuxDesktop : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // A program that writes its arguments into a mark file.
    QString makeProgram(const QString& name) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // The printf format repeats once per argument, so the arguments a and b write 'a|b|'. An
        // empty path comes back when the file cannot be created.
        file.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/mark\"\n");
        file.close();
        // Without the owner execute bit, the launch would fail as a permission error instead of
        // running the script.
        file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }

    QByteArray readMark() {
        QFile mark(dir.filePath(QStringLiteral("mark")));
        mark.open(QIODevice::ReadOnly);
        return mark.readAll();
    }
    bool markWritten() const {
        const QFileInfo mark(dir.filePath(QStringLiteral("mark")));
        // The size is checked, not only existence: the shell's '>' creates the file empty before
        // printf writes into it.
        return mark.exists() && mark.size() > 0;
    }

private slots:
    void init() { QFile::remove(dir.filePath(QStringLiteral("mark"))); }

    void aProgramWithBlanksInItsPathRunsAsAWhole() {
        // The blank in the file name checks that the whole path is taken as one program, not split
        // at the space.
        const QString program = makeProgram(QStringLiteral("mon programme"));
        LinuxDesktop desktop;
        QVERIFY(desktop.runCommandLine(program, Desktop::WindowMode::NormalWithFocus));
        // First the file, then its content are awaited, each for up to five seconds, because the
        // launch does not wait for the program.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("mark"))), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(readMark(), QByteArray("|"),
                                  5000); // printf repeats its format once without arguments
    }

    void argumentsAreSplitNotInterpreted() {
        const QString program = makeProgram(QStringLiteral("prog"));
        LinuxDesktop desktop;
        // Trace: the quoted "a b" stays one argument, $HOME passes literally, and ';touch' and 'x'
        // are two plain words, giving 'a b|$HOME|;touch|x|'. A shell would have expanded $HOME and
        // run touch.
        const QString line = program + QStringLiteral(" \"a b\" $HOME ;touch x");
        QVERIFY(desktop.runCommandLine(line, Desktop::WindowMode::NormalWithFocus));
        QTRY_VERIFY_WITH_TIMEOUT(markWritten(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(readMark(), QByteArray("a b|$HOME|;touch|x|"), 5000);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x"))));
    }

    void aMissingProgramIsDescribed() {
        LinuxDesktop desktop;
        const Done started = desktop.runCommandLine(dir.filePath(QStringLiteral("absent/jeu")),
                                                    Desktop::WindowMode::NormalWithFocus);
        // The path goes through a folder that does not exist, so the launch is refused and the
        // reason carries the system's error text.
        QVERIFY(started.refused());
        QVERIFY2(started.reason().contains(QStringLiteral("No such file or directory")),
                 qPrintable(started.reason()));
        // A line of only blanks names no program and is refused too.
        QVERIFY(
            desktop.runCommandLine(QStringLiteral("   "), Desktop::WindowMode::NormalWithFocus).refused());
    }
};

QTEST_MAIN(TestLinuxDesktop)
#include "tst_linuxdesktop.moc"
