/*
 * Checks CommandLine::split, which cuts a command text into arguments at blanks, with double
 * quotes grouping and no other character special. It also checks CommandLine::resolve, which
 * decides whether a text names an existing program, a document to open with its default program, a
 * command to run, or nothing. A second table checks which name resolve reports for a program that
 * does not exist.
 */
#include "platform/commandline.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void split_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("words") << QStringLiteral("a b  c") << QStringList{"a", "b", "c"};
        QTest::newRow("quoted") << QStringLiteral("xdg-open \"/home/marie/Ma musique/réveil.mp3\"")
                                << QStringList{"xdg-open", "/home/marie/Ma musique/réveil.mp3"};
        // Inside quotes, two quotes in a row give one literal quote, so the whole text is a single
        // argument.
        QTest::newRow("doubled quote") << QStringLiteral("\"a \"\"b\"\" c\"") << QStringList{"a \"b\" c"};
        // A pair of quotes with nothing between them still yields an argument, an empty one.
        QTest::newRow("empty quotes") << QStringLiteral("a \"\" b") << QStringList{"a", "", "b"};
        // Semicolons, pipes, dollars, backquotes and redirections stay ordinary characters, so no
        // shell meaning is applied.
        QTest::newRow("shell is not special") << QStringLiteral("rm;ls|cat $HOME `x` > y")
                                              << QStringList{"rm;ls|cat", "$HOME", "`x`", ">", "y"};
        // A quote that never closes runs to the end of the text.
        QTest::newRow("unclosed quote") << QStringLiteral("a \"b c") << QStringList{"a", "b c"};
        QTest::newRow("blank") << QStringLiteral("   ") << QStringList{};
    }
    void split() {
        QFETCH(QString, text);
        QFETCH(QStringList, arguments);
        QCOMPARE(CommandLine::split(text), arguments);
    }

    void resolve() {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("mon jeu"));
        QFile p(program);
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write("#!/bin/sh\n");
        p.close();
        p.setPermissions(p.permissions() | QFile::ExeOwner);
        const QString document = dir.filePath(QStringLiteral("lettre à Paul.txt"));
        QFile d(document);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.close();

        // An existing program is run as a whole, blanks in its path and all.
        CommandLine line = CommandLine::resolve(QStringLiteral("  ") + program + QStringLiteral(" "));
        QCOMPARE(line.kind, CommandLine::Kind::Run);
        QCOMPARE(line.program, program);
        QVERIFY(line.arguments.isEmpty());

        // A file that exists but is not executable is handed to the default program for its kind.
        line = CommandLine::resolve(document);
        QCOMPARE(line.kind, CommandLine::Kind::OpenWithDefault);
        QCOMPARE(line.program, document);

        // Once the document is quoted it becomes an argument, and the first word is the program to
        // run.
        line = CommandLine::resolve(QStringLiteral("xdg-open \"") + document + QLatin1Char('"'));
        QCOMPARE(line.kind, CommandLine::Kind::Run);
        QCOMPARE(line.program, QStringLiteral("xdg-open"));
        QCOMPARE(line.arguments, QStringList{document});

        // Text of blanks alone resolves to Nothing rather than to an empty program.
        QCOMPARE(CommandLine::resolve(QStringLiteral(" ")).kind, CommandLine::Kind::Nothing);
    }

    // A program that is not there is reported by the name its writer meant: a path with blanks, written
    // without quotes as the editor stores it, is one path.
    void theNameOfAMissingProgram_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("missingName");
        // Unquoted, the text splits at the blank, so program is only the first word, while
        // missingName keeps the whole trimmed text.
        QTest::newRow("path with blanks")
            << QStringLiteral(" /home/marie/mes programmes/mon jeu ") << QStringLiteral("/home/marie/mes")
            << QStringLiteral("/home/marie/mes programmes/mon jeu");
        QTest::newRow("path without blanks")
            << QStringLiteral("/home/marie/jeu") << QStringLiteral("/home/marie/jeu")
            << QStringLiteral("/home/marie/jeu");
        // With quotes, the quoted path is both the program and its reported name, and the argument
        // after it is left out of the name.
        QTest::newRow("quoted path and an argument")
            << QStringLiteral("\"/home/marie/mon jeu\" --plein-écran")
            << QStringLiteral("/home/marie/mon jeu") << QStringLiteral("/home/marie/mon jeu");
        QTest::newRow("program by its name") << QStringLiteral("xdg-open \"/home/marie/Ma musique/a.mp3\"")
                                             << QStringLiteral("xdg-open") << QStringLiteral("xdg-open");
    }
    void theNameOfAMissingProgram() {
        QFETCH(QString, text);
        QFETCH(QString, program);
        QFETCH(QString, missingName);
        // Every row's program is absent, yet resolve still returns Run.
        const CommandLine line = CommandLine::resolve(text);
        QCOMPARE(line.kind, CommandLine::Kind::Run);
        QCOMPARE(line.program, program);
        QCOMPARE(line.missingName, missingName);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
