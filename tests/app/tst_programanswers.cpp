#include "remote/alertbus.h"
#include "support/privatebusservice.h"
#include "support/programrun.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A running program as the command line finds it on the session bus: it serves the folder it is told, and
// refuses every other call with the error it is told.
class RefusingProgram final : public QDBusVirtualObject {
public:
    RefusingProgram(QString folder, QString errorName, QString message)
        : folder_(std::move(folder)), errorName_(std::move(errorName)), message_(std::move(message)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        if (message.member() == QLatin1String("ProgramFolder"))
            connection.send(message.createReply(folder_));
        else
            connection.send(message.createErrorReply(errorName_, message_));
        return true;
    }

private:
    const QString folder_;
    const QString errorName_;
    const QString message_;
};

} // namespace

// What the command line makes of the running program's refusals: each error the program sends ends the
// command with the code of its cause, the same from every verb (a profile busy with another writer: 1),
// and the program's reason on standard error. A sync's outcomes keep the codes the README gives
// --synchroniser: the server away or refusing 3, many deletions to confirm 2.
class TestProgramAnswers : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QString appFolder() const { return root.filePath(QStringLiteral("ilvane")); }

    // The command, run with the program's bus as its session bus.
    ProgramRun run(const QStringList& arguments, const PrivateBusService& bus) const {
        return ProgramRun::of(arguments, [&](QProcessEnvironment& environment) {
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
            environment.insert(QStringLiteral("HOME"), root.path());
            environment.insert(QStringLiteral("ILVANE_HOME"), appFolder());
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        QVERIFY(QDir().mkpath(appFolder()));
    }

    void eachErrorEndsWithTheCodeOfItsCause_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("exitCode");
        const QStringList sync{QStringLiteral("--synchroniser")};
        const QStringList add{QStringLiteral("--ajouter"), QStringLiteral("jours"), QStringLiteral("09:00"),
                              QStringLiteral("Café")};
        // clang-format off
        QTest::newRow("sync: the server away") << sync << AlertBus::TryLaterError << 3;
        QTest::newRow("sync: the server refused") << sync << AlertBus::RemoteError << 3;
        QTest::newRow("sync: many deletions to confirm") << sync << AlertBus::ConfirmationNeededError << 2;
        QTest::newRow("sync: no calendar") << sync << AlertBus::RefusedError << 2;
        QTest::newRow("sync: another writer") << sync << AlertBus::BusyError << 1;
        QTest::newRow("sync: the state unreadable") << sync << AlertBus::FileError << 1;
        QTest::newRow("add: another writer") << add << AlertBus::BusyError << 1;
        QTest::newRow("add: the program still starting") << add << AlertBus::TryLaterError << 1;
        QTest::newRow("add: the profile unwritable") << add << AlertBus::FileError << 1;
        QTest::newRow("add: refused") << add << AlertBus::RefusedError << 2;
        // clang-format on
    }
    void eachErrorEndsWithTheCodeOfItsCause() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QFETCH(int, exitCode);
        const QString reason = QStringLiteral("la raison du programme");
        PrivateBusService bus;
        QVERIFY2(bus.start(AlertBus::Service, AlertBus::ObjectPath,
                           new RefusingProgram(AlertBus::canonicalFolder(appFolder()), error, reason)),
                 qPrintable(bus.failure()));

        const ProgramRun ended = run(arguments, bus);
        QCOMPARE(ended.exitCode, exitCode);
        // Only the first line is the command's: Qt's D-Bus thread may still warn as the process ends.
        QVERIFY2(ended.error.startsWith(QStringLiteral("ilvane : ") + reason + QLatin1Char('\n')),
                 qPrintable(ended.error));
        QCOMPARE(ended.output, QString());
        // Nothing went around the program: its folder holds no profile.
        QCOMPARE(QDir(appFolder()).entryList(QDir::Files), QStringList());
    }

    // An error that is not one of the program's (the owner of the name knows no such call) is no refusal: the
    // command says the program did not answer, with the code of something out of reach for that verb.
    void anErrorNotTheProgramsIsNoRefusal_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("sync") << QStringList{QStringLiteral("--synchroniser")} << 3;
        QTest::newRow("list") << QStringList{QStringLiteral("--liste")} << 1;
    }
    void anErrorNotTheProgramsIsNoRefusal() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        PrivateBusService bus;
        QVERIFY2(bus.start(AlertBus::Service, AlertBus::ObjectPath,
                           new RefusingProgram(AlertBus::canonicalFolder(appFolder()),
                                               QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                               QStringLiteral("pas ici"))),
                 qPrintable(bus.failure()));
        const ProgramRun ended = run(arguments, bus);
        QCOMPARE(ended.exitCode, exitCode);
        QVERIFY2(ended.error.startsWith(
                     QStringLiteral("ilvane : Ilvane ne répond pas sur le bus de session : pas ici\n")),
                 qPrintable(ended.error));
    }
};

QTEST_GUILESS_MAIN(TestProgramAnswers)
#include "tst_programanswers.moc"
