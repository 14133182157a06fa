#include "harness.h"

#include "store/ilvanesettings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

#ifndef ILVANE_CLOCKGUARD
#error "ILVANE_CLOCKGUARD names the program that guards the system clock"
#endif

namespace {

const QString PopupTitle = QStringLiteral("^\\{Dorvak\\} - I L V A");
const QString MissedTitle = QStringLiteral("^Ilvanes manquées$");
const QString ReadingFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The system clock set ahead for a while, through a guard program that sets it right again whatever ends
// this test (clockguard.cpp); at the latest after GuardSeconds.
class ClockAhead {
public:
    static constexpr int GuardSeconds = 150;

    ~ClockAhead() { setRight(); }

    // Sets the clock `seconds` ahead. Empty when done, else what went wrong: "refused: <reason>" when the
    // system does not let this user set the clock.
    QString set(int seconds) {
        QProcess guard;
        guard.setProgram(QStringLiteral(ILVANE_CLOCKGUARD));
        guard.setArguments(
            {QString::number(::getpid()), QString::number(seconds), QString::number(GuardSeconds)});
        guard.setStandardOutputFile(said());
        if (!guard.startDetached(&pid_))
            return QStringLiteral("the guard program did not start");
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            const QString line = lastLine();
            if (line == QLatin1String("ahead"))
                return {};
            if (!line.isEmpty()) {
                pid_ = 0; // it has ended, leaving the clock as it was
                return line;
            }
            QTest::qWait(20);
        }
        return QStringLiteral("the guard program said nothing");
    }

    // Sets the clock right again (as time synchronisation would); true once it is.
    bool setRight() {
        if (pid_ <= 0)
            return true;
        ::kill(pid_t(pid_), SIGUSR1);
        pid_ = 0;
        QDeadlineTimer deadline(5000);
        while (lastLine() != QLatin1String("right") && !deadline.hasExpired())
            QTest::qWait(10);
        return lastLine() == QLatin1String("right");
    }

private:
    QString said() const { return dir_.filePath(QStringLiteral("guard.txt")); }
    QString lastLine() const {
        QFile file(said());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        return QString::fromUtf8(lines.last());
    }

    QTemporaryDir dir_;
    qint64 pid_ = 0;
};

} // namespace

// A machine that also runs another system starts with its clock an hour ahead (the other system keeps the
// hardware clock in local time), and the network's time sets it right soon after. The real program,
// started while the system clock is an hour ahead, lists an alert of the coming minute as missed; once the
// clock is set right, that alert fires at its time, once. The program learns of the correction only from
// the kernel, so the system clock itself is set: as root (or with CAP_SYS_TIME), else the test is skipped.
class TestClockCorrection : public QObject {
    Q_OBJECT

private slots:
    void anAlertListedMissedFiresOnceTheClockIsSetRight() {
        const QDateTime before = QDateTime::currentDateTime();
        QElapsedTimer elapsed;
        elapsed.start();
        // The alert is due at the first whole minute at least 20 s away: room for the program's start.
        QDateTime due =
            QDateTime(before.date(), QTime(before.time().hour(), before.time().minute())).addSecs(60);
        if (before.msecsTo(due) < 20000)
            due = due.addSecs(60);
        IlvaneSandbox sandbox;
        QVERIFY(sandbox.isValid());
        sandbox.writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("Marie.dvk"));
        sandbox.writeProfile(QStringLiteral("Marie.dvk"), {{due.toString(QStringLiteral("dd/MM/yy")),
                                                            due.toString(QStringLiteral("HH:mm")),
                                                            QStringLiteral("Rendez-vous de la minute")}});
        // The previous run ended ten minutes ago.
        sandbox.writeSetting(IlvaneSettings::DerniereSecondePath,
                             before.addSecs(-600).toString(ReadingFormat));

        {
            // Ahead only until the program has listed what it believes missed: the whole machine's clock
            // is wrong meanwhile.
            ClockAhead clock;
            const QString failure = clock.set(3600);
            if (failure.startsWith(QLatin1String("refused: ")))
                QSKIP(
                    qPrintable(QStringLiteral("The system clock cannot be set (%1): this test needs root or "
                                              "the capability CAP_SYS_TIME.")
                                   .arg(failure.mid(9))));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
            const QString missed = sandbox.waitForWindow(MissedTitle, 20000);
            QVERIFY2(!missed.isEmpty(), qPrintable(sandbox.output()));
            IlvaneSandbox::screenshot(QStringLiteral("clock-ahead-missed"));
            QVERIFY(sandbox.visibleWindows(PopupTitle).isEmpty());
            QVERIFY2(clock.setRight(), "the guard did not set the clock right");
        }
        const qint64 error = before.addMSecs(elapsed.elapsed()).msecsTo(QDateTime::currentDateTime());
        QVERIFY2(qAbs(error) < 1000, qPrintable(QStringLiteral("the clock is %1 ms off").arg(error)));
        QVERIFY2(QDateTime::currentDateTime() < due, "the program took too long to list the alert");

        const QString popup =
            sandbox.waitForWindow(PopupTitle, int(QDateTime::currentDateTime().msecsTo(due)) + 5000);
        QVERIFY2(!popup.isEmpty(),
                 "the alert listed missed did not fire at its time once the clock was right");
        QVERIFY2(QDateTime::currentDateTime() >= due, "the popup opened before its second");
        IlvaneSandbox::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), popup,
                                QStringLiteral("430"), QStringLiteral("174"), QStringLiteral("click"),
                                QStringLiteral("1")});
        QVERIFY(sandbox.waitForNoWindow(PopupTitle, 10000));
        // Once: it does not come again.
        QTest::qWait(2000);
        QVERIFY(sandbox.visibleWindows(PopupTitle).isEmpty());

        // The settings keep a reading of the true time, not one an hour ahead.
        sandbox.stop();
        const auto kept = sandbox.readSetting(IlvaneSettings::DerniereSecondePath);
        QVERIFY(kept);
        const QDateTime keptSecond = QDateTime::fromString(*kept, ReadingFormat);
        QVERIFY2(keptSecond >= due && keptSecond <= QDateTime::currentDateTime(), qPrintable(*kept));
    }
};

QTEST_GUILESS_MAIN(TestClockCorrection)
#include "tst_clockcorrection.moc"
