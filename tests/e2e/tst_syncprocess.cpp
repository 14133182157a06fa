#include "harness.h"

#include "platform/filesystem.h"
#include "store/ilvanesettings.h"
#include "support/scriptedhttpserver.h"
#include "sync/syncstate.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <csignal>

namespace {

const QString PopupTitle = QStringLiteral("^\\{Dorvak\\} - I L V A");
const QString Profile = QStringLiteral("essai.dvk");

// The processes whose parent is `parent` and whose name is `name`.
QList<qint64> childrenNamed(qint64 parent, const QString& name) {
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < 0)
            continue;
        const QList<QByteArray> after = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == name.toUtf8() && after.value(1).toLongLong() == parent)
            found << pid;
    }
    return found;
}

// The shared libraries a process has mapped.
QString mappedLibraries(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLatin1(maps.readAll()) : QString();
}

// The next minute far enough ahead for the test to get ready.
QDateTime comingMinute() {
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime due(now.date(), QTime(now.time().hour(), now.time().minute()));
    due = due.addSecs(60);
    if (now.msecsTo(due) < 15000)
        due = due.addSecs(60);
    return due;
}

} // namespace

// The sync runs in a process of its own, which the program starts and waits for: what happens to that
// process never stops an alert, and the program itself loads none of the libraries of the calendar work.
class TestSyncProcess : public QObject {
    Q_OBJECT

private slots:
    void aSyncThatEndsBadlyNeverStopsAnAlert_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("crashed (SIGSEGV)") << SIGSEGV;
        QTest::newRow("killed (SIGKILL)") << SIGKILL;
    }
    void aSyncThatEndsBadlyNeverStopsAnAlert() {
        QFETCH(int, signal);
        // A server that takes the request and never answers: the sync waits in its process.
        ScriptedHttpServer silent([](const ScriptedHttpServer::Request&) { return QByteArray(); });
        IlvaneSandbox sandbox;
        const QDateTime due = comingMinute();
        sandbox.writeSetting(IlvaneSettings::ProfilPath, Profile);
        sandbox.writeProfile(Profile,
                             {{due.toString(QStringLiteral("dd/MM/yy")),
                               due.toString(QStringLiteral("HH:mm")), QStringLiteral("Alerte à l'heure")}});
        SyncState state;
        state.address = QStringLiteral("http://127.0.0.1:%1/cal/").arg(silent.port());
        state.calendar = QUrl(state.address);
        LinuxFileSystem files;
        QVERIFY(state.save(files, sandbox.appFolder() + Profile));

        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        const qint64 program = sandbox.process().processId();
        QList<qint64> helpers;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(helpers = childrenNamed(program, QStringLiteral("ilvane-calendar"))).isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!silent.requests.isEmpty(), 20000);

        // The program that fires alerts has none of the calendar work's libraries in it.
        const QString libraries = mappedLibraries(program);
        for (const char* library :
             {"libQt6Network", "libqt6keychain", "libsecret", "libical.so", "libcanberra"})
            QVERIFY2(!libraries.contains(QLatin1String(library)), library);
        QVERIFY(mappedLibraries(helpers.first()).contains(QLatin1String("libQt6Network")));

        ::kill(pid_t(helpers.first()), signal);
        QElapsedTimer sinceTheEnd;
        QTRY_VERIFY_WITH_TIMEOUT(childrenNamed(program, QStringLiteral("ilvane-calendar")).isEmpty(), 10000);
        sinceTheEnd.start();

        QDateTime seen;
        const QDateTime giveUp = due.addSecs(5);
        while (QDateTime::currentDateTime() < giveUp) {
            if (!sandbox.visibleWindows(PopupTitle).isEmpty()) {
                seen = QDateTime::currentDateTime();
                break;
            }
            QTest::qWait(10);
        }
        QVERIFY2(seen.isValid(),
                 qPrintable(QStringLiteral("no popup within 5 s of its second\n") + sandbox.output()));
        const qint64 latency = due.msecsTo(seen);
        qInfo("The popup was on screen %lld ms after the beginning of its second.", latency);
        QVERIFY2(latency >= 0 && latency < 2000, qPrintable(QString::number(latency)));
        QVERIFY(sandbox.isRunning());
        // The failed sync is tried again after the usual wait (a minute), not at once; the alert may come
        // later than that.
        if (sinceTheEnd.elapsed() < 50000)
            QVERIFY(childrenNamed(program, QStringLiteral("ilvane-calendar")).isEmpty());
        sandbox.stop();
    }
};

QTEST_MAIN(TestSyncProcess)
#include "tst_syncprocess.moc"
