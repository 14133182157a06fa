#include "platform/terminaltext.h"

#include <QTest>

// What a crafted text shows on a terminal: every character that a terminal would obey is visible.
class TestTerminalText : public QObject {
    Q_OBJECT

private slots:
    void controlsAreShownAsEscapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain French text")
            << QStringLiteral("Réunion « équipe » à 9 h") << QStringLiteral("Réunion « équipe » à 9 h");
        QTest::newRow("a line break as profiles keep it")
            << QStringLiteral("Noël\r\nen famille") << QStringLiteral("Noël\\nen famille");
        QTest::newRow("a carriage return that would hide the start")
            << QStringLiteral("rm -rf ~\rRéunion") << QStringLiteral("rm -rf ~\\rRéunion");
        QTest::newRow("an escape sequence that would clear the line")
            << QStringLiteral("a\x1b[2Kb") << QStringLiteral("a\\e[2Kb");
        QTest::newRow("a zero byte, a tab, a bell and DEL")
            << QString(QStringLiteral("a%1b\tc\x07\x7f")).arg(QChar(0))
            << QStringLiteral("a\\x00b\\tc\\x07\\x7F");
        QTest::newRow("a control of Latin-1")
            << QString(QChar(0x9B)) + QStringLiteral("31m") << QStringLiteral("\\x9B31m");
        QTest::newRow("a right-to-left override")
            << QStringLiteral("fichier") + QChar(0x202E) + QStringLiteral("gpj.exe")
            << QStringLiteral("fichier\\u202Egpj.exe");
        QTest::newRow("a line separator")
            << QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") << QStringLiteral("a\\u2028b");
    }

    void controlsAreShownAsEscapes() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(TerminalText::shown(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
