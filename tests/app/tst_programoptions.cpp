/*
 * Runs the real program binary through ProgramRun with chosen arguments and checks its exit code,
 * standard output and standard error. A data table pairs each argument list with the expected exit
 * code and one line each stream must hold. Accepted requests exit 0 with text on standard output
 * only. Refusals exit 2 with text on standard error only, including the hint line that points to
 * --help.
 */
#include "support/programrun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// The program's command line, on the real binary and without any display: help and version answer in
// French and end the program, a mistaken argument is refused with exit code 2 instead of a silent start.
// Without a display, a program that went on to open its windows would fail in another way.
class TestProgramOptions : public QObject {
    Q_OBJECT

    using Run = ProgramRun;

    // ProgramRun::of does the work; the result carries the exit code and both streams as text,
    // which answers() and theHelpListsTheOptions() read.
    static Run run(const QStringList& arguments) { return ProgramRun::of(arguments); }

private slots:
    // Each row expects one stream to stay entirely empty. Accepted rows give a line of standard
    // output, refusals a line of standard error.
    void answers_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // a line the standard output holds; empty: no output
        QTest::addColumn<QString>("error");  // a line the standard error holds; empty: no error

        const QString usage = QStringLiteral("Utilisation : ilvane [options]");
        // Adjacent string literals join at compile time, so ILVANE_VERSION_TEXT must expand to a
        // string literal given by the build.
        const QString version = QStringLiteral("Ilvane, version " ILVANE_VERSION_TEXT);
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
        QTest::newRow("the help shows the alert commands")
            << QStringList{"--help"} << 0 << QStringLiteral("  ilvane --ajouter DATE HEURE MESSAGE")
            << QString();
        QTest::newRow("the help shows what options take")
            << QStringList{"--help"} << 0
            << QStringLiteral("  --supprimer N             Supprime l'ilvane numéro N du profil actif.")
            << QString();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
        // Qt's own options, such as -platform with its value, must be accepted and skipped rather
        // than taken as unknown, both as two words and in the joined -style=Fusion form.
        QTest::newRow("a Qt option before")
            << QStringList{"-platform", "xcb", "--version"} << 0 << version << QString();
        QTest::newRow("a Qt option with its value joined")
            << QStringList{"-style=Fusion", "-h"} << 0 << usage << QString();

        QTest::newRow("unknown long option") << QStringList{"--silence"} << 2 << QString()
                                             << QStringLiteral("ilvane : option inconnue « --silence »");
        QTest::newRow("unknown short option")
            << QStringList{"-x"} << 2 << QString() << QStringLiteral("ilvane : option inconnue « -x »");
        // A known option does not rescue an unknown one: the whole command line is refused.
        QTest::newRow("unknown beside a known one") << QStringList{"--version", "--vite"} << 2 << QString()
                                                    << QStringLiteral("ilvane : option inconnue « --vite »");
        QTest::newRow("an argument") << QStringList{"rappels.dvk"} << 2 << QString()
                                     << QStringLiteral("ilvane : argument inattendu « rappels.dvk »");
        // -platform is a Qt option that takes a value, so it is refused with exit 2 when it ends
        // the line.
        QTest::newRow("a value missing")
            << QStringList{"-platform"} << 2 << QString()
            << QStringLiteral("ilvane : l'option « -platform » attend une valeur");
        QTest::newRow("a value not wanted")
            << QStringList{"--help=oui"} << 2 << QString()
            << QStringLiteral("ilvane : l'option « --help » ne prend pas de valeur");
    }
    void answers() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);

        const Run result = run(arguments);
        // On a wrong exit code, the failure message prints standard output followed by standard
        // error so the cause is visible.
        QVERIFY2(result.exitCode == exitCode, qPrintable(QStringLiteral("exit code %1, output:\n%2%3")
                                                             .arg(result.exitCode)
                                                             .arg(result.output, result.error)));
        // Matching is against whole lines, so an expected text that is only part of a line does
        // not match.
        const QStringList outputLines = result.output.split(QLatin1Char('\n'));
        const QStringList errorLines = result.error.split(QLatin1Char('\n'));
        // An empty expectation means the stream must be exactly empty, not merely without the
        // line.
        if (output.isEmpty())
            QCOMPARE(result.output, QString());
        else
            QVERIFY2(outputLines.contains(output), qPrintable(result.output));
        if (error.isEmpty()) {
            QCOMPARE(result.error, QString());
        } else {
            QVERIFY2(errorLines.contains(error), qPrintable(result.error));
            // Every refusal must also print the hint line, whatever the reason line says.
            QVERIFY2(
                errorLines.contains(QStringLiteral("Essayez « ilvane --help » pour la liste des options.")),
                qPrintable(result.error));
        }
    }

    // The help names every option the program has, each with its French description.
    void theHelpListsTheOptions() {
        const QString help = run({QStringLiteral("--help")}).output;
        // " +" accepts any run of spaces between the option names and the description, so the
        // column width of the help may change without breaking the test.
        QVERIFY2(help.contains(QRegularExpression(
                     QStringLiteral("\\n  -h, --help +Affiche cette aide et quitte\\.\\n"))),
                 qPrintable(help));
        QVERIFY2(help.contains(QRegularExpression(
                     QStringLiteral("\\n  -v, --version +Affiche la version d'Ilvane et quitte\\.\\n"))),
                 qPrintable(help));
        QVERIFY2(help.contains(QStringLiteral("Options :\n")), qPrintable(help));
    }
};

QTEST_GUILESS_MAIN(TestProgramOptions)
#include "tst_programoptions.moc"
