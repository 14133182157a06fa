#include "calendar/calendarimport.h"
#include "store/blanks.h"

#include <QFile>
#include <QTest>

// Calendars as other programs write them become alerts at local clock times; what an alert cannot hold
// is named. The tests run with TZ=Europe/Paris (scripts/run-tests.sh).
class CalendarImportTest : public QObject {
    Q_OBJECT

    static QByteArray fixture(const QString& name) {
        QFile file(QStringLiteral(ILVANE_TEST_DATA "/calendar/") + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", qPrintable(name));
        return file.readAll();
    }
    static QStringList texts(const QList<AlertRecord>& records) {
        QStringList result;
        for (const AlertRecord& record : records)
            result << Blanks::trimEnd(record.DateField) + QLatin1Char('|') +
                          Blanks::trimEnd(record.TimeField) + QLatin1Char('|') +
                          Blanks::trimEnd(record.MessageField);
        return result;
    }
    static QByteArray calendar(const QByteArray& components) {
        QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//FR\r\n" + components +
                          "END:VCALENDAR\r\n";
        return text.replace("\n", "\r\n").replace("\r\r\n", "\r\n");
    }

private slots:
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Paris")); }

    void calendarsOfOtherPrograms_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<int>("leftOut");
        QTest::newRow("Thunderbird: alarm 15 min before, Paris time")
            << "thunderbird-event.ics" << QStringList{"15/12/26|13:45|Dentiste à 14 h"} << 0;
        QTest::newRow("Evolution: weekly on Monday from a Tuesday")
            << "weekly-evolution.ics" << QStringList{"lundis|08:30|Réunion d'équipe"} << 0;
        QTest::newRow("GNOME: all-day event")
            << "all-day-gnome.ics" << QStringList{"25/12/26|Start|Noël chez Mamie"} << 0;
        QTest::newRow("task due in UTC, completed task left out")
            << "task-due.ics" << QStringList{"20/12/26|18:00|Rendre le rapport"} << 1;
        QTest::newRow("phone: earliest of two alarms in summer, daily in a zone without VTIMEZONE")
            << "phone-export.ics" << QStringList{"10/07/26|08:30|Train pour Lyon", "jours|07:15|Médicaments"}
            << 0;
    }
    void calendarsOfOtherPrograms() {
        QFETCH(QString, file);
        QFETCH(QStringList, alerts);
        QFETCH(int, leftOut);
        const CalendarImport::Result result = CalendarImport::read(fixture(file));
        QCOMPARE(result.refusals, QStringList());
        QCOMPARE(texts(result.records), alerts);
        QCOMPARE(result.leftOut, leftOut);
    }

