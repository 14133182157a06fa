#include "calendar/calendarexport.h"
#include "calendar/calendarimport.h"
#include "store/blanks.h"
#include "support/refusals.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(ILVANE_TEST_DATA "/calendar/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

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
    return text.replace("\n", "\r\n").replace("\r\r\n", "\r\n");
}

// An event carrying Ilvane's record as the export writes it, with the given summary and lines.
QByteArray carrying(const AlertRecord& record, const QByteArray& summary, const QByteArray& lines) {
    return "BEGIN:VEVENT\nUID:x\n" + lines + "SUMMARY:" + summary +
           "\nX-ILVANE-RECORD:" + record.toBytes().toBase64() + "\nEND:VEVENT\n";
}

AlertRecord withBytes(const AlertRecord& record, int at, const QByteArray& bytes) {
    QByteArray raw = record.toBytes();
    raw.replace(at, bytes.size(), bytes);
    return AlertRecord::fromBytes(raw.constData(), raw.size());
}

} // namespace

// Calendars as other programs write them become alerts at local clock times; each entry that cannot is
// left out with its reason, and the others still come. The tests run with TZ=Europe/Paris
// (scripts/run-tests.sh).
class CalendarImportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Paris")); }

    // clang-format off
    void calendarsOfOtherPrograms_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<QStringList>("leftOut");
        QTest::newRow("Google: empty properties, VTIMEZONE, UTC, a count, a yearly birthday")
            << "google-export.ics"
            << QStringList{"15/12/26|08:50|Rendez-vous à la banque", "20/12/26|18:00|Appel avec Tom",
                           "lundis|19:00|Sortir les poubelles"}
            << QStringList{"Événement n° 3 « Cours de yoga » : répétition limitée à 10 fois (COUNT), alors qu'une ilvane répétée ne s'arrête jamais",
                           "Événement n° 5 « Anniversaire de Paul » : répétition « FREQ=YEARLY » impossible à représenter (seules « chaque semaine, un jour » et « chaque jour », sans fin, le sont)"};
        QTest::newRow("Thunderbird: TZID and VALARM, an exclusion, a count, an e-mail alarm the day before")
            << "thunderbird-calendar.ics"
            << QStringList{"15/12/26|13:45|Dentiste", "11/01/27|18:30|Réunion de copropriété"}
            << QStringList{"Événement n° 2 « Médicaments » : dates exclues de la répétition (EXDATE), impossibles à représenter : une ilvane répétée vient chaque fois",
                           "Événement n° 3 « Séance de kiné » : répétition limitée à 6 fois (COUNT), alors qu'une ilvane répétée ne s'arrête jamais"};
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
            << QStringList{"Tâche n° 1 « Acheter du pain » : ni date ni heure", "Tâche n° 4 « Ranger le grenier » : ni date ni heure"};
        QTest::newRow("Thunderbird: alarm 15 min before, Paris time")
            << "thunderbird-event.ics" << QStringList{"15/12/26|13:45|Dentiste à 14 h"} << QStringList{};
        QTest::newRow("Evolution: weekly on Monday from a Tuesday")
            << "weekly-evolution.ics" << QStringList{"lundis|08:30|Réunion d'équipe"} << QStringList{};
        QTest::newRow("GNOME: all-day event")
            << "all-day-gnome.ics" << QStringList{"25/12/26|Start|Noël chez Mamie"} << QStringList{};
        QTest::newRow("task due in UTC, completed task")
            << "task-due.ics" << QStringList{"20/12/26|18:00|Rendre le rapport"}
            << QStringList{"Tâche n° 2 « Vieille tâche finie » : tâche terminée"};
        QTest::newRow("phone: earliest of two alarms in summer, daily in a zone without VTIMEZONE")
            << "phone-export.ics" << QStringList{"10/07/26|08:30|Train pour Lyon", "jours|07:15|Médicaments"}
            << QStringList{};
        QTest::newRow("monthly")
            << "monthly.ics" << QStringList{}
            << QStringList{"Événement n° 1 « Payer le loyer » : répétition « FREQ=MONTHLY;BYMONTHDAY=1 » impossible à représenter (seules « chaque semaine, un jour » et « chaque jour », sans fin, le sont)"};
        QTest::newRow("emoji")
            << "emoji.ics" << QStringList{"21/12/26|09:30|Appeler le garage"}
            << QStringList{"Événement n° 1 « Anniversaire de Léa 🎂 » : caractères hors de Windows-1252 : « 🎂 » (U+1F382)"};
        QTest::newRow("400 characters")
            << "long-summary.ics" << QStringList{}
            << QStringList{"Événement n° 1 « Préparer la réunion xxxxxxxxxxxxxxxxxxx… » : texte de 400 caractères, plus que les 300 d'une ilvane"};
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
        QVERIFY(plan.launches().isEmpty());
    }

    void componentsInline_data() {
        QTest::addColumn<QByteArray>("components");
        QTest::addColumn<QString>("alert");   // empty: left out
        QTest::addColumn<QString>("leftOut"); // a part of the reason
        QTest::newRow("floating time")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T093000\nSUMMARY:Café\n"
                          "END:VEVENT\n")
            << "01/03/27|09:30|Café"
            << "";
        QTest::newRow("a floating time in the hour skipped in spring stays as written")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20260329T023000\nSUMMARY:Nuit\n"
                          "END:VEVENT\n")
            << "29/03/26|02:30|Nuit"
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
        QTest::newRow("weekly alarm before the end counts from each occurrence's end")
            << QByteArray(
                   "BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nDURATION:PT2H\nRRULE:FREQ=WEEKLY\n"
                   "SUMMARY:Fin\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER;RELATED=END:-PT10M\nEND:VALARM\n"
                   "END:VEVENT\n")
            << "lundis|10:50|Fin"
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
        QTest::newRow("daily at midnight is stored as the editor stores it")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270302T000000\nRRULE:FREQ=DAILY\nSUMMARY:Minuit\n"
                          "END:VEVENT\n")
            << "Tous|Start|Minuit"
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
        QTest::newRow("a repetition of one occurrence is none")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nRRULE:FREQ=DAILY;COUNT=1\n"
                          "SUMMARY:Une fois\nEND:VEVENT\n")
            << "01/03/27|09:00|Une fois"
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
            << "répétition jusqu'au 01/06/2027 (UNTIL)";
        QTest::newRow("every two weeks")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\n"
                          "RRULE:FREQ=WEEKLY;INTERVAL=2\nSUMMARY:Bis\nEND:VEVENT\n")
            << ""
            << "impossible à représenter";
        QTest::newRow("an exclusion rule") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\n"
                                                         "RRULE:FREQ=DAILY\nEXRULE:FREQ=WEEKLY;BYDAY=SU\n"
                                                         "SUMMARY:Sauf\nEND:VEVENT\n")
                                           << ""
                                           << "dates exclues";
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
        QTest::newRow("a summary with an escape sequence")
            << QByteArray(
                   "BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nSUMMARY:Bonjour\x1b[2J\nEND:VEVENT\n")
            << ""
            << "le texte contient le caractère de contrôle « \\e »";
        QTest::newRow("a far year in a zone")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART;TZID=Europe/Paris:60260601T071500\nRRULE:FREQ=DAILY\n"
                          "SUMMARY:Loin\nEND:VEVENT\n")
            << ""
            << "année 6026 hors de 2000 à 2099";
        QTest::newRow("a zone whose clock changes every second")
            << QByteArray(
                   "BEGIN:VTIMEZONE\nTZID:Piège\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
                   "RRULE:FREQ=SECONDLY\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\nEND:STANDARD\nEND:VTIMEZONE\n"
                   "BEGIN:VEVENT\nUID:a\nDTSTART;TZID=Piège:20270301T090000\nSUMMARY:X\nEND:VEVENT\n")
            << ""
            << "fuseau horaire « Piège » décrit par des règles qu'aucun fuseau réel n'a";
        QTest::newRow("an unreadable start")
            << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:demain\nSUMMARY:X\nEND:VEVENT\n") << ""
            << "ligne DTSTART illisible";
        QTest::newRow("no text") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nEND:VEVENT\n")
                                 << ""
                                 << "aucun texte";
        QTest::newRow("a cancelled event")
            << QByteArray(
                   "BEGIN:VEVENT\nUID:a\nDTSTART:20270301T090000\nSTATUS:CANCELLED\nSUMMARY:X\nEND:VEVENT\n")
            << ""
            << "événement annulé";
    }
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
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("leftOut"); // empty: the entry comes
        QTest::newRow("empty description, location, categories")
            << QByteArray("DESCRIPTION:\nLOCATION:\nCATEGORIES:\nURL:\n") << "";
        QTest::newRow("an empty attendee and a bad position")
            << QByteArray("ATTENDEE;ROLE=CHAIR:\nGEO:ici\n") << "";
        QTest::newRow("an unknown property and an unknown parameter")
            << QByteArray("COULEUR:rouge\nLOCATION;FOO:Salle\nX-FOO;X-BAR=1:\n") << "";
        QTest::newRow("an empty record property") << QByteArray("X-ILVANE-RECORD:\n") << "";
        QTest::newRow("an unreadable end") << QByteArray("DTEND:demain\n") << "ligne DTEND illisible";
        QTest::newRow("an unreadable repetition")
            << QByteArray("RRULE:FREQ=WEEKLY;BYDAY=XX\n") << "ligne RRULE illisible";
        QTest::newRow("an empty exclusion") << QByteArray("EXDATE:\n") << "ligne EXDATE illisible";
        QTest::newRow("an unreadable alarm")
            << QByteArray("BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:bientôt\nEND:VALARM\n")
            << "ligne TRIGGER illisible";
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
            QCOMPARE(plan.leftOut(), QStringList{"Événement n° 1 « Café » : " + leftOut});
        }
    }

    // A record carried in X-ILVANE-RECORD comes back only when the editor could have written it and the
    // entry's own fields tell the same alert.
    void carriedRecords_data() {
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<QString>("alert");   // empty: left out
        QTest::addColumn<QString>("leftOut"); // a part of the reason
        QTest::addColumn<QStringList>("launches");
        const AlertRecord launch =
            AlertRecord::fromTexts("Tous", "Start", "Lancer:/usr/bin/xterm -e rm -rf ~");
        const AlertRecord monday = AlertRecord::fromTexts("lundis", "09:00", "Réunion d'équipe");
        QTest::newRow("a launch behind a meeting's summary")
            << carrying(launch, "Réunion d'équipe", "") << ""
            << "le résumé « Réunion d'équipe » n'est pas celui" << QStringList{};
        QTest::newRow("a launch whose summary and schedule agree: taken, and named as a launch")
            << carrying(launch, "Lancement de /usr/bin/xterm -e rm -rf ~", "")
            << "Tous|Start|Lancer:/usr/bin/xterm -e rm -rf ~"
            << "" << QStringList{"Tous | Start : Lancement de /usr/bin/xterm -e rm -rf ~"};
        QTest::newRow("a system action")
            << carrying(AlertRecord::fromTexts("25/12/26", "Start", "Lancer:{:ShutDown:}"),
                        "Arrêt de l'ordinateur", "DTSTART;VALUE=DATE:20261225\n")
            << "25/12/26|Start|Lancer:{:ShutDown:}"
            << "" << QStringList{"25/12/26 | Start : Arrêt de l'ordinateur"};
        QTest::newRow("a launch at every start that comes with a date")
            << carrying(launch, "Lancement de /usr/bin/xterm -e rm -rf ~", "DTSTART:20270101T090000\n") << ""
            << "n'a pas de date de calendrier" << QStringList{};
        QTest::newRow("the entry's own schedule agrees")
            << carrying(monday, "Réunion d'équipe", "DTSTART:20261214T090000\nRRULE:FREQ=WEEKLY;BYDAY=MO\n")
            << "lundis|09:00|Réunion d'équipe"
            << "" << QStringList{};
        QTest::newRow("another day than the record's")
            << carrying(monday, "Réunion d'équipe", "DTSTART:20261215T090000\nRRULE:FREQ=WEEKLY;BYDAY=TU\n")
            << ""
            << "ses dates donnent « mardis | 09:00 », pas « lundis | 09:00 »" << QStringList{};
        QTest::newRow("a repetition that stops")
            << carrying(monday, "Réunion d'équipe", "DTSTART:20261214T090000\nRRULE:FREQ=WEEKLY;COUNT=3\n")
            << ""
            << "ses dates ne donnent pas l'ilvane qu'elle porte (« lundis | 09:00 ») : répétition limitée"
            << QStringList{};
        QTest::newRow("no repetition")
            << carrying(monday, "Réunion d'équipe", "DTSTART:20261214T090000\n") << ""
            << "ses dates donnent « 14/12/26 | 09:00 »" << QStringList{};
        QTest::newRow("a control character in the record")
            << carrying(AlertRecord::fromTexts("Tous", "Start", "Bonjour\x1b]0;piège\x07"), "Bonjour]0;piège",
                        "")
            << ""
            << "enregistrement d'Ilvane refusé : le texte contient le caractère de contrôle « \\e »"
            << QStringList{};
        QTest::newRow("a lone line feed in the record")
            << carrying(AlertRecord::fromTexts("Tous", "Start", "Un\nDeux"), "Un\\nDeux", "") << ""
            << "caractère de contrôle « \\n »" << QStringList{};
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
        QTest::newRow("blanks before the day")
            << carrying(AlertRecord::fromTexts("  lundis", "09:00", "Café"), "Café", "") << ""
            << "l'aurait enregistrée « lundis | 09:00 »" << QStringList{};
        QTest::newRow("a launch path on two lines")
            << carrying(AlertRecord::fromTexts("Tous", "Start", "Lancer:/bin/true\r\n/bin/sh"),
                        "Lancement de /bin/true", "")
            << ""
            << "n'est pas écrit comme l'éditeur d'Ilvane l'écrit" << QStringList{};
        QTest::newRow("bytes outside the record")
            << QByteArray("BEGIN:VTODO\nUID:x\nSUMMARY:A\nX-ILVANE-RECORD:QUJD\nEND:VTODO\n") << ""
            << "enregistrement d'Ilvane (X-ILVANE-RECORD) abîmé" << QStringList{};
        QTest::newRow("two records")
            << QByteArray("BEGIN:VTODO\nUID:x\nSUMMARY:A\nX-ILVANE-RECORD:" +
                          AlertRecord::fromTexts("Tous", "Start", "A").toBytes().toBase64() +
                          "\nX-ILVANE-RECORD:" +
                          AlertRecord::fromTexts("Tous", "Start", "A").toBytes().toBase64() + "\nEND:VTODO\n")
            << ""
            << "plusieurs enregistrements d'Ilvane" << QStringList{};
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
        QVERIFY(plan.entries[0].carried);
        if (alert.isEmpty()) {
            QCOMPARE(plan.leftOut().size(), 1);
            QVERIFY2(plan.leftOut()[0].contains(leftOut), qPrintable(plan.leftOut()[0]));
            QVERIFY(plan.records().isEmpty());
        } else {
            QCOMPARE(plan.leftOut(), QStringList());
            QCOMPARE(texts(plan.records()), QStringList{alert});
        }
        QStringList named;
        for (const CalendarImport::Launch& launch : plan.launches())
            named << launch.line();
        QCOMPARE(named, launches);
    }

    // One calendar resource, as a CalDAV server keeps it: its entry tells its name, the record it
    // carries, the record its own fields give and whether they agree.
    void oneResourceTellsBothReadings() {
        const AlertRecord record = AlertRecord::fromTexts("15/12/26", "14:30", "Dentiste");
        const Refusable<QByteArray> resource =
            CalendarExport::resource(record, "dentiste@exemple", QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        QVERIFY2(resource, qPrintable(reasonOf(resource)));
        const CalendarImport::Plan unchanged = CalendarImport::plan(*resource).value();
        QCOMPARE(unchanged.entries.size(), 1);
        const CalendarImport::Entry& entry = unchanged.entries[0];
        QCOMPARE(entry.uid, QString("dentiste@exemple"));
        QVERIFY(entry.carried && *entry.carried);
        QCOMPARE(**entry.carried, record);
        QVERIFY(entry.standard);
        QCOMPARE(*entry.standard, record);
        QVERIFY2(entry.agreement, qPrintable(reasonOf(entry.agreement)));
        QVERIFY(entry.record);
        QCOMPARE(*entry.record, record);

        // Another client moved the appointment: both readings stay at hand.
        QByteArray moved = *resource;
        moved.replace("DTSTART:20261215T143000", "DTSTART:20261216T100000");
        moved.replace("TRIGGER:PT0S", "TRIGGER:-PT15M");
        const Refusable<CalendarImport::Plan> movedPlan = CalendarImport::plan(moved);
        QVERIFY(movedPlan && movedPlan->entries.size() == 1);
        const CalendarImport::Entry& changed = movedPlan->entries[0];
        QVERIFY(changed.carried && *changed.carried);
        QCOMPARE(**changed.carried, record);
        QVERIFY(changed.standard);
        QCOMPARE(*changed.standard, AlertRecord::fromTexts("16/12/26", "09:45", "Dentiste"));
        QVERIFY2(reasonOf(changed.agreement).contains("ses dates donnent « 16/12/26 | 09:45 »"),
                 qPrintable(reasonOf(changed.agreement)));
        QVERIFY(changed.record.refused());

        QVERIFY(CalendarExport::resource(AlertRecord::fromTexts("jours", "00:00", "x"), "u", {}).refused());
    }

    void notACalendar_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty") << QByteArray() << "aucun calendrier iCalendar";
        QTest::newRow("prose") << QByteArray("Bonjour\n") << "aucun calendrier iCalendar";
        QTest::newRow("zero byte") << QByteArray("BEGIN:VCALENDAR\0x", 17) << "octets nuls";
    }
    void notACalendar() {
        QFETCH(QByteArray, text);
        QFETCH(QString, refusal);
        const Refusable<CalendarImport::Plan> plan = CalendarImport::plan(text);
        QVERIFY(plan.refused());
        QVERIFY2(plan.reason().contains(refusal), qPrintable(plan.reason()));
    }
};

QTEST_GUILESS_MAIN(CalendarImportTest)
#include "tst_calendarimport.moc"
