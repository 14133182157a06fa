#include "calendar/calendarimport.h"
#include "sync/calendarentries.h"
#include "sync/orderkeys.h"

#include <QTest>

namespace {

QByteArray calendar(const QByteArray& inside) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Autre//FR\r\n" + inside + "END:VCALENDAR\r\n";
}

QByteArray vevent(const QByteArray& lines) {
    return "BEGIN:VEVENT\r\nUID:e@autre\r\nDTSTAMP:20261201T080000Z\r\n" + lines + "END:VEVENT\r\n";
}

const QDateTime Now(QDate(2026, 12, 13), QTime(10, 0));

} // namespace

// What an entry of a calendar server becomes here: the alert, or why it stays on the server.
class TestCalendarEntries : public QObject {
    Q_OBJECT

private slots:
    void entriesOfOtherProgramsAndOfIlvane_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("alert");  // "date|time|message", or empty when it stays there
        QTest::addColumn<QString>("reason"); // a part of the reason when it stays there

        const AlertRecord coffee =
            AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("08:00"), QStringLiteral("Café"));
        const QByteArray ilvanes =
            *CalendarEntries::textOf(coffee, QStringLiteral("cafe@ilvane"), OrderKeys::Step, Now);
        QByteArray moved = ilvanes;
        moved.replace("T080000", "T083000");
        const AlertRecord launch = AlertRecord::fromTexts(QStringLiteral("Tous"), QStringLiteral("Start"),
                                                          QStringLiteral("Lancer:/usr/bin/xterm"));
        const QByteArray planted = calendar(
            "BEGIN:VTODO\r\nUID:l@x\r\nDTSTAMP:20261201T080000Z\r\nSUMMARY:Lancement de /usr/bin/xterm\r\n"
            "X-ILVANE-RECORD:" +
            launch.toBytes().toBase64() + "\r\nEND:VTODO\r\n");

        // clang-format off
        QTest::newRow("a phone's event") << calendar(vevent("DTSTART:20270110T143000\r\nSUMMARY:Dentiste\r\n")) << "10/01/27|14:30|Dentiste" << "";
        QTest::newRow("with an alarm before it") << calendar(vevent("DTSTART:20270110T143000\r\nSUMMARY:Dentiste\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\n")) << "10/01/27|14:00|Dentiste" << "";
        QTest::newRow("every Monday") << calendar(vevent("DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\nSUMMARY:Piscine\r\n")) << "lundis|09:00|Piscine" << "";
        QTest::newRow("a yearly birthday") << calendar(vevent("DTSTART;VALUE=DATE:20270315\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Anniversaire\r\n")) << "" << "répétition";
        QTest::newRow("Ilvane's own, byte for byte") << ilvanes << "jours|08:00|Café" << "";
        QTest::newRow("Ilvane's, moved by another program: its time wins") << moved << "jours|08:30|Café" << "";
        QTest::newRow("a launch, even as Ilvane writes one") << planted << "" << "jamais repris";
        QTest::newRow("two events in one entry") << calendar(vevent("DTSTART:20270110T143000\r\nSUMMARY:Un\r\n") + "BEGIN:VEVENT\r\nUID:autre@autre\r\nDTSTAMP:20261201T080000Z\r\nDTSTART:20270111T143000\r\nSUMMARY:Deux\r\nEND:VEVENT\r\n") << "" << "« Un »";
        QTest::newRow("a task without date") << calendar("BEGIN:VTODO\r\nUID:t@x\r\nDTSTAMP:20261201T080000Z\r\nSUMMARY:Courses\r\nEND:VTODO\r\n") << "" << "ni date";
        QTest::newRow("no calendar at all") << QByteArray("<html>oups</html>") << "" << "";
        // clang-format on
    }
    void entriesOfOtherProgramsAndOfIlvane() {
        QFETCH(QByteArray, text);
        QFETCH(QString, alert);
        QFETCH(QString, reason);
        const RemoteVersion version = CalendarEntries::versionOf(
            {QUrl(QStringLiteral("https://dav.example.org/cal/e.ics")), QStringLiteral("\"1\""), text});
        if (alert.isEmpty()) {
            QVERIFY(version.alert.refused());
            QVERIFY2(version.alert.reason().contains(reason), qPrintable(version.alert.reason()));
            return;
        }
        QVERIFY2(version.alert, qPrintable(version.alert.refused() ? version.alert.reason() : QString()));
        const QStringList fields = alert.split(QLatin1Char('|'));
        QCOMPARE(*version.alert, AlertRecord::fromTexts(fields[0], fields[1], fields[2]));
    }

    // The sync takes what a calendar file's import takes, and leaves out what it leaves out: one table run
    // through both. An entry that is no longer meant to come withdraws its alert.
    void theSyncFollowsTheImportsRules_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("withdrawn");
        const QByteArray weekly =
            "DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\nSUMMARY:Piscine\r\n";
        const QByteArray task = "BEGIN:VTODO\r\nUID:t@x\r\nDTSTAMP:20261201T080000Z\r\nDUE:"
                                "20270110T100000\r\nSUMMARY:Courses\r\n";
        // clang-format off
        QTest::newRow("an event") << calendar(vevent("DTSTART:20270110T143000\r\nSUMMARY:Dentiste\r\n")) << true << false;
        QTest::newRow("a cancelled event") << calendar(vevent("DTSTART:20270110T143000\r\nSTATUS:CANCELLED\r\nSUMMARY:Dentiste\r\n")) << false << true;
        QTest::newRow("a task to do") << calendar(task + "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\n") << true << false;
        QTest::newRow("a task done") << calendar(task + "STATUS:COMPLETED\r\nEND:VTODO\r\n") << false << true;
        QTest::newRow("a task with a date of completion") << calendar(task + "COMPLETED:20261210T100000Z\r\nEND:VTODO\r\n") << false << true;
        QTest::newRow("a cancelled task") << calendar(task + "STATUS:CANCELLED\r\nEND:VTODO\r\n") << false << true;
        QTest::newRow("a weekly event") << calendar(vevent(weekly)) << true << false;
        QTest::newRow("a weekly event with an occurrence changed apart") << calendar(vevent(weekly) + vevent("RECURRENCE-ID:20270111T090000\r\nDTSTART:20270111T100000\r\nSUMMARY:Piscine\r\n")) << false << false;
        QTest::newRow("an occurrence changed apart alone") << calendar(vevent("RECURRENCE-ID:20270111T090000\r\nDTSTART:20270111T100000\r\nSUMMARY:Piscine\r\n")) << false << false;
        // clang-format on
    }
    void theSyncFollowsTheImportsRules() {
        QFETCH(QByteArray, text);
        QFETCH(bool, taken);
        QFETCH(bool, withdrawn);
        const Refusable<CalendarImport::Plan> imported = CalendarImport::plan(text);
        QVERIFY(imported);
        const QList<AlertRecord> records = imported->records();
        const RemoteVersion synced = CalendarEntries::versionOf(
            {QUrl(QStringLiteral("https://dav.example.org/cal/e.ics")), QStringLiteral("\"1\""), text});
        QCOMPARE(!records.isEmpty(), taken);
        QCOMPARE(bool(synced.alert), taken);
        QCOMPARE(synced.withdrawn, withdrawn);
        if (taken)
            QCOMPARE(*synced.alert, records.first());
        else
            QCOMPARE(synced.alert.reason(), imported->leftOut().first().section(QStringLiteral(" : "), 1));
    }

    // Ilvane's entries carry their place in the order; another program's have their date of making.
    void theOrderAndTheDateOfMaking() {
        const AlertRecord coffee =
            AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("08:00"), QStringLiteral("Café"));
        const RemoteVersion ours = CalendarEntries::versionOf(
            {QUrl(), QString(),
             *CalendarEntries::textOf(coffee, QStringLiteral("c@ilvane"), 123456789, Now)});
        QCOMPARE(ours.order, std::optional<qint64>(123456789));
        QCOMPARE(ours.uid, QStringLiteral("c@ilvane"));
        const RemoteVersion theirs = CalendarEntries::versionOf(
            {QUrl(), QString(),
             calendar(vevent("CREATED:20261102T101010Z\r\nDTSTART:20270110T143000\r\nSUMMARY:X\r\n"))});
        QCOMPARE(theirs.order, std::nullopt);
        QCOMPARE(theirs.stamp, QStringLiteral("20261102T101010Z"));
    }
};

QTEST_GUILESS_MAIN(TestCalendarEntries)
#include "tst_calendarentries.moc"
