#include "remote/alertbus.h"
#include "remote/singleinstance.h"
#include "support/manualwaketimer.h"
#include "support/privatebusservice.h"
#include "support/profilewrites.h"
#include "sync/calendarwork.h"
#include "sync/syncservice.h"

#include "support/testbed.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The calendar work of a program whose every sync ends as the test says.
class ScriptedSyncWork final : public CalendarWork {
public:
    std::optional<Refusal> refusal; // nothing: the sync ends well

    void sync(const SyncOrder&, SyncDone done) override {
        QTimer::singleShot(0, [this, done] {
            if (refusal)
                return done(*refusal);
            done(SyncResult{});
        });
    }
    void link(const QString&, const QString&, const QString&, const QString&, Found) override {}
    void unlink(const QString&, Answer) override {}
    void secretStoreAvailable(Answer) override {}
    Refusable<CalendarImport::Plan> planImport(const QString&) override { return Refusal{{}}; }
    Refusable<CalendarTransfer::ExportReport> exportProfile(const QString&, const QString&) override {
        return Refusal{{}};
    }
};

} // namespace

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

    // A bus of the test's own is the session bus of this process: the program claims its name there, and
    // a caller of its own connection calls it as a script does.
    PrivateBusService bus;

private slots:
    void initTestCase() {
        QVERIFY2(bus.startBus(), qPrintable(bus.failure()));
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    }

    void init() {
        // The guard first: the lock it may hold lies in the folder of the bed it was made for.
        guard.reset();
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

    // Each way a sync can end reaches the caller as the error that says what it can do next: a server away
    // is no busy profile, and many deletions to confirm are no plain refusal.
    void aSyncEndsAsTheErrorOfItsCause_data() {
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("error");
        // clang-format off
        QTest::newRow("the server away") << int(Refusal::Cause::Temporary) << "com.dorvak.Ilvane.Error.TryLater";
        QTest::newRow("many deletions to confirm") << int(Refusal::Cause::Confirmation) << "com.dorvak.Ilvane.Error.ConfirmationNeeded";
        QTest::newRow("the server refused") << int(Refusal::Cause::Remote) << "com.dorvak.Ilvane.Error.Remote";
        QTest::newRow("another writer") << int(Refusal::Cause::Busy) << "com.dorvak.Ilvane.Error.Busy";
        QTest::newRow("the state unreadable") << int(Refusal::Cause::File) << "com.dorvak.Ilvane.Error.File";
        QTest::newRow("refused by the settings") << int(Refusal::Cause::Refused) << "com.dorvak.Ilvane.Error.Refused";
        // clang-format on
    }
    void aSyncEndsAsTheErrorOfItsCause() {
        QFETCH(int, cause);
        QFETCH(QString, error);
        SyncState linked;
        linked.address = QStringLiteral("https://agenda.invalid/");
        QVERIFY(linked.save(bed->fake.files, bed->file(QStringLiteral("essai.dvk"))));
        ScriptedSyncWork work;
        const QString reason = QStringLiteral("la raison, en français");
        work.refusal = Refusal{reason, Refusal::Cause(cause)};
        SyncService sync({bed->fake.files, bed->fake.clock, bed->fake.wallClockWatch, work},
                         std::make_unique<ManualWakeTimer>());
        sync.follow(bed->file(QStringLiteral("essai.dvk")), SyncService::Start::WhenAsked);
        QVERIFY(guard->claim());
        adaptor->serveSync(sync);

        QDBusConnection caller = QDBusConnection::connectToBus(bus.address(), QStringLiteral("caller"));
        QVERIFY(caller.isConnected());
        const QDBusPendingCall pending = caller.asyncCall(QDBusMessage::createMethodCall(
            AlertBus::Service, AlertBus::ObjectPath, AlertBus::Interface, QStringLiteral("Synchronize")));
        QTRY_VERIFY(pending.isFinished());
        QVERIFY(pending.isError());
        QCOMPARE(pending.error().name(), error);
        QCOMPARE(pending.error().message(), reason);
        QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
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