    void whatAnAlertCannotHoldIsNamed_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("monthly")
            << "monthly.ics"
            << "Événement n° 1 « Payer le loyer » : répétition « FREQ=MONTHLY;BYMONTHDAY=1 » "
               "impossible à représenter";
        QTest::newRow("400 characters") << "long-summary.ics"
                                        << "texte de 400 caractères, plus que les 300 d'une ilvane";
        QTest::newRow("emoji")
            << "emoji.ics"
            << "Événement n° 1 « Anniversaire de Léa 🎂 » : caractères hors de Windows-1252 : "
               "« 🎂 » (U+1F382)";
    }
    void whatAnAlertCannotHoldIsNamed() {
        QFETCH(QString, file);
        QFETCH(QString, refusal);
        const CalendarImport::Result result = CalendarImport::read(fixture(file));
        QCOMPARE(result.refusals.size(), 1);
        QVERIFY2(result.refusals[0].contains(refusal), qPrintable(result.refusals[0]));
    }

    void componentsInline_data() {
        QTest::addColumn<QByteArray>("components");
        QTest::addColumn<QString>("alert");   // empty: refused
        QTest::addColumn<QString>("refusal"); // a part of the refusal
        QTest::newRow("floating time")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T093000\nSUMMARY:Café\n"
                          "END:VEVENT\n")
            << "01/03/27|09:30|Café"
            << "";
        QTest::newRow("line breaks become CR LF")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T093000\nSUMMARY:Un\\nDeux\nEND:VEVENT\n")
            << "01/03/27|09:30|Un\r\nDeux"
            << "";
        QTest::newRow("alarm after the end")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T093000\n"
                          "DURATION:PT1H\nSUMMARY:Fin\nBEGIN:VALARM\nACTION:DISPLAY\n"
                          "TRIGGER;RELATED=END:PT5M\nEND:VALARM\nEND:VEVENT\n")
            << "01/03/27|10:35|Fin"
            << "";
        QTest::newRow("absolute alarm in UTC")
            << QByteArray(
                   "BEGIN:VEVENT\nUID:a\nDTSTART:20270301T093000\nSUMMARY:Fixe\nBEGIN:VALARM\n"
                   "ACTION:DISPLAY\nTRIGGER;VALUE=DATE-TIME:20270228T200000Z\nEND:VALARM\nEND:VEVENT\n")
            << "28/02/27|21:00|Fixe"
            << "";
        QTest::newRow("alarm on an all-day event gives a time")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART;VALUE=DATE:20270301\nSUMMARY:Jour\nBEGIN:VALARM\n"
                          "ACTION:DISPLAY\nTRIGGER:-PT15H\nEND:VALARM\nEND:VEVENT\n")
            << "28/02/27|09:00|Jour"
            << "";
        QTest::newRow("weekly all-day") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART;VALUE=DATE:20270302\n"
                                                      "RRULE:FREQ=WEEKLY\nSUMMARY:Poubelles\nEND:VEVENT\n")
                                        << "mardis|00:00|Poubelles"
                                        << "";
        QTest::newRow("every day of the week") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T120000\n"
                                                             "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR,SA,SU\n"
                                                             "SUMMARY:Midi\nEND:VEVENT\n")
                                               << "jours|12:00|Midi"
                                               << "";
        QTest::newRow("weekly alarm before midnight moves the day")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T001000\nRRULE:FREQ=WEEKLY\nSUMMARY:Tôt\n"
                          "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM\nEND:VEVENT\n")
            << "dimanches|23:55|Tôt"
            << "";
        QTest::newRow("weekly in New York")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART;TZID=America/New_York:"
                          "20270301T090000\nRRULE:FREQ=WEEKLY\nSUMMARY:NY\n"
                          "END:VEVENT\n")
            << ""
            << "ne reste pas la même à l'heure locale";
        QTest::newRow("daily in UTC") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000Z\n"
                                                    "RRULE:FREQ=DAILY\nSUMMARY:UTC\nEND:VEVENT\n")
                                      << ""
                                      << "ne reste pas la même à l'heure locale";
        QTest::newRow("unknown zone")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART;TZID=Mars/Olympus:20270301T090000\n"
                          "SUMMARY:Mars\nEND:VEVENT\n")
            << ""
            << "fuseau horaire « Mars/Olympus » inconnu";
        QTest::newRow("weekly until")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\n"
                          "RRULE:FREQ=WEEKLY;UNTIL=20270601T000000\nSUMMARY:Fin\nEND:VEVENT\n")
            << ""
            << "impossible à représenter";
        QTest::newRow("every two weeks")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\n"
                          "RRULE:FREQ=WEEKLY;INTERVAL=2\nSUMMARY:Bis\nEND:VEVENT\n")
            << ""
            << "impossible à représenter";
        QTest::newRow("an exception") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\n"
                                                    "RRULE:FREQ=DAILY\nEXDATE:20270302T090000\nSUMMARY:Sauf\n"
                                                    "END:VEVENT\n")
                                      << ""
                                      << "EXDATE";
        QTest::newRow("seconds")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090030\nSUMMARY:S\nEND:VEVENT\n") << ""
            << "avec des secondes";
        QTest::newRow("a year the date cannot hold")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:19990301T090000\nSUMMARY:S\nEND:VEVENT\n") << ""
            << "année 1999";
        QTest::newRow("a summary that reads as a launch")
            << QByteArray(
                   "BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nSUMMARY:Lancer:/bin/sh\nEND:VEVENT\n")
            << ""
            << "serait pris pour un lancement";
        QTest::newRow("no date") << QByteArray("BEGIN:VTODO\nUID:a\nSUMMARY:Un jour\nEND:VTODO\n") << ""
                                 << "ni date ni heure";
        QTest::newRow("no text") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nEND:VEVENT\n")
                                 << ""
                                 << "aucun texte";
        QTest::newRow("an unreadable line")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:demain\nSUMMARY:X\nEND:VEVENT\n") << ""
            << "Ligne illisible";
    }
    void componentsInline() {
        QFETCH(QByteArray, components);
        QFETCH(QString, alert);
        QFETCH(QString, refusal);
        const CalendarImport::Result result = CalendarImport::read(calendar(components));
        if (alert.isEmpty()) {
            QVERIFY(!result.refusals.isEmpty());
            QVERIFY2(result.refusals.join('\n').contains(refusal), qPrintable(result.refusals.join('\n')));
        } else {
            QCOMPARE(result.refusals, QStringList());
            QCOMPARE(texts(result.records), QStringList{alert});
        }
    }

    void notACalendar() {
        for (const QByteArray& text :
             {QByteArray(), QByteArray("Bonjour\n"), QByteArray("BEGIN:VCALENDAR\0x", 17)}) {
            const CalendarImport::Result result = CalendarImport::read(text);
            QCOMPARE(result.records.size(), 0);
            QCOMPARE(result.refusals.size(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(CalendarImportTest)
#include "tst_calendarimport.moc"
