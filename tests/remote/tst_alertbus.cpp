#include "remote/alertbus.h"
#include "remote/singleinstance.h"
#include "support/profilewrites.h"

#include "support/testbed.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

// The running program's alert methods, called as the bus calls them: each change is written to the active
// profile and the program is told at once, so that its list follows; a refused call changes nothing.
class TestAlertBus : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBed> bed;
    std::unique_ptr<SingleInstance> guard;
    AlertBusAdaptor* adaptor = nullptr;
    int changes = 0;
    const QDBusMessage call; // not from the bus: a refusal goes nowhere

    QByteArray bytesOnDisk() const {
        return bed->fake.files.readAll(bed->file(QStringLiteral("essai.dvk"))).value();
    }
    void serve() { adaptor->serveAlerts(bed->context); }

private slots:
    void init() {
        bed = std::make_unique<TestBed>();
        bed->state.AppFolder = bed->folder() + QLatin1Char('/');
        bed->state.ProfileFileName = QStringLiteral("essai.dvk");
        QVERIFY(
            ProfileWrites::rows(bed->profile(QStringLiteral("essai.dvk")),
                                {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("un")}}));
        guard = std::make_unique<SingleInstance>(bed->folder());
        adaptor = &guard->bus();
        changes = 0;
        connect(guard.get(), &SingleInstance::alertsChanged, this, [this] { ++changes; });
    }

    void eachChangeIsWrittenAndTold() {
        serve();
        QCOMPARE(adaptor->AddAlert(QStringLiteral("mardis"), QStringLiteral("07:15"),
                                   QStringLiteral("Piscine"), call),
                 2);
        QCOMPARE(changes, 1);
        const QList<AlertBus::Listed> listed = adaptor->ListAlerts(call);
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[1].index, 2);
        QCOMPARE(listed[1].message, QStringLiteral("Piscine"));
        QCOMPARE(changes, 1);

        adaptor->RemoveAlert(1, QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("un"), call);
        QCOMPARE(changes, 2);
        QCOMPARE(adaptor->ListAlerts(call).size(), 1);
    }

    void aRefusedCallChangesNothing() {
        serve();
        const QByteArray before = bytesOnDisk();
        QCOMPARE(adaptor->AddAlert(QStringLiteral("25/12/26"), QString(), QStringLiteral("x"), call), 0);
        adaptor->RemoveAlert(1, QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("autre"),
                             call);
        QCOMPARE(changes, 0);
        QCOMPARE(bytesOnDisk(), before);
    }

    // Before the start-up has settled the profile, and with no profile in use, nothing is written.
    void nothingIsServedWithoutAProfile() {
        const QByteArray before = bytesOnDisk();
        QCOMPARE(
            adaptor->AddAlert(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("x"), call), 0);
        serve();
        bed->state.ProfileFileName.clear();
        QCOMPARE(
            adaptor->AddAlert(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("x"), call), 0);
        QCOMPARE(changes, 0);
        QCOMPARE(bytesOnDisk(), before);
    }

    void theProgramFolderIsTheOneServed() { QCOMPARE(adaptor->ProgramFolder(), bed->folder()); }

    // A later start's call asks the program for its main window through the guard; the interface itself
    // declares no signal, since every signal of an adaptor would be sent on the bus.
    void showingTheMainWindowIsAskedOfTheGuard() {
        QSignalSpy asked(guard.get(), &SingleInstance::showRequested);
        adaptor->ShowMainWindow();
        QCOMPARE(asked.size(), 1);
        const QMetaObject* interface = adaptor->metaObject();
        for (int i = interface->methodOffset(); i < interface->methodCount(); ++i)
            QVERIFY2(interface->method(i).methodType() != QMetaMethod::Signal, interface->method(i).name());
    }
};

QTEST_GUILESS_MAIN(TestAlertBus)
#include "tst_alertbus.moc"
