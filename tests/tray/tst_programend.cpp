#include "tray/programend.h"

#include <QApplication>
#include <QEventLoopLocker>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

Q_DECLARE_METATYPE(std::function<void()>)

// The program's event loop ends only when the program asks for it.
class TestProgramEnd : public QObject {
    Q_OBJECT

    // Runs the event loop with `happening` as its first event; two turns of the loop later, the test asks
    // for the end with the code 7. An end that the happening brought about comes sooner, with the code 0.
    static int runLoopWith(const std::function<void()>& happening) {
        QObject scope; // no timer outlives the loop it was meant for
        QTimer::singleShot(0, &scope, [&] {
            happening();
            QTimer::singleShot(0, &scope,
                               [&] { QTimer::singleShot(0, &scope, [] { QCoreApplication::exit(7); }); });
        });
        return QCoreApplication::exec();
    }

private slots:
    void initTestCase() { ProgramEnd::onlyOnRequest(); }

    void nothingButARequestEndsTheLoop_data() {
        QTest::addColumn<std::function<void()>>("happening");
        // Qt and the desktop's plug-ins hold event-loop lockers of their own (jobs, file pickers); the last
        // one going away ended the program without a word.
        QTest::newRow("the last event-loop locker goes")
            << std::function<void()>([] { QEventLoopLocker locker; });
        QTest::newRow("the last window closes") << std::function<void()>([] {
            QWidget window;
            window.show();
            window.close();
        });
    }
    void nothingButARequestEndsTheLoop() {
        QFETCH(std::function<void()>, happening);
        QCOMPARE(runLoopWith(happening), 7);
    }

    // A recursion gone too deep leaves no stack to write on: the line is written from a stack of its own.
    void aStackOverflowStillSaysWhy() {
        QProcess program;
        program.start(QStringLiteral(STACK_OVERFLOW_PROGRAM), {});
        QVERIFY(program.waitForFinished(60000));
        const QString error = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(error.startsWith(QStringLiteral("ilvane: arrêt brutal sur le signal SIGSEGV\n")),
                 qPrintable(error.left(2000)));
    }
};

QTEST_MAIN(TestProgramEnd)
#include "tst_programend.moc"
