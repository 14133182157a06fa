#include "harness.h"

#include "store/ilvanesettings.h"
#include "store/alertrecord.h"

#include <QDir>
#include <QFile>

#include <QRegularExpression>
#include <QTest>

#include <csignal>

namespace {

const QString MainTitle = QStringLiteral("Ilvane Premium");

// The lines in which the program says why it ends.
QStringList reasonLines(const QString& output) {
    QStringList lines;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("ilvane: ")))
            lines << line;
    return lines;
}

} // namespace

// Every end of the real program says why, in one line on standard error.
class TestExitReasons : public QObject {
    Q_OBJECT

    std::unique_ptr<IlvaneSandbox> sandbox;

    // Waits for the end and returns the one line that gave its reason.
    QString endingLine() {
        if (!sandbox->waitForExit(20000))
            return QStringLiteral("(still running)");
        if (sandbox->process().exitStatus() != QProcess::NormalExit)
            return QStringLiteral("(killed by a signal)");
        if (sandbox->process().exitCode() != 0)
            return QStringLiteral("(ended with the code %1)").arg(sandbox->process().exitCode());
        const QString output = sandbox->output();
        const QStringList lines = reasonLines(output);
        return lines.size() == 1 ? lines.first() : QStringLiteral("(%1 reasons) ").arg(lines.size()) + output;
    }

private slots:
    void init() {
        sandbox = std::make_unique<IlvaneSandbox>();
        QVERIFY(sandbox->isValid());
        QVERIFY2(sandbox->start(), qPrintable(sandbox->output()));
        // Started and settled behind its tray icon.
        QVERIFY2(!sandbox->waitForTrayIcon(20000).isEmpty(), qPrintable(sandbox->output()));
    }
    void cleanup() { sandbox.reset(); }

    void aStopSignalEndsTheProgramCleanly_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM") << SIGTERM << QStringLiteral("SIGTERM");
        QTest::newRow("SIGINT") << SIGINT << QStringLiteral("SIGINT");
        QTest::newRow("SIGHUP") << SIGHUP << QStringLiteral("SIGHUP");
    }
    void aStopSignalEndsTheProgramCleanly() {
        QFETCH(int, number);
        QFETCH(QString, name);
        QCOMPARE(::kill(pid_t(sandbox->process().processId()), number), 0);
        const QString line = endingLine();
        QVERIFY2(line.startsWith(QStringLiteral("ilvane: ")) && line.contains(name), qPrintable(line));
    }

    // The stop comes while the start-up waits on a message box (here: a profile too large to be rewritten):
    // the program ends there, instead of going on into its main loop as if nothing had been asked.
    void aStopSignalDuringTheStartUpEndsIt() {
        sandbox = std::make_unique<IlvaneSandbox>();
        sandbox->writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("gros.dvk"));
        QFile profile(sandbox->appFolder() + QStringLiteral("gros.dvk"));
        QVERIFY(QDir().mkpath(sandbox->appFolder()) && profile.open(QIODevice::WriteOnly));
        profile.write(QByteArray("40000").leftJustified(AlertRecord::Size, ' '));
        profile.close();
        QVERIFY2(sandbox->start(), qPrintable(sandbox->output()));
        QVERIFY2(!sandbox->waitForWindow(QStringLiteral("^Ilvane$"), 20000).isEmpty(),
                 qPrintable(sandbox->output()));
        QCOMPARE(::kill(pid_t(sandbox->process().processId()), SIGTERM), 0);
        const QString line = endingLine();
        QVERIFY2(line.contains(QStringLiteral("SIGTERM")), qPrintable(line));
    }

    void quitterInTheTrayMenuSaysSo() {
        const QString icon = sandbox->waitForTrayIcon(5000);
        const QRect place = IlvaneSandbox::geometry(icon);
        IlvaneSandbox::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                QString::number(place.center().x()), QString::number(place.center().y()),
                                QStringLiteral("click"), QStringLiteral("3")});
        QTest::qWait(800); // until the menu has taken the keyboard
        // "Quitter" is the menu's last entry.
        IlvaneSandbox::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"),
                                QStringLiteral("Up"), QStringLiteral("Return")});
        const QString line = endingLine();
        QVERIFY2(line.contains(QStringLiteral("\"Quitter\" du menu de l'icône")), qPrintable(line));
    }

    void quitterInTheMainWindowSaysSo() {
        const QString window = sandbox->bringMainWindowUp(20000);
        QVERIFY(!window.isEmpty());
        // Nothing is planned today: "&Quitter" ends the program without asking.
        IlvaneSandbox::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        IlvaneSandbox::xdotool({QStringLiteral("key"), QStringLiteral("alt+q")});
        const QString line = endingLine();
        QVERIFY2(line.contains(QStringLiteral("\"Quitter\" de la fenêtre principale")), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestExitReasons)
#include "tst_exitreasons.moc"
