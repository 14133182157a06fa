/*
 * Checks how iCalendar text becomes alerts. CalendarImport::plan turns a whole calendar into a
 * Plan, whose entries each hold a record or a reason. resourceEntry turns one CalDAV resource into
 * one entry, keeping the carried record, the record its own fields give, and whether the two
 * agree. Helpers build calendars, zone descriptions and events inline, and texts() flattens
 * records to "date|time|message" strings for comparison. Expected clock times hold only in the
 * zone that initTestCase demands.
 */
#include "calendar/calendarexport.h"
#include "calendar/calendarimport.h"
#include "store/blanks.h"
#include "support/refusals.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray fixture(const QString& name) {
    // ILVANE_TEST_DATA is a compile-time path. A missing fixture ends the whole run through qFatal
    // instead of failing one row.
    QFile file(QStringLiteral(ILVANE_TEST_DATA "/calendar/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Trailing blanks are cut from each field before joining with '|', so expected strings are written
// without them.
QString texts(const AlertRecord& record) {
    return Blanks::trimEnd(record.DateField) + QLatin1Char('|') + Blanks::trimEnd(record.TimeField) +
           QLatin1Char('|') + Blanks::trimEnd(record.MessageField);
}

QStringList texts(const QList<AlertRecord>& records) {
    QStringList result;
    for (const AlertRecord& record : records)
        result << texts(record);
    return result;
}

// A calendar around the given components, lines ended as the format wants.
QByteArray calendar(const QByteArray& components) {
    QByteArray text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//FR\r\n" + components + "END:VCALENDAR\r\n";
    // Turns every LF into CR LF without doubling those already there: "A\r\n" becomes "A\r\r\n"
    // and then "A\r\n" again.
    return text.replace("\n", "\r\n").replace("\r\r\n", "\r\n");
}

// An event carrying Ilvane's record as the export writes it, with the given summary and lines.
QByteArray carrying(const AlertRecord& record, const QByteArray& summary, const QByteArray& lines) {
    // lines goes before SUMMARY, so it can add DTSTART, RRULE or STATUS. With empty lines the
    // event has no start at all. The record travels as base64 of its serialized bytes.
    return "BEGIN:VEVENT\nUID:x\n" + lines + "SUMMARY:" + summary +
           "\nX-ILVANE-RECORD:" + record.toBytes().toBase64() + "\nEND:VEVENT\n";
}

// Replaces bytes.size() bytes at the offset, so the serialized length stays the same, and parses
// the result back.
AlertRecord withBytes(const AlertRecord& record, int at, const QByteArray& bytes) {
    QByteArray raw = record.toBytes();
    raw.replace(at, bytes.size(), bytes);
    return AlertRecord::fromBytes(raw.constData(), raw.size());
}

// A zone described only by its two changes around the winter of 2026, as khal writes one.
QByteArray shortZone(const QByteArray& name) {
    // Only transitions in October 2026 and March 2027 are given, so the description says nothing
    // of other years.
    return "BEGIN:VTIMEZONE\nTZID:" + name +
           "\nBEGIN:STANDARD\nDTSTART:20261025T030000\nTZOFFSETFROM:+0200\nTZOFFSETTO:+0100\nEND:STANDARD\n"
           "BEGIN:DAYLIGHT\nDTSTART:20270328T020000\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\nEND:DAYLIGHT\n"
           "END:VTIMEZONE\n";
}

// A zone with the yearly rules of central Europe, as Thunderbird and Outlook write one.
QByteArray fullZone(const QByteArray& name) {
    // Yearly rules from 1601 put both changes on the last Sunday of October and of March, every
    // year.
    return "BEGIN:VTIMEZONE\nTZID:" + name +
           "\nBEGIN:STANDARD\nDTSTART:16011028T030000\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\n"
           "TZOFFSETFROM:+0200\nTZOFFSETTO:+0100\nEND:STANDARD\nBEGIN:DAYLIGHT\nDTSTART:16010325T020000\n"
           "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\nEND:DAYLIGHT\n"
           "END:VTIMEZONE\n";
}

// A zone at one offset all year.
QByteArray fixedZone(const QByteArray& name, const QByteArray& offset) {
    // A single STANDARD part with equal from and to offsets: the zone never changes its clock.
    return "BEGIN:VTIMEZONE\nTZID:" + name +
           "\nBEGIN:STANDARD\nDTSTART:19700101T000000\nTZOFFSETFROM:" + offset + "\nTZOFFSETTO:" + offset +
           "\nEND:STANDARD\nEND:VTIMEZONE\n";
}

// Why the entry is left out; empty when it comes.
QString leftOutBecause(const Refusable<AlertRecord>& record) {
    // An accepted entry gives an empty string, so rows can compare against "" directly.
    return record.refused() ? record.reason() : QString();
}

// No UID is added, so rows that need one put it in lines.
QByteArray vevent(const QByteArray& lines) {
    return "BEGIN:VEVENT\n" + lines + "END:VEVENT\n";
}

} // namespace

// Calendars as other programs write them become alerts at local clock times; each entry that cannot is
// left out with its reason, and the others still come. The tests run with TZ=Europe/Paris
// (scripts/run-tests.sh).
class CalendarImportTest : public QObject {
    Q_OBJECT

private slots:
    // Every expected local time below assumes this zone. Without it the run stops here, before any
    // row can fail for a zone reason.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Paris")); }

    // clang-format off
    void calendarsOfOtherPrograms_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<QStringList>("leftOut");
        // Both lists are compared in full and in order, so each fixture must give exactly these
        // alerts and reasons.
        QTest::newRow("Google: empty properties, VTIMEZONE, UTC, a count, a yearly birthday")
            << "google-export.ics"
            << QStringList{"15/12/26|08:50|Rendez-vous à la banque", "20/12/26|18:00|Appel avec Tom",
                           "lundis|19:00|Sortir les poubelles"}
            << QStringList{"« Cours de yoga » (tous les mardis à 18:30) : une répétition limitée à 10 fois",
                           "« Anniversaire de Paul » (à partir du 14/03/27) : une répétition annuelle"};
        QTest::newRow("Thunderbird: TZID and VALARM, an exclusion, a count, an e-mail alarm the day before")
            << "thunderbird-calendar.ics"
            << QStringList{"15/12/26|13:45|Dentiste", "11/01/27|18:30|Réunion de copropriété"}
            << QStringList{"« Médicaments » (tous les jours à 08:00) : des dates exclues de la répétition",
                           "« Séance de kiné » (tous les vendredis à 17:30) : une répétition limitée à 6 fois"};
        QTest::newRow("Apple: silent placeholder alarms, a birthday with COUNT=1")
            << "apple-export.ics"
            << QStringList{"18/12/26|09:00|Contrôle technique", "14/03/27|Start|Anniversaire de Léa",
                           "mercredis|20:00|Chorale"}
            << QStringList{};
        QTest::newRow("Outlook: Windows zone names, with and without VTIMEZONE")
            << "outlook-export.ics"
            << QStringList{"14/12/26|09:15|Point d'équipe", "17/12/26|12:15|Déjeuner avec Claire",
                           "05/01/27|Start|Anniversaire de Jules", "18/12/26|17:00|Visio avec Seattle"}
            << QStringList{};
        QTest::newRow("events and tasks without dates")
            << "mixed-tasks.ics"
            << QStringList{"23/12/26|10:00|Coiffeur", "24/12/26|Start|Emballer les cadeaux", "31/12/26|Start|Réveillon"}
            << QStringList{"« Acheter du pain » : ni date ni heure", "« Ranger le grenier » : ni date ni heure"};
        QTest::newRow("Thunderbird: alarm 15 min before, Paris time")
            << "thunderbird-event.ics" << QStringList{"15/12/26|13:45|Dentiste à 14 h"} << QStringList{};
        QTest::newRow("Evolution: weekly on Monday from a Tuesday")
            << "weekly-evolution.ics" << QStringList{"lundis|08:30|Réunion d'équipe"} << QStringList{};
        QTest::newRow("GNOME: all-day event")
            << "all-day-gnome.ics" << QStringList{"25/12/26|Start|Noël chez Mamie"} << QStringList{};
        QTest::newRow("task due in UTC, completed task")
            << "task-due.ics" << QStringList{"20/12/26|18:00|Rendre le rapport"}
            << QStringList{"« Vieille tâche finie » du 10/11/26 à 18:00 : tâche terminée"};
        QTest::newRow("khal: the user's own zone described only around the event, repeated and a year later")
            << "khal-short-zone.ics" << QStringList{"lundis|18:30|Piscine", "10/01/28|09:00|Dentiste"}
            << QStringList{};
        QTest::newRow("phone: earliest of two alarms in summer, daily in a zone without VTIMEZONE")
            << "phone-export.ics" << QStringList{"10/07/26|08:30|Train pour Lyon", "jours|07:15|Médicaments"}
            << QStringList{};
        QTest::newRow("monthly")
            << "monthly.ics" << QStringList{}
            << QStringList{"« Payer le loyer » (à partir du 01/01/27 à 09:00) : une répétition mensuelle"};
        QTest::newRow("emoji")
            << "emoji.ics" << QStringList{"21/12/26|09:30|Appeler le garage"}
            << QStringList{"« Anniversaire de Léa 🎂 » du 19/12/26 à 19:00 : caractères hors de Windows-1252 : « 🎂 » (U+1F382)"};
        QTest::newRow("400 characters")
            << "long-summary.ics" << QStringList{}
            << QStringList{"« Préparer la réunion xxxxxxxxxxxxxxxxxxx… » du 18/12/26 à 10:00 : texte de 400 caractères, plus que les 300 d'une ilvane"};
    }
    // clang-format on
    void calendarsOfOtherPrograms() {
        QFETCH(QString, file);
        QFETCH(QStringList, alerts);
        QFETCH(QStringList, leftOut);
        const Refusable<CalendarImport::Plan> planned = CalendarImport::plan(fixture(file));
        QVERIFY2(planned, qPrintable(reasonOf(planned)));
        const CalendarImport::Plan& plan = *planned;
        QCOMPARE(texts(plan.records()), alerts);
        QCOMPARE(plan.leftOut(), leftOut);
        // No fixture here carries a launch record, so none may come out as a launch.
        QVERIFY(plan.launches().isEmpty());
    }

    void componentsInline_data() {
        QTest::addColumn<QByteArray>("components");
        QTest::addColumn<QString>("alert");   // empty: left out
        QTest::addColumn<QString>("leftOut"); // a part of the reason
        // A time with no zone and no Z is taken as the local clock time, unchanged.
        QTest::newRow("floating time")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T093000\nSUMMARY:Café\n"
                          "END:VEVENT\n")
            << "01/03/27|09:30|Café"
            << "";
        // 29 March 2026 is the last Sunday of March: in Paris the clock jumps from 02:00 to 03:00,
        // so 02:30 does not exist locally, yet a floating time keeps the value as written.
        QTest::newRow("a floating time in the hour skipped in spring stays as written")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20260329T023000\nSUMMARY:Nuit\n"
                          "END:VEVENT\n")
            << "29/03/26|02:30|Nuit"
            << "";
        // The escaped \n in the summary becomes CR LF in the message.
        QTest::newRow("line breaks become CR LF")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T093000\nSUMMARY:Un\\nDeux\nEND:VEVENT\n")
            << "01/03/27|09:30|Un\r\nDeux"
            << "";
        // The end is the start 09:30 plus PT1H, 10:30; the trigger adds 5 minutes, giving 10:35.
        QTest::newRow("alarm after the end")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T093000\n"
                          "DURATION:PT1H\nSUMMARY:Fin\nBEGIN:VALARM\nACTION:DISPLAY\n"
                          "TRIGGER;RELATED=END:PT5M\nEND:VALARM\nEND:VEVENT\n")
            << "01/03/27|10:35|Fin"
            << "";
        // 1 March 2027 is a Monday. The end is 09:00 plus PT2H, 11:00; minus 10 minutes gives
        // 10:50, every Monday.
        QTest::newRow("weekly alarm before the end counts from each occurrence's end")
            << QByteArray(
                   "BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nDURATION:PT2H\nRRULE:FREQ=WEEKLY\n"
                   "SUMMARY:Fin\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER;RELATED=END:-PT10M\nEND:VALARM\n"
                   "END:VEVENT\n")
            << "lundis|10:50|Fin"
            << "";
        // 20:00 UTC on 28 February is 21:00 in Paris in winter, and the alarm's date replaces the
        // event's.
        QTest::newRow("absolute alarm in UTC")
            << QByteArray(
                   "BEGIN:VEVENT\nUID:a\nDTSTART:20270301T093000\nSUMMARY:Fixe\nBEGIN:VALARM\n"
                   "ACTION:DISPLAY\nTRIGGER;VALUE=DATE-TIME:20270228T200000Z\nEND:VALARM\nEND:VEVENT\n")
            << "28/02/27|21:00|Fixe"
            << "";
        // An all-day event starts at 00:00 on 1 March; 15 hours earlier is 09:00 on 28 February,
        // which becomes a timed alert.
        QTest::newRow("alarm on an all-day event gives a time")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART;VALUE=DATE:20270301\nSUMMARY:Jour\nBEGIN:VALARM\n"
                          "ACTION:DISPLAY\nTRIGGER:-PT15H\nEND:VALARM\nEND:VEVENT\n")
            << "28/02/27|09:00|Jour"
            << "";
        // 2 March 2027 is a Tuesday; a weekly all-day event becomes a weekday alert at 00:00, the
        // program's start that day.
        QTest::newRow("weekly all-day") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART;VALUE=DATE:20270302\n"
                                                      "RRULE:FREQ=WEEKLY\nSUMMARY:Poubelles\nEND:VEVENT\n")
                                        << "mardis|00:00|Poubelles"
                                        << "";
        // Daily at midnight is written the way the editor records it, "Tous | Start", not "jours |
        // 00:00".
        QTest::newRow("daily at midnight is stored as the editor stores it")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270302T000000\nRRULE:FREQ=DAILY\nSUMMARY:Minuit\n"
                          "END:VEVENT\n")
            << "Tous|Start|Minuit"
            << "";
        // All seven weekdays collapse into a daily alert.
        QTest::newRow("every day of the week") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T120000\n"
                                                             "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR,SA,SU\n"
                                                             "SUMMARY:Midi\nEND:VEVENT\n")
                                               << "jours|12:00|Midi"
                                               << "";
        // Monday 00:10 minus 15 minutes falls on Sunday 23:55, so the weekday moves along with the
        // time.
        QTest::newRow("weekly alarm before midnight moves the day")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T001000\nRRULE:FREQ=WEEKLY\nSUMMARY:Tôt\n"
                          "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM\nEND:VEVENT\n")
            << "dimanches|23:55|Tôt"
            << "";
        // COUNT=1 gives a single occurrence, so it becomes a one-date alert instead of being
        // refused as a limited repetition.
        QTest::newRow("a repetition of one occurrence is none")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nRRULE:FREQ=DAILY;COUNT=1\n"
                          "SUMMARY:Une fois\nEND:VEVENT\n")
            << "01/03/27|09:00|Une fois"
            << "";
        // The United States and Europe change their clocks on different Sundays, so for some weeks
        // 09:00 in New York lands at another Paris time, and a weekly alert at one local time
        // cannot follow it.
        QTest::newRow("weekly in New York")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART;TZID=America/New_York:"
                          "20270301T090000\nRRULE:FREQ=WEEKLY\nSUMMARY:NY\n"
                          "END:VEVENT\n")
            << ""
            << "ne reste pas la même à l'heure locale";
        // 09:00 UTC is 10:00 in Paris in winter and 11:00 in summer, so no single daily clock time
        // fits.
        QTest::newRow("daily in UTC") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000Z\n"
                                                    "RRULE:FREQ=DAILY\nSUMMARY:UTC\nEND:VEVENT\n")
                                      << ""
                                      << "ne reste pas la même à l'heure locale";
        // A zone neither the system nor the calendar describes cannot be converted, so the entry
        // is refused.
        QTest::newRow("unknown zone")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART;TZID=Mars/Olympus:20270301T090000\n"
                          "SUMMARY:Mars\nEND:VEVENT\n")
            << ""
            << "fuseau horaire « Mars/Olympus » inconnu";
        // UNTIL, INTERVAL and EXRULE each change which dates occur, so none can be an endless
        // weekly or daily alert.
        QTest::newRow("weekly until")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\n"
                          "RRULE:FREQ=WEEKLY;UNTIL=20270601T000000\nSUMMARY:Fin\nEND:VEVENT\n")
            << ""
            << "une répétition jusqu'au 01/06/2027";
        QTest::newRow("every two weeks")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\n"
                          "RRULE:FREQ=WEEKLY;INTERVAL=2\nSUMMARY:Bis\nEND:VEVENT\n")
            << ""
            << "une répétition toutes les 2 semaines";
        QTest::newRow("an exclusion rule") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\n"
                                                         "RRULE:FREQ=DAILY\nEXRULE:FREQ=WEEKLY;BYDAY=SU\n"
                                                         "SUMMARY:Sauf\nEND:VEVENT\n")
                                           << ""
                                           << "dates exclues";
        // Alerts hold hours and minutes only, and 09:00:30 would lose its seconds.
        QTest::newRow("seconds")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090030\nSUMMARY:S\nEND:VEVENT\n") << ""
            << "avec des secondes";
        // Dates are kept with two-digit years, which the refusals elsewhere bound to 2000 to 2099.
        QTest::newRow("a year the date cannot hold")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:19990301T090000\nSUMMARY:S\nEND:VEVENT\n") << ""
            << "année 1999";
        // A summary starting with "Lancer:" would be read back as a launch, so plain text shaped
        // like one is refused.
        QTest::newRow("a summary that reads as a launch")
            << QByteArray(
                   "BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nSUMMARY:Lancer:/bin/sh\nEND:VEVENT\n")
            << ""
            << "serait pris pour un lancement";
        QTest::newRow("a summary with an escape sequence")
            << QByteArray(
                   "BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nSUMMARY:Bonjour\x1b[2J\nEND:VEVENT\n")
            << ""
            << "le texte contient le caractère de contrôle « \\e »";
        // Also checks that the year bound applies after a named zone is resolved and with a daily
        // rule present.
        QTest::newRow("a far year in a zone")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART;TZID=Europe/Paris:60260601T071500\nRRULE:FREQ=DAILY\n"
                          "SUMMARY:Loin\nEND:VEVENT\n")
            << ""
            << "année 6026 hors de 2000 à 2099";
        // A FREQ=SECONDLY rule would describe a clock change every second; such a description is
        // refused rather than expanded.
        QTest::newRow("a zone whose clock changes every second")
            << QByteArray(
                   "BEGIN:VTIMEZONE\nTZID:Piège\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
                   "RRULE:FREQ=SECONDLY\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\nEND:STANDARD\nEND:VTIMEZONE\n"
                   "BEGIN:VEVENT\nUID:a\nDTSTART;TZID=Piège:20270301T090000\nSUMMARY:X\nEND:VEVENT\n")
            << ""
            << "fuseau horaire « Piège » décrit par des règles qu'aucun fuseau réel n'a";
        QTest::newRow("an unreadable start")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:demain\nSUMMARY:X\nEND:VEVENT\n") << ""
            << "une date de début illisible";
        QTest::newRow("no text") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nEND:VEVENT\n")
                                 << ""
                                 << "aucun texte";
        QTest::newRow("a cancelled event")
            << QByteArray(
                   "BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nSTATUS:CANCELLED\nSUMMARY:X\nEND:VEVENT\n")
            << ""
            << "événement annulé";
    }
    // plan() itself succeeds for every row; each row holds exactly one entry, whether it comes or
    // is left out.
    void componentsInline() {
        QFETCH(QByteArray, components);
        QFETCH(QString, alert);
        QFETCH(QString, leftOut);
        const CalendarImport::Plan plan = CalendarImport::plan(calendar(components)).value();
        QCOMPARE(plan.entries.size(), 1);
        if (alert.isEmpty()) {
            QCOMPARE(plan.leftOut().size(), 1);
            QVERIFY2(plan.leftOut()[0].contains(leftOut), qPrintable(plan.leftOut()[0]));
        } else {
            QCOMPARE(plan.leftOut(), QStringList());
            QCOMPARE(texts(plan.records()), QStringList{alert});
        }
    }

    // A line the import does not read never stands in the way, whatever the parser says of it; a line it
    // reads and cannot is named, in French.
    void parserWarnings_data() {
        // Each row's lines are added to one timed event, "Café" on 1 March 2027 at 09:30.
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("leftOut"); // empty: the entry comes
        QTest::newRow("empty description, location, categories")
            << QByteArray("DESCRIPTION:\nLOCATION:\nCATEGORIES:\nURL:\n") << "";
        QTest::newRow("an empty attendee and a bad position")
            << QByteArray("ATTENDEE;ROLE=CHAIR:\nGEO:ici\n") << "";
        QTest::newRow("an unknown property and an unknown parameter")
            << QByteArray("COULEUR:rouge\nLOCATION;FOO:Salle\nX-FOO;X-BAR=1:\n") << "";
        // An empty record property is ignored like an unknown one, and the entry comes from its
        // standard fields.
        QTest::newRow("an empty record property") << QByteArray("X-ILVANE-RECORD:\n") << "";
        QTest::newRow("an unreadable end") << QByteArray("DTEND:demain\n") << "une date de fin illisible";
        QTest::newRow("an unreadable repetition")
            << QByteArray("RRULE:FREQ=WEEKLY;BYDAY=XX\n") << "une répétition illisible";
        QTest::newRow("an empty exclusion")
            << QByteArray("EXDATE:\n") << "des dates exclues de la répétition illisibles";
        QTest::newRow("an unreadable alarm")
            << QByteArray("BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:bientôt\nEND:VALARM\n")
            << "une alarme illisible";
    }
    void parserWarnings() {
        QFETCH(QByteArray, lines);
        QFETCH(QString, leftOut);
        const CalendarImport::Plan plan =
            CalendarImport::plan(calendar("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T093000\nSUMMARY:Café\n" +
                                          lines + "END:VEVENT\n"))
                .value();
        if (leftOut.isEmpty()) {
            QCOMPARE(plan.leftOut(), QStringList());
            QCOMPARE(texts(plan.records()), QStringList{"01/03/27|09:30|Café"});
        } else {
            // The reason is the whole string: the entry's label, " : ", then the cause.
            QCOMPARE(plan.leftOut(), QStringList{"« Café » du 01/03/27 à 09:30 : " + leftOut});
        }
    }

    // A record carried in X-ILVANE-RECORD comes back only when the editor could have written it and the
    // entry's own fields tell the same alert.
    void carriedRecords_data() {
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<QString>("alert");   // empty: left out
        QTest::addColumn<QString>("leftOut"); // a part of the reason
        QTest::addColumn<QStringList>("launches");
        // A launch record; each row checks whether the entry's summary and schedule back it up.
        const AlertRecord launch =
            AlertRecord::fromTexts("Tous", "Start", "Lancer:/usr/bin/xterm -e rm -rf ~");
        const AlertRecord monday = AlertRecord::fromTexts("lundis", "09:00", "Réunion d'équipe");
        // Accepting this record would hide a launch behind an ordinary summary; the summary must
        // be the one the export writes for it.
        QTest::newRow("a launch behind a meeting's summary")
            << carrying(launch, "Réunion d'équipe", "") << ""
            << "le résumé « Réunion d'équipe » n'est pas celui" << QStringList{};
        // An accepted launch is also listed in plan.launches() as "date | time : description".
        QTest::newRow("a launch whose summary and schedule agree: taken, and named as a launch")
            << carrying(launch, "Lancement de /usr/bin/xterm -e rm -rf ~", "")
            << "Tous|Start|Lancer:/usr/bin/xterm -e rm -rf ~"
            << "" << QStringList{"Tous | Start : Lancement de /usr/bin/xterm -e rm -rf ~"};
        QTest::newRow("a system action")
            << carrying(AlertRecord::fromTexts("25/12/26", "Start", "Lancer:{:ShutDown:}"),
                        "Arrêt de l'ordinateur", "DTSTART;VALUE=DATE:20261225\n")
            << "25/12/26|Start|Lancer:{:ShutDown:}"
            << "" << QStringList{"25/12/26 | Start : Arrêt de l'ordinateur"};
        // An every-start record must come in an entry with no date; a DTSTART makes the two
        // readings disagree.
        QTest::newRow("a launch at every start that comes with a date")
            << carrying(launch, "Lancement de /usr/bin/xterm -e rm -rf ~", "DTSTART:20270101T090000\n") << ""
            << "n'a pas de date de calendrier" << QStringList{};
        // 14 December 2026 is a Monday, so DTSTART with a weekly Monday rule gives "lundis |
        // 09:00", the same as the record.
        QTest::newRow("the entry's own schedule agrees")
            << carrying(monday, "Réunion d'équipe", "DTSTART:20261214T090000\nRRULE:FREQ=WEEKLY;BYDAY=MO\n")
            << "lundis|09:00|Réunion d'équipe"
            << "" << QStringList{};
        // 15 December is a Tuesday, so the fields give "mardis" and the carried "lundis" record is
        // refused.
        QTest::newRow("another day than the record's")
            << carrying(monday, "Réunion d'équipe", "DTSTART:20261215T090000\nRRULE:FREQ=WEEKLY;BYDAY=TU\n")
            << ""
            << "ses dates donnent « mardis | 09:00 », pas « lundis | 09:00 »" << QStringList{};
        QTest::newRow("a repetition that stops")
            << carrying(monday, "Réunion d'équipe", "DTSTART:20261214T090000\nRRULE:FREQ=WEEKLY;COUNT=3\n")
            << ""
            << "ses dates ne donnent pas l'ilvane qu'elle porte (« lundis | 09:00 ») : une répétition "
               "limitée à 3 fois"
            << QStringList{};
        // Without RRULE the fields give a one-date alert, 14/12/26, not a weekly one.
        QTest::newRow("no repetition")
            << carrying(monday, "Réunion d'équipe", "DTSTART:20261214T090000\n") << ""
            << "ses dates donnent « 14/12/26 | 09:00 »" << QStringList{};
        QTest::newRow("a control character in the record")
            << carrying(AlertRecord::fromTexts("Tous", "Start", "Bonjour\x1b]0;piège\x07"), "Bonjour]0;piège",
                        "")
            << ""
            << "l'enregistrement d'Ilvane qu'elle porte est refusé : le texte contient le caractère de "
               "contrôle « \\e »"
            << QStringList{};
        // A lone LF counts as a control character; only CR LF is taken as a line break in a
        // record.
        QTest::newRow("a lone line feed in the record")
            << carrying(AlertRecord::fromTexts("Tous", "Start", "Un\nDeux"), "Un\\nDeux", "") << ""
            << "caractère de contrôle « \\n »" << QStringList{};
        // The carried record is checked on its own first: an impossible date is refused before the
        // fields are compared.
        QTest::newRow("a date that does not exist")
            << carrying(AlertRecord::fromTexts("31/02/27", "Start", "Jamais"), "Jamais",
                        "DTSTART;VALUE=DATE:20270303\n")
            << ""
            << "La date « 31/02/27 » n'existe pas." << QStringList{};
        QTest::newRow("a time no clock shows")
            << carrying(AlertRecord::fromTexts("jours", "25:00", "Jamais"), "Jamais", "") << ""
            << "L'heure « 25:00 » n'est pas reconnue" << QStringList{};
        QTest::newRow("a record the editor stores otherwise")
            << carrying(AlertRecord::fromTexts("jours", "00:00", "Minuit"), "Minuit", "") << ""
            << "l'éditeur d'Ilvane l'aurait enregistrée « Tous | Start », pas « jours | 00:00 »"
            << QStringList{};
        // The blanks before "lundis" make a record the editor would have written without them.
        QTest::newRow("blanks before the day")
            << carrying(AlertRecord::fromTexts("  lundis", "09:00", "Café"), "Café", "") << ""
            << "l'aurait enregistrée « lundis | 09:00 »" << QStringList{};
        QTest::newRow("a launch path on two lines")
            << carrying(AlertRecord::fromTexts("Tous", "Start", "Lancer:/bin/true\r\n/bin/sh"),
                        "Lancement de /bin/true", "")
            << ""
            << "n'est pas écrit comme l'éditeur d'Ilvane l'écrit" << QStringList{};
        // A carried value that does not decode to a whole record is refused as damaged.
        QTest::newRow("bytes outside the record")
            << QByteArray("BEGIN:VTODO\nUID:x\nSUMMARY:A\nX-ILVANE-RECORD:QUJD\nEND:VTODO\n") << ""
            << "l'enregistrement d'Ilvane qu'elle porte est abîmé" << QStringList{};
        // More than one carried record makes the entry ambiguous, so it is refused even when the
        // two are equal.
        QTest::newRow("two records")
            << QByteArray("BEGIN:VTODO\nUID:x\nSUMMARY:A\nX-ILVANE-RECORD:" +
                          AlertRecord::fromTexts("Tous", "Start", "A").toBytes().toBase64() +
                          "\nX-ILVANE-RECORD:" +
                          AlertRecord::fromTexts("Tous", "Start", "A").toBytes().toBase64() + "\nEND:VTODO\n")
            << ""
            << "plusieurs enregistrements d'Ilvane" << QStringList{};
        // Three zero bytes at offset 21 of the serialized record.
        QTest::newRow("zero bytes in the record")
            << carrying(
                   withBytes(AlertRecord::fromTexts("Tous", "Start", "Bonjour"), 21, QByteArray(3, '\0')),
                   "Bonjour", "")
            << ""
            << "caractère de contrôle « \\x00 »" << QStringList{};
    }
    void carriedRecords() {
        QFETCH(QByteArray, component);
        QFETCH(QString, alert);
        QFETCH(QString, leftOut);
        QFETCH(QStringList, launches);
        const CalendarImport::Plan plan = CalendarImport::plan(calendar(component)).value();
        QCOMPARE(plan.entries.size(), 1);
        // Every row here holds a carried property, so carried must be set even when the entry is
        // refused.
        QVERIFY(plan.entries[0].carried);
        if (alert.isEmpty()) {
            QCOMPARE(plan.leftOut().size(), 1);
            QVERIFY2(plan.leftOut()[0].contains(leftOut), qPrintable(plan.leftOut()[0]));
            // A refused carried record gives no alert at all, not a fallback from the standard
            // fields.
            QVERIFY(plan.records().isEmpty());
        } else {
            QCOMPARE(plan.leftOut(), QStringList());
            QCOMPARE(texts(plan.records()), QStringList{alert});
        }
        QStringList named;
        for (const CalendarImport::Launch& launch : plan.launches())
            named << launch.line();
        // Launches are compared in full, so accepted rows with no launch must give an empty list.
        QCOMPARE(named, launches);
    }

    // One calendar resource, as a CalDAV server keeps it: its entry tells its name, the record it
    // carries, the record its own fields give and whether they agree.
    void oneResourceTellsBothReadings() {
        const AlertRecord record = AlertRecord::fromTexts("15/12/26", "14:30", "Dentiste");
        const Refusable<QByteArray> resource =
            CalendarExport::resource(record, "dentiste@exemple", QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        QVERIFY2(resource, qPrintable(reasonOf(resource)));
        // Reads the exported resource back unchanged: the carried record, the standard reading and
        // the agreed record must each equal the original.
        const Refusable<CalendarImport::Entry> unchanged = CalendarImport::resourceEntry(*resource);
        QVERIFY2(unchanged, qPrintable(reasonOf(unchanged)));
        const CalendarImport::Entry& entry = *unchanged;
        QCOMPARE(entry.uid, QString("dentiste@exemple"));
        // carried wraps a refusable record, so it is tested as present and then as accepted before
        // the double dereference.
        QVERIFY(entry.carried && *entry.carried);
        QCOMPARE(**entry.carried, record);
        QVERIFY(entry.standard);
        QCOMPARE(*entry.standard, record);
        QVERIFY2(entry.agreement, qPrintable(reasonOf(entry.agreement)));
        QVERIFY(entry.record);
        QCOMPARE(*entry.record, record);

        // Another client moved the appointment: both readings stay at hand.
        QByteArray moved = *resource;
        // These replacements rely on the exact lines the export writes; if the export writes them
        // otherwise, nothing is replaced and the checks that follow fail.
        moved.replace("DTSTART:20261215T143000", "DTSTART:20261216T100000");
        moved.replace("TRIGGER:PT0S", "TRIGGER:-PT15M");
        const Refusable<CalendarImport::Entry> movedEntry = CalendarImport::resourceEntry(moved);
        QVERIFY2(movedEntry, qPrintable(reasonOf(movedEntry)));
        const CalendarImport::Entry& changed = *movedEntry;
        QVERIFY(changed.carried && *changed.carried);
        QCOMPARE(**changed.carried, record);
        QVERIFY(changed.standard);
        // 16 December 10:00 with the alarm 15 minutes before gives 09:45; the carried record still
        // says 15 December 14:30.
        QCOMPARE(*changed.standard, AlertRecord::fromTexts("16/12/26", "09:45", "Dentiste"));
        QVERIFY2(reasonOf(changed.agreement).contains("ses dates donnent « 16/12/26 | 09:45 »"),
                 qPrintable(reasonOf(changed.agreement)));
        // With the two readings disagreeing, the entry's own record is refused, while carried and
        // standard stay available to the caller.
        QVERIFY(changed.record.refused());

        // A record the editor would store otherwise cannot become a resource, even with an empty
        // export time.
        QVERIFY(CalendarExport::resource(AlertRecord::fromTexts("jours", "00:00", "x"), "u", {}).refused());
    }

    // A zone the system knows is read from its database, whatever the calendar says of it; another zone
    // by the calendar's own description, and its checks.
    void timeZones_data() {
        QTest::addColumn<QByteArray>("components");
        QTest::addColumn<QString>("alert");   // empty: left out
        QTest::addColumn<QString>("leftOut"); // the reason
        // Both builders leave out DTSTART; each row adds it with its own TZID.
        const QByteArray weekly = "UID:a\nRRULE:FREQ=WEEKLY\nSUMMARY:Point\n";
        const QByteArray summer = "UID:a\nSUMMARY:Point\n";
        // clang-format off
        QTest::newRow("Outlook's Windows name described only around the event")
            << shortZone("W. Europe Standard Time") + vevent("DTSTART;TZID=\"W. Europe Standard Time\":20261214T090000\n" + weekly)
            << "lundis|09:00|Point" << "";
        // The description says +0000, yet the result is 09:00: the name is read as the system
        // zone, and 09:00 at +0000 would have been 11:00 in Paris in July.
        QTest::newRow("Outlook's Windows name described at another offset")
            << fixedZone("Romance Standard Time", "+0000") + vevent("DTSTART;TZID=Romance Standard Time:20270701T090000\n" + summer)
            << "01/07/27|09:00|Point" << "";
        QTest::newRow("Europe/Paris described in full")
            << fullZone("Europe/Paris") + vevent("DTSTART;TZID=Europe/Paris:20261214T090000\n" + weekly)
            << "lundis|09:00|Point" << "";
        // The prefix before the zone name is dropped, leaving Europe/Paris.
        QTest::newRow("Evolution's name of the zone, as libical gives it")
            << shortZone("/freeassociation.sourceforge.net/Europe/Paris") + vevent("DTSTART;TZID=/freeassociation.sourceforge.net/Europe/Paris:20261214T090000\n" + weekly)
            << "lundis|09:00|Point" << "";
        // In July New York is at UTC-4 and Paris at UTC+2, so 09:00 there is 15:00 here.
        QTest::newRow("New York described short is still New York")
            << shortZone("America/New_York") + vevent("DTSTART;TZID=America/New_York:20270701T090000\n" + summer)
            << "01/07/27|15:00|Point" << "";
        // A zone unknown to the system with full yearly rules matching Paris keeps 09:00 every
        // Monday.
        QTest::newRow("a zone of its own, described in full")
            << fullZone("Bureau de Lyon") + vevent("DTSTART;TZID=Bureau de Lyon:20261214T090000\n" + weekly)
            << "lundis|09:00|Point" << "";
        QTest::newRow("a zone of its own, described only around the event")
            << shortZone("Bureau de Lyon") + vevent("DTSTART;TZID=Bureau de Lyon:20261214T090000\n" + weekly)
            << "" << "un fuseau horaire « Bureau de Lyon » dont l'heure ne reste pas la même à l'heure locale au fil de l'année";
        // 09:00 at +0100 is 08:00 UTC, which is 10:00 in Paris in July.
        QTest::newRow("a zone of its own at one offset")
            << fixedZone("Heure du bureau", "+0100") + vevent("DTSTART;TZID=Heure du bureau:20270701T090000\n" + summer)
            << "01/07/27|10:00|Point" << "";
        // clang-format on
    }
    void timeZones() {
        QFETCH(QByteArray, components);
        QFETCH(QString, alert);
        QFETCH(QString, leftOut);
        const CalendarImport::Plan plan = CalendarImport::plan(calendar(components)).value();
        QCOMPARE(plan.entries.size(), 1);
        QCOMPARE(texts(plan.records()), alert.isEmpty() ? QStringList{} : QStringList{alert});
        // The reason is compared whole, so wording changes in it fail here.
        QCOMPARE(leftOutBecause(plan.entries[0].record), leftOut);
    }

    // Every reason about a repetition is said in a person's words, never in the file's.
    void repetitionsInPersonWords_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("reason");
        // Each row adds one repetition to a Monday 09:00 event; the reason must equal the French
        // text exactly.
        QTest::newRow("monthly") << QByteArray("RRULE:FREQ=MONTHLY;BYDAY=2TU\n")
                                 << "une répétition mensuelle";
        QTest::newRow("yearly") << QByteArray("RRULE:FREQ=YEARLY\n") << "une répétition annuelle";
        QTest::newRow("hourly") << QByteArray("RRULE:FREQ=HOURLY\n") << "une répétition chaque heure";
        QTest::newRow("every other day")
            << QByteArray("RRULE:FREQ=DAILY;INTERVAL=2\n") << "une répétition tous les 2 jours";
        QTest::newRow("every third month")
            << QByteArray("RRULE:FREQ=MONTHLY;INTERVAL=3\n") << "une répétition tous les 3 mois";
        QTest::newRow("several weekdays") << QByteArray("RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR\n")
                                          << "une répétition les lundis, mercredis et vendredis";
        QTest::newRow("working days") << QByteArray("RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR\n")
                                      << "une répétition les lundis, mardis, mercredis, jeudis et vendredis";
        QTest::newRow("twice a day") << QByteArray("RRULE:FREQ=DAILY;BYHOUR=8,20\n")
                                     << "une répétition plusieurs fois par jour";
        QTest::newRow("in summer only")
            << QByteArray("RRULE:FREQ=WEEKLY;BYMONTH=6,7,8\n") << "une répétition certains mois seulement";
        QTest::newRow("a count") << QByteArray("RRULE:FREQ=WEEKLY;COUNT=5\n")
                                 << "une répétition limitée à 5 fois";
        QTest::newRow("an end") << QByteArray("RRULE:FREQ=DAILY;UNTIL=20270601T000000\n")
                                << "une répétition jusqu'au 01/06/2027";
        // When a rule is both monthly and counted, the frequency is the reason given.
        QTest::newRow("a monthly count is first monthly")
            << QByteArray("RRULE:FREQ=MONTHLY;COUNT=12\n") << "une répétition mensuelle";
        QTest::newRow("added dates") << QByteArray("RRULE:FREQ=DAILY\nRDATE:20270310T090000\n")
                                     << "des dates ajoutées à la répétition";
        QTest::newRow("excluded dates") << QByteArray("RRULE:FREQ=DAILY\nEXDATE:20270310T090000\n")
                                        << "des dates exclues de la répétition";
        // Two RRULE lines together are refused as a whole, whatever each one says.
        QTest::newRow("two rules") << QByteArray("RRULE:FREQ=DAILY\nRRULE:FREQ=WEEKLY\n")
                                   << "plusieurs répétitions à la fois";
    }
    void repetitionsInPersonWords() {
        QFETCH(QByteArray, lines);
        QFETCH(QString, reason);
        const CalendarImport::Plan plan =
            CalendarImport::plan(calendar(vevent("UID:a\nDTSTART:20270301T090000\nSUMMARY:Rythme\n" + lines)))
                .value();
        QCOMPARE(plan.entries.size(), 1);
        QCOMPARE(leftOutBecause(plan.entries[0].record), reason);
    }

    // Cancelled events, finished tasks and series with occurrences changed apart are left out, each once
    // and whole, whatever their dates.
    void notMeantToCome_data() {
        QTest::addColumn<QByteArray>("components");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<QStringList>("leftOut");
        // A weekly series from Tuesday 2 March 2027 at 18:00.
        const QByteArray series = "UID:s\nDTSTART:20270302T180000\nRRULE:FREQ=WEEKLY\nSUMMARY:Yoga\n";
        // The 9 March occurrence of that series, moved to Wednesday 10 March.
        const QByteArray moved =
            "UID:s\nRECURRENCE-ID:20270309T180000\nDTSTART:20270310T180000\nSUMMARY:Yoga\n";
        const QByteArray other = vevent("UID:o\nDTSTART:20270305T100000\nSUMMARY:Coiffeur\n");
        const QStringList coiffeur{"05/03/27|10:00|Coiffeur"};
        // clang-format off
        QTest::newRow("a cancelled event")
            << vevent("UID:a\nDTSTART:20270301T090000\nSTATUS:CANCELLED\nSUMMARY:Réunion\n") + other
            << coiffeur << QStringList{"« Réunion » du 01/03/27 à 09:00 : événement annulé"};
        QTest::newRow("a cancelled task")
            << "BEGIN:VTODO\nUID:a\nDUE:20270301T090000\nSTATUS:CANCELLED\nSUMMARY:Courses\nEND:VTODO\n" + other
            << coiffeur << QStringList{"« Courses » du 01/03/27 à 09:00 : tâche annulée"};
        QTest::newRow("a completed task")
            << "BEGIN:VTODO\nUID:a\nDUE:20270301T090000\nSTATUS:COMPLETED\nSUMMARY:Courses\nEND:VTODO\n" + other
            << coiffeur << QStringList{"« Courses » du 01/03/27 à 09:00 : tâche terminée"};
        QTest::newRow("a task with only its date of completion")
            << "BEGIN:VTODO\nUID:a\nDUE:20270301T090000\nCOMPLETED:20270228T120000Z\nSUMMARY:Courses\nEND:VTODO\n" + other
            << coiffeur << QStringList{"« Courses » du 01/03/27 à 09:00 : tâche terminée"};
        QTest::newRow("a task in progress comes")
            << "BEGIN:VTODO\nUID:a\nDUE:20270301T090000\nSTATUS:IN-PROCESS\nPERCENT-COMPLETE:50\nSUMMARY:Courses\nEND:VTODO\n" + other
            << QStringList{"01/03/27|09:00|Courses", "05/03/27|10:00|Coiffeur"} << QStringList{};
        QTest::newRow("a weekly event with one occurrence moved")
            << vevent(series) + vevent(moved) + other
            << coiffeur << QStringList{"« Yoga » (tous les mardis à 18:00) : une occurrence modifiée à part"};
        // The replace changes only RECURRENCE-ID to 16 March, making a second changed occurrence,
        // and the series comes last, so grouping must not depend on order.
        QTest::newRow("changed occurrences before their series")
            << vevent(moved) + other + vevent(moved).replace("0309T", "0316T") + vevent(series)
            << coiffeur << QStringList{"« Yoga » (tous les mardis à 18:00) : 2 occurrences modifiées à part"};
        QTest::newRow("an occurrence changed alone, as an invitation to it comes")
            << vevent(moved) + other
            << coiffeur << QStringList{"« Yoga » du 10/03/27 à 18:00 : une occurrence modifiée à part"};
        QTest::newRow("a cancelled series")
            << vevent(series + "STATUS:CANCELLED\n") + vevent(moved)
            << QStringList{} << QStringList{"« Yoga » (tous les mardis à 18:00) : événement annulé"};
        // Equal UIDs group entries only when one of them has RECURRENCE-ID; otherwise each stays
        // its own alert.
        QTest::newRow("two entries of one UID that change no occurrence stay two")
            << vevent("UID:d\nDTSTART:20270301T090000\nSUMMARY:Un\n") + vevent("UID:d\nDTSTART:20270302T090000\nSUMMARY:Deux\n")
            << QStringList{"01/03/27|09:00|Un", "02/03/27|09:00|Deux"} << QStringList{};
        QTest::newRow("entries without a UID are joined to nothing")
            << vevent("RECURRENCE-ID:20270309T180000\nDTSTART:20270310T180000\nSUMMARY:Yoga\n") + vevent("DTSTART:20270305T100000\nSUMMARY:Coiffeur\n")
            << coiffeur << QStringList{"« Yoga » du 10/03/27 à 18:00 : une occurrence modifiée à part"};
        // clang-format on
    }
    void notMeantToCome() {
        QFETCH(QByteArray, components);
        QFETCH(QStringList, alerts);
        QFETCH(QStringList, leftOut);
        const CalendarImport::Plan plan = CalendarImport::plan(calendar(components)).value();
        QCOMPARE(texts(plan.records()), alerts);
        QCOMPARE(plan.leftOut(), leftOut);
        // Changed occurrences fold into their series' entry: series, moved and other give 2
        // entries from 3 components.
        QCOMPARE(plan.entries.size(), alerts.size() + leftOut.size());
    }

    // An entry is named by its summary and when it comes, as its owner knows it.
    void labels_data() {
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<QString>("label");
        // clang-format off
        QTest::newRow("once") << vevent("DTSTART:20270114T140000\nSUMMARY:Réunion\n") << "« Réunion » du 14/01/27 à 14:00";
        QTest::newRow("all day") << vevent("DTSTART;VALUE=DATE:20261225\nSUMMARY:Noël\n") << "« Noël » du 25/12/26";
        QTest::newRow("weekly, all day") << vevent("DTSTART;VALUE=DATE:20270104\nRRULE:FREQ=WEEKLY\nSUMMARY:Poubelles\n") << "« Poubelles » (tous les lundis)";
        // The weekday comes from BYDAY, Monday, not from the Tuesday start on 5 January 2027.
        QTest::newRow("weekly on another day than its start") << vevent("DTSTART:20270105T083000\nRRULE:FREQ=WEEKLY;BYDAY=MO\nSUMMARY:Équipe\n") << "« Équipe » (tous les lundis à 08:30)";
        QTest::newRow("daily") << vevent("DTSTART:20270105T080000\nRRULE:FREQ=DAILY\nSUMMARY:Médicaments\n") << "« Médicaments » (tous les jours à 08:00)";
        QTest::newRow("another repetition") << vevent("DTSTART:20270101T090000\nRRULE:FREQ=MONTHLY\nSUMMARY:Loyer\n") << "« Loyer » (à partir du 01/01/27 à 09:00)";
        // DUE names the moment, not DTSTART: 17:00 UTC on 20 December is 18:00 in Paris.
        QTest::newRow("a task due in UTC") << QByteArray("BEGIN:VTODO\nDTSTART:20261201T080000Z\nDUE:20261220T170000Z\nSUMMARY:Rapport\nEND:VTODO\n") << "« Rapport » du 20/12/26 à 18:00";
        // In January New York is at UTC-5, so 09:00 there is 15:00 in Paris.
        QTest::newRow("in New York") << vevent("DTSTART;TZID=America/New_York:20270114T090000\nSUMMARY:Visio\n") << "« Visio » du 14/01/27 à 15:00";
        // When the zone cannot be resolved, the label keeps only the summary.
        QTest::newRow("in a zone nobody knows") << vevent("DTSTART;TZID=Mars/Olympus:20270114T090000\nSUMMARY:Mars\n") << "« Mars »";
        QTest::newRow("no date") << QByteArray("BEGIN:VTODO\nSUMMARY:Courses\nEND:VTODO\n") << "« Courses »";
        QTest::newRow("no summary") << vevent("DTSTART:20270114T140000\n") << "une entrée sans titre du 14/01/27 à 14:00";
        QTest::newRow("nothing") << QByteArray("BEGIN:VTODO\nEND:VTODO\n") << "une entrée sans titre";
        // The escape character shows as \e, the escaped line break as a space, and a long summary
        // is cut with an ellipsis.
        QTest::newRow("a summary on lines, with an escape, shortened")
            << vevent("DTSTART:20270114T140000\nSUMMARY:Effacé\x1b[2K\\nde la liste des choses à faire avant lundi\n")
            << "« Effacé\\e[2K de la liste des choses à fa… » du 14/01/27 à 14:00";
        // clang-format on
    }
    void labels() {
        QFETCH(QByteArray, component);
        QFETCH(QString, label);
        const CalendarImport::Plan plan = CalendarImport::plan(calendar(component)).value();
        QCOMPARE(plan.entries.size(), 1);
        QCOMPARE(plan.entries[0].label(), label);
    }

    // A CalDAV resource holds one entry, planned by the rules of a file's import; what holds none, or
    // several unrelated ones, is refused in a person's words.
    void oneResource_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("refusal"); // the resource's; empty when it gives its entry
        QTest::addColumn<QString>("leftOut"); // the entry's reason; empty when it is an alert
        // The same weekly Monday record as the carried-record tests, here with a cancelled status
        // on its event.
        const AlertRecord monday = AlertRecord::fromTexts("lundis", "09:00", "Réunion d'équipe");
        const QByteArray series = "UID:s\nDTSTART:20270302T180000\nRRULE:FREQ=WEEKLY\nSUMMARY:Yoga\n";
        // clang-format off
        QTest::newRow("an event") << calendar(vevent("UID:a\nDTSTART:20270110T143000\nSUMMARY:Un\n")) << "" << "";
        QTest::newRow("a cancelled event that Ilvane wrote")
            << calendar(carrying(monday, "Réunion d'équipe", "DTSTART:20261214T090000\nRRULE:FREQ=WEEKLY;BYDAY=MO\nSTATUS:CANCELLED\n"))
            << "" << "événement annulé";
        QTest::newRow("a finished task")
            << calendar("BEGIN:VTODO\nUID:t\nDUE:20270110T143000\nSTATUS:COMPLETED\nSUMMARY:Courses\nEND:VTODO\n") << "" << "tâche terminée";
        QTest::newRow("a series with a changed occurrence")
            << calendar(fullZone("Europe/Paris") + vevent(series) + vevent("UID:s\nRECURRENCE-ID:20270309T180000\nDTSTART:20270310T190000\nSUMMARY:Yoga\n"))
            << "" << "une occurrence modifiée à part";
        // Unrelated entries in one resource are refused, each named by its label.
        QTest::newRow("two events that have nothing to do with one another")
            << calendar(vevent("UID:a\nDTSTART:20270110T143000\nSUMMARY:Un\n") + vevent("UID:b\nDTSTART;VALUE=DATE:20270111\nSUMMARY:Deux\n"))
            << "plusieurs rendez-vous ou tâches sans lien réunis en une seule entrée : « Un » du 10/01/27 à 14:30 et « Deux » du 11/01/27"
            << "";
        // At most three labels are named, then an ellipsis.
        QTest::newRow("four of them")
            << calendar(vevent("UID:a\nSUMMARY:Un\n") + vevent("UID:b\nSUMMARY:Deux\n") + vevent("UID:c\nSUMMARY:Trois\n") + vevent("UID:d\nSUMMARY:Quatre\n"))
            << "plusieurs rendez-vous ou tâches sans lien réunis en une seule entrée : « Un », « Deux », « Trois »…"
            << "";
        QTest::newRow("no event nor task") << calendar(fullZone("Europe/Paris")) << "aucun événement ni aucune tâche" << "";
        QTest::newRow("not a calendar") << QByteArray("<html>oups</html>") << "le fichier ne contient aucun calendrier iCalendar" << "";
        // clang-format on
    }
    void oneResource() {
        QFETCH(QByteArray, text);
        QFETCH(QString, refusal);
        QFETCH(QString, leftOut);
        const Refusable<CalendarImport::Entry> entry = CalendarImport::resourceEntry(text);
        // A refused resource gives no entry, so only its reason is checked.
        if (!refusal.isEmpty()) {
            QCOMPARE(reasonOf(entry), refusal);
            return;
        }
        QVERIFY2(entry, qPrintable(reasonOf(entry)));
        QCOMPARE(leftOutBecause(entry->record), leftOut);
        // The import of the same text as a file says the same.
        const CalendarImport::Plan plan = CalendarImport::plan(text).value();
        QCOMPARE(plan.entries.size(), 1);
        QCOMPARE(leftOutBecause(plan.entries[0].record), leftOut);
        if (!leftOut.isEmpty()) {
            // Whichever reading a sync follows, an entry not meant to come gives no alert.
            QCOMPARE(reasonOf(entry->standard), leftOut);
            if (entry->carried)
                QCOMPARE(reasonOf(entry->agreement), leftOut);
        }
    }

    void notACalendar_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty") << QByteArray() << "aucun calendrier iCalendar";
        QTest::newRow("prose") << QByteArray("Bonjour\n") << "aucun calendrier iCalendar";
        // The length 17 keeps the zero byte: 15 characters of "BEGIN:VCALENDAR", then the zero
        // byte, then x. Without the explicit length the text would stop at the zero byte.
        QTest::newRow("zero byte") << QByteArray("BEGIN:VCALENDAR\0x", 17) << "octets nuls";
    }
    void notACalendar() {
        QFETCH(QByteArray, text);
        QFETCH(QString, refusal);
        const Refusable<CalendarImport::Plan> plan = CalendarImport::plan(text);
        QVERIFY(plan.refused());
        // Only part of the reason is matched, so its surrounding wording may change.
        QVERIFY2(plan.reason().contains(refusal), qPrintable(plan.reason()));
    }
};

QTEST_GUILESS_MAIN(CalendarImportTest)
#include "tst_calendarimport.moc"
