#include "harness.h"

#include "store/ilvanesettings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString MainTitle = QStringLiteral("Ilvane Premium");
const QString PopupTitle = QStringLiteral("^\\{Dorvak\\} - I L V A");

// How a copy of the program is started, beside the desktop's way.
const int AsUsual = 0;
const int WithoutRuntimeFolder = 1;
const int ThroughALink = 2;

// A copy started in the sandbox: from a shell without the session's runtime folder (ssh, su, cron), or
// with the program's folder named through a symbolic link.
std::unique_ptr<QProcess> startCopy(IlvaneSandbox& sandbox, int how) {
    const QProcessEnvironment usual = sandbox.environment();
    if (how & WithoutRuntimeFolder)
        sandbox.environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (how & ThroughALink) {
        const QString link = sandbox.path(QStringLiteral("lien-vers-ilvane"));
        if (!QFileInfo(link).isSymLink())
            QFile::link(sandbox.appFolder(), link);
        sandbox.environment().insert(QStringLiteral("ILVANE_HOME"), link);
    }
    std::unique_ptr<QProcess> copy = sandbox.startAnother();
    sandbox.environment() = usual;
    return copy;
}

// Every alert popup on the test session's display, whichever program shows it.
int popupsOnScreen() {
    return IlvaneSandbox::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--name"), PopupTitle})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .size();
}

// A folder that another user made and keeps to itself.
bool makeForeignFolder(const QString& path) {
    const uint nobody = 65534;
    return QDir().mkpath(path) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
           chown(QFile::encodeName(path).constData(), nobody, nobody) == 0;
}

} // namespace

// However the same user starts it, one program runs for one program folder, and each alert fires once.
class TestOneProgram : public QObject {
    Q_OBJECT

private slots:
    void aSecondCopyEndsAndBringsTheFirstUp_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("without the runtime folder") << WithoutRuntimeFolder;
        QTest::newRow("through a linked folder") << ThroughALink;
        QTest::newRow("both") << (WithoutRuntimeFolder | ThroughALink);
    }
    void aSecondCopyEndsAndBringsTheFirstUp() {
        QFETCH(int, how);
        IlvaneSandbox sandbox;
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        // Once its main window exists, the program holds its lock; then it hides behind its icon.
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox.windows(MainTitle).isEmpty(), 20000);
        QVERIFY(sandbox.waitForNoWindow(MainTitle, 10000));

        std::unique_ptr<QProcess> second = startCopy(sandbox, how);
        QVERIFY2(second->waitForFinished(30000), "the second copy runs beside the first");
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        const QString said = QString::fromLocal8Bit(second->readAll());
        QVERIFY2(said.contains(QStringLiteral("ilvane: Ilvane est déjà lancé")), qPrintable(said));

        QVERIFY(!sandbox.waitForWindow(MainTitle, 10000).isEmpty());
        QVERIFY(sandbox.isRunning());
    }

    void fiveCopiesAtOnceMakeOneProgramAndOnePopup() {
        IlvaneSandbox sandbox;
        // An alert "A une heure aujourd'hui" at the coming minute, late enough for the copies to settle.
        const QDateTime now = QDateTime::currentDateTime();
        QDateTime due = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())).addSecs(60);
        if (now.msecsTo(due) < 30000)
            due = due.addSecs(60);
        sandbox.writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("essai.dvk"));
        sandbox.writeProfile(QStringLiteral("essai.dvk"),
                             {{due.toString(QStringLiteral("dd/MM/yy")),
                               due.toString(QStringLiteral("HH:mm")), QStringLiteral("Une seule fois")}});

        std::vector<std::unique_ptr<QProcess>> copies;
        const auto stopAll = qScopeGuard([&] {
            for (const auto& copy : copies) {
                copy->terminate();
                copy->waitForFinished(5000);
            }
        });
        for (const int how :
             {AsUsual, WithoutRuntimeFolder, ThroughALink, WithoutRuntimeFolder | ThroughALink, AsUsual})
            copies.push_back(startCopy(sandbox, how));
        auto running = [&] {
            return std::count_if(copies.begin(), copies.end(),
                                 [](const auto& copy) { return copy->state() != QProcess::NotRunning; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(running() == 1, 60000);
        for (const auto& copy : copies) {
            if (copy->state() != QProcess::NotRunning)
                continue;
            QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
            QCOMPARE(copy->exitCode(), 0);
        }

        QVERIFY2(QDateTime::currentDateTime() < due, "the copies settled after the alert's minute");
        QTRY_VERIFY_WITH_TIMEOUT(popupsOnScreen() > 0,
                                 int(QDateTime::currentDateTime().msecsTo(due)) + 10000);
        // A second program would show its popup in the same second.
        QTest::qWait(3000);
        QCOMPARE(popupsOnScreen(), 1);
        QCOMPARE(running(), 1);
    }

    // Another local user made, in the shared temporary folder, the folders that a lock kept there would
    // take: the runtime folder that Qt falls back to without XDG_RUNTIME_DIR, and a lock file named after
    // this user's folders. The program starts all the same.
    void foldersOfAnotherUserInTheSharedTempDoNotStopTheStart() {
        if (geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        IlvaneSandbox sandbox;
        const QString shared = sandbox.path(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(shared));
        QCOMPARE(chmod(QFile::encodeName(shared).constData(), 01777), 0); // as /tmp
        const QString user = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
        const QByteArray folders =
            QDir::cleanPath(sandbox.configHome() + QStringLiteral("/ilvane")).toUtf8() + '\n' +
            QDir::cleanPath(sandbox.appFolder()).toUtf8();
        const QString folderKey = QString::fromLatin1(
            QCryptographicHash::hash(folders, QCryptographicHash::Sha256).toHex().left(16));
        QVERIFY(makeForeignFolder(shared + QStringLiteral("/runtime-") + user));
        QVERIFY(makeForeignFolder(shared + QStringLiteral("/ilvane-") + folderKey + QStringLiteral(".lock")));

        sandbox.environment().insert(QStringLiteral("TMPDIR"), shared);
        sandbox.environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        QVERIFY2(!sandbox.waitForTrayIcon(20000).isEmpty(), qPrintable(sandbox.output()));
        QVERIFY(sandbox.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestOneProgram)
#include "tst_oneprogram.moc"
