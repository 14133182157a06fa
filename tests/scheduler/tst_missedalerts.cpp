#include "platform/fake/fakeplatform.h"
#include "popup/missedalerts.h"
#include "scheduler/alertfiring.h"
#include "scheduler/scheduler.h"
#include "scheduler/waketimer.h"
#include "scheduler/wallclockreadings.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/ilvanesettings.h"
#include "store/profilefile.h"
#include "support/manualwaketimer.h"
#include "support/profilewrites.h"
#include "support/testbed.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace {

const QDate Saturday(2004, 12, 25);
const QDate Sunday(2004, 12, 26);

QDateTime on(const QDate& day, int h, int m, int s = 0, int ms = 0) {
    return QDateTime(day, QTime(h, m, s, ms));
}

class RecordingShower final : public AlertPopupShower {
public:
    QStringList shown;
    bool alertPopupOpen() const override { return false; }
    bool programEnding() const override { return false; }
    void ShowAlertPopup(const DueAlert& alert) override { shown << alert.record.MessageField.trimmed(); }
};

// One run of the program: a scheduler that keeps its evaluated second in the settings, as the main
// window wires it, and records every list of missed alerts.
struct Run {
    Run(AppContext& context, AlertFiring& firing, FakeSettingsStore& settings) {
        auto manual = std::make_unique<ManualWakeTimer>();
        timer = manual.get();
        scheduler = std::make_unique<Scheduler>(context, firing, std::move(manual));
        scheduler->setClockOn(false);
        if (const auto previous = IlvaneSettings(settings).derniereSeconde())
            scheduler->setPreviousRunEnd(*previous);
        QObject::connect(scheduler.get(), &Scheduler::keepEvaluated, [&settings](const QDateTime& reading) {
            IlvaneSettings kept(settings);
            if (reading.isValid())
                kept.setDerniereSeconde(reading);
            else
                kept.removeDerniereSeconde();
        });
        QObject::connect(
            scheduler.get(), &Scheduler::missed, [this](const QList<ScheduleIndex::Occurrence>& alerts) {
                QStringList texts;
                for (const MissedAlertRow& row : MissedAlerts::rowsOf(alerts))
                    texts << row.date + QLatin1Char(' ') + row.time + QLatin1Char(' ') + row.text;
                lists << texts;
            });
    }
    ManualWakeTimer* timer = nullptr;
    std::unique_ptr<Scheduler> scheduler;
    QList<QStringList> lists; // each list of missed alerts, as "dd/mm/yy hh:nn text"
};

} // namespace

class TestMissedAlerts : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBed> bed;
    std::unique_ptr<RecordingShower> shower;
    std::unique_ptr<AlertFiring> firing;
    std::unique_ptr<Run> run;

    void writeProfile(const QList<AlertRow>& rows) {
        QVERIFY(ProfileWrites::rows(ProfileFile(bed->fake.files, bed->state.profilePath()), rows));
    }
    // The program starts (a new run, which reads what the previous one kept) and becomes active.
    void startProgramAt(const QDateTime& time) {
        bed->fake.clock.set(time);
        run = std::make_unique<Run>(bed->context, *firing, bed->fake.settings);
        // The start-up stops the scheduler before its start alerts: what the previous run kept stays.
        const auto kept = IlvaneSettings(bed->fake.settings).derniereSeconde();
        run->scheduler->stop();
        QCOMPARE(IlvaneSettings(bed->fake.settings).derniereSeconde(), kept);
        run->scheduler->start();
        run->scheduler->wake();
    }
    // The program ends as the main window ends it: what it evaluated last is kept.
    void endProgram() {
        IlvaneSettings(bed->fake.settings).setDerniereSeconde(run->scheduler->readingToKeep());
        run.reset();
    }
    // Time passes up to `end`, the scheduler waking whenever it asked to.
    void runUntil(const QDateTime& end) {
        for (int wakes = 0; run->timer->armed; ++wakes) {
            QVERIFY2(wakes < 1000, "the scheduler keeps waking");
            const QDateTime next = bed->fake.clock.now().addMSecs(run->timer->requested);
            if (next > end)
                break;
            bed->fake.clock.set(next);
            run->timer->fire();
        }
        bed->fake.clock.set(end);
    }
    // The machine sleeps: the wall clock runs on, the steady clock stands still; at the resume the
    // kernel tells the scheduler that the wall clock jumped.
    void sleepUntil(const QDateTime& time) {
        bed->fake.clock.steadyLag += bed->fake.clock.now().msecsTo(time);
        bed->fake.clock.set(time);
        run->scheduler->wake();
    }
    void setClockTo(const QDateTime& time) { sleepUntil(time); }

private slots:
    void initTestCase() {
        qputenv("TZ", "Europe/Paris");
        ::tzset();
    }

    void init() {
        bed = std::make_unique<TestBed>();
        bed->state.AppFolder = bed->dir.path() + QLatin1Char('/');
        bed->state.ProfileFileName = QStringLiteral("Marie.dvk");
        shower = std::make_unique<RecordingShower>();
        firing = std::make_unique<AlertFiring>(bed->state, *shower);
        bed->fake.clock.steadyLag = 0;
    }

    void cleanup() { run.reset(); }

    // The machine sleeps over two alerts: both are listed once at the resume, in the order of their
    // times, and neither is shown late; the alert after the resume fires as usual.
    void aSuspendListsWhatItSleptOver() {
        writeProfile({{QStringLiteral("jours"), QStringLiteral("10:00"), QStringLiteral("Café")},
                      {QStringLiteral("25/12/04"), QStringLiteral("09:00"), QStringLiteral("Réunion")},
                      {QStringLiteral("25/12/04"), QStringLiteral("12:00"), QStringLiteral("Déjeuner")}});
        startProgramAt(on(Saturday, 8, 0));
        runUntil(on(Saturday, 8, 30));
        sleepUntil(on(Saturday, 11, 0, 0, 300));
        QCOMPARE(run->lists, (QList<QStringList>{{QStringLiteral("25/12/04 09:00 Réunion"),
                                                  QStringLiteral("25/12/04 10:00 Café")}}));
        QVERIFY(shower->shown.isEmpty());

        runUntil(on(Saturday, 12, 0, 1));
        QCOMPARE(shower->shown, QStringList{QStringLiteral("Déjeuner")});
        QCOMPARE(run->lists.size(), 1);
    }

    // Stopped in the evening and started again in the morning: what fell due in the night is listed once
    // at the start, from the second the evening's run kept; a start soon after lists nothing again.
    void aProgramStoppedOverTheNightListsTheNight() {
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("22:00"), QStringLiteral("Soir")},
                      {QStringLiteral("jours"), QStringLiteral("07:00"), QStringLiteral("Réveil")},
                      {QStringLiteral("jours"), QStringLiteral("09:00"), QStringLiteral("Plus tard")},
                      {QStringLiteral("25/12/04"), QStringLiteral("20:30"), QStringLiteral("Vu")}});
        startProgramAt(on(Saturday, 20, 0));
        runUntil(on(Saturday, 21, 0));
        QCOMPARE(shower->shown, QStringList{QStringLiteral("Vu")});
        endProgram();

        startProgramAt(on(Sunday, 8, 15));
        QCOMPARE(run->lists, (QList<QStringList>{{QStringLiteral("25/12/04 22:00 Soir"),
                                                  QStringLiteral("26/12/04 07:00 Réveil")}}));
        QCOMPARE(shower->shown, QStringList{QStringLiteral("Vu")});
        runUntil(on(Sunday, 8, 20));
        endProgram();

        startProgramAt(on(Sunday, 8, 25));
        QVERIFY(run->lists.isEmpty());
    }

    // The clock set ahead passes its alerts by: listed, not fired. Set right again, it lists nothing, and
    // the alerts fire when their times come. Set back and ahead once more, it lists nothing: they fired.
    void aClockSetAheadListsAndSetRightFires() {
        writeProfile(
            {{QStringLiteral("25/12/04"), QStringLiteral("09:00"), QStringLiteral("Réunion")},
             {QStringLiteral("25/12/04"), QStringLiteral("10:00"), QStringLiteral("Lancer:/usr/bin/jeu")},
             {QStringLiteral("25/12/04"), QStringLiteral("10:30"), QStringLiteral("Lancer:{:ShutDown:}")}});
        startProgramAt(on(Saturday, 8, 0));
        setClockTo(on(Saturday, 11, 0));
        QCOMPARE(run->lists, (QList<QStringList>{{QStringLiteral("25/12/04 09:00 Réunion"),
                                                  QStringLiteral("25/12/04 10:00 /usr/bin/jeu"),
                                                  QStringLiteral("25/12/04 10:30 Arrêt de l'ordinateur")}}));
        QVERIFY(shower->shown.isEmpty());

        setClockTo(on(Saturday, 8, 0, 5));
        runUntil(on(Saturday, 11, 30));
        QCOMPARE(run->lists.size(), 1);
        QCOMPARE(shower->shown, (QStringList{QStringLiteral("Réunion"), QStringLiteral("Lancer:/usr/bin/jeu"),
                                             QStringLiteral("Lancer:{:ShutDown:}")}));

        setClockTo(on(Saturday, 8, 0));
        setClockTo(on(Saturday, 11, 45));
        QCOMPARE(run->lists.size(), 1);
        QCOMPARE(shower->shown.size(), 3);
    }

    // A machine that also runs another system starts with its clock an hour ahead (the other system keeps
    // the hardware clock in local time), and the network's time sets it right 70 s later. The alert listed
    // missed at the start is still to come: it fires at its time, once, and what fired while the clock was
    // ahead does not fire again. The settings keep the reading the clock shows once set right, so that a
    // later start neither loses what fell due after it nor lists again what fired.
    void aStartAnHourAheadSetRightLater_data() {
        QTest::addColumn<bool>("endsAfterTheAlert"); // else it is killed before, and ends without a word
        QTest::addColumn<QDateTime>("nextStart");
        QTest::addColumn<QStringList>("listedThen");
        QTest::newRow("ended after the alert") << true << on(Saturday, 14, 45) << QStringList();
        QTest::newRow("killed before the alert")
            << false << on(Saturday, 15, 0) << QStringList{QStringLiteral("25/12/04 14:38 Réunion")};
    }

    void aStartAnHourAheadSetRightLater() {
        QFETCH(bool, endsAfterTheAlert);
        QFETCH(QDateTime, nextStart);
        QFETCH(QStringList, listedThen);
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("14:38"), QStringLiteral("Réunion")},
                      {QStringLiteral("jours"), QStringLiteral("15:36"), QStringLiteral("Goûter")}});
        IlvaneSettings(bed->fake.settings)
            .setDerniereSeconde(WallClockReadings::reading(Saturday, QTime(12, 0)));
        startProgramAt(on(Saturday, 15, 35));
        QCOMPARE(run->lists, (QList<QStringList>{{QStringLiteral("25/12/04 14:38 Réunion")}}));
        runUntil(on(Saturday, 15, 36, 10));
        QCOMPARE(shower->shown, QStringList{QStringLiteral("Goûter")});

        setClockTo(on(Saturday, 14, 36, 10));
        QCOMPARE(run->lists.size(), 1);
        QCOMPARE(IlvaneSettings(bed->fake.settings).derniereSeconde().value_or(QDateTime()),
                 WallClockReadings::reading(Saturday, QTime(14, 36, 10)));
        if (endsAfterTheAlert) {
            runUntil(on(Saturday, 14, 40));
            QCOMPARE(shower->shown, (QStringList{QStringLiteral("Goûter"), QStringLiteral("Réunion")}));
            endProgram();
        } else {
            runUntil(on(Saturday, 14, 37));
            run.reset();
        }

        startProgramAt(nextStart);
        QCOMPARE(run->lists, listedThen.isEmpty() ? QList<QStringList>() : QList<QStringList>{listedThen});
    }

    // Inactive, the program misses nothing: not while it runs inactive, and not across its end.
    void anInactiveSpanIsNoMiss() {
        writeProfile({{QStringLiteral("jours"), QStringLiteral("09:00"), QStringLiteral("Pendant la pause")},
                      {QStringLiteral("jours"), QStringLiteral("07:00"), QStringLiteral("Réveil")}});
        startProgramAt(on(Saturday, 8, 0));
        run->scheduler->stop();
        QVERIFY(!IlvaneSettings(bed->fake.settings).derniereSeconde());
        sleepUntil(on(Saturday, 9, 30));
        run->scheduler->start();
        run->scheduler->wake();
        QVERIFY(run->lists.isEmpty());

        // Ended abruptly while inactive: nothing is known of the run, nothing is listed.
        run->scheduler->stop();
        run.reset();
        startProgramAt(on(Sunday, 8, 0));
        QVERIFY(run->lists.isEmpty());

        // Ended while inactive: what follows the end was missed, the inactive span was not.
        run->scheduler->stop();
        bed->fake.clock.set(on(Sunday, 10, 0));
        endProgram();
        startProgramAt(on(Sunday, 12, 0));
        QVERIFY(run->lists.isEmpty());
    }

    // At most a week back is looked at.
    void looksBackAWeekAtMost() {
        writeProfile({{QStringLiteral("jours"), QStringLiteral("07:00"), QStringLiteral("Réveil")}});
        IlvaneSettings(bed->fake.settings)
            .setDerniereSeconde(WallClockReadings::reading(Saturday, QTime(8, 0)));
        startProgramAt(on(Saturday.addDays(10), 8, 0));
        QCOMPARE(run->lists.size(), 1);
        QCOMPARE(run->lists.first().size(), Scheduler::MissedLookBackDays);
        QCOMPARE(run->lists.first().first(), QStringLiteral("29/12/04 07:00 Réveil"));
    }

    // A weekday alert at "00:00" of the starting day is shown by the start rules: it is no miss.
    void whatTheStartShowsIsNotListed() {
        writeProfile({{QStringLiteral("dimanches"), QStringLiteral("00:00"), QStringLiteral("Dimanche")},
                      {QStringLiteral("samedis"), QStringLiteral("23:00"), QStringLiteral("Samedi soir")}});
        IlvaneSettings(bed->fake.settings)
            .setDerniereSeconde(WallClockReadings::reading(Saturday, QTime(20, 0)));
        startProgramAt(on(Sunday, 8, 0));
        QCOMPARE(run->lists, (QList<QStringList>{{QStringLiteral("25/12/04 23:00 Samedi soir")}}));
    }

    // The kept second is written at most once a minute of readings.
    void keepsTheEvaluatedSecondAtMostOnceAMinute() {
        writeProfile({{QStringLiteral("jours"), QStringLiteral("08:01"), QStringLiteral("a")},
                      {QStringLiteral("jours"), QStringLiteral("08:01"), QStringLiteral("b")},
                      {QStringLiteral("jours"), QStringLiteral("08:03"), QStringLiteral("c")}});
        startProgramAt(on(Saturday, 8, 0, 30));
        bed->fake.settings.writes.clear();
        runUntil(on(Saturday, 8, 4));
        QCOMPARE(bed->fake.settings.writes,
                 QStringList{IlvaneSettings::DerniereSecondePath + QStringLiteral("=2004-12-25 08:03:00")});
    }

    void listsEachKindWithItsName_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("message") << "  Rendez-vous  "
                                 << "Message"
                                 << "Rendez-vous";
        QTest::newRow("program") << "Lancer:/usr/bin/jeu"
                                 << "Programme"
                                 << "/usr/bin/jeu";
        QTest::newRow("media") << "Jouer:/home/m/reveil.mp3"
                               << "Média"
                               << "/home/m/reveil.mp3";
        QTest::newRow("shut down") << "Lancer:{:ShutDown:}"
                                   << "Arrêt"
                                   << "Arrêt de l'ordinateur";
        QTest::newRow("restart") << "Lancer:{:Restart:}"
                                 << "Redémarrage"
                                 << "Redemarrage de l'ordinateur";
        QTest::newRow("sleep") << "Lancer:{:Sleep:}"
                               << "Mise en veille"
                               << "Mise en veille du systeme";
        QTest::newRow("log off") << "Lancer:{:Disconnect:}"
                                 << "Déconnexion"
                                 << "Déconnexion de l'utilisateur";
    }

    void listsEachKindWithItsName() {
        QFETCH(QString, message);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        ScheduleIndex::Occurrence occurrence;
        occurrence.second = WallClockReadings::reading(Saturday, QTime(9, 5));
        occurrence.alert.record = {QStringLiteral("samedis"), QStringLiteral("09:05"), message};
        QCOMPARE(MissedAlerts::rowOf(occurrence),
                 (MissedAlertRow{QStringLiteral("25/12/04"), QStringLiteral("09:05"), kind, text}));
    }
};

QTEST_GUILESS_MAIN(TestMissedAlerts)
#include "tst_missedalerts.moc"
