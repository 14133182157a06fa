/*
 * Tests DueRules, which decides when an alert record is due: at program start (atStart) or at one
 * exact second (atSecond). Each data row builds an AlertRecord from its date, time and message
 * texts, asks DueRules, and renders the optional DueAlert with describe, so a whole result
 * compares against one expected string. Other tests check DueRules against itself: canBeDueAtStart
 * must cover whatever atStart finds, and dueMinute with dayMatches must predict atSecond. The last
 * tests cover the clock chime through clockDue, and the media command against CommandLine::split.
 */
#include "platform/commandline.h"
#include "scheduler/duerules.h"

#include <QTest>

namespace {

// 25 December 2004 is a Saturday.
const QDate Saturday(2004, 12, 25);
// The two days after Saturday, so that rows can move an alert's day off its own while keeping the
// time.
const QDate Sunday(2004, 12, 26);
const QDate Monday(2004, 12, 27);

// Used only by describe, which never calls it with None; None and any value outside the switch
// give an empty string.
QString choiceName(EditorChoice choice) {
    switch (choice) {
    case EditorChoice::Option1:
        return QStringLiteral("Option1");
    case EditorChoice::Option2:
        return QStringLiteral("Option2");
    case EditorChoice::optProg:
        return QStringLiteral("optProg");
    case EditorChoice::None:
        break;
    }
    return {};
}

// A due alert as a short text: "-" when not due, else "popup" and what prepares it.
QString describe(const std::optional<DueAlert>& alert) {
    // The parts always come in this order: launch, Annuler, noCommand2, before, after. Expected
    // strings must follow it, as in "popup launch=/usr/bin/jeu Annuler before=Option2".
    if (!alert)
        return QStringLiteral("-");
    QStringList parts{QStringLiteral("popup")};
    if (alert->pendingLaunch)
        parts << QStringLiteral("launch=") + *alert->pendingLaunch;
    if (alert->cancelCaption)
        parts << QStringLiteral("Annuler");
    if (alert->hideCommand2)
        parts << QStringLiteral("noCommand2");
    if (alert->selectBefore != EditorChoice::None)
        parts << QStringLiteral("before=") + choiceName(alert->selectBefore);
    if (alert->selectAfter != EditorChoice::None)
        parts << QStringLiteral("after=") + choiceName(alert->selectAfter);
    return parts.join(QLatin1Char(' '));
}

AlertRecord record(const QString& date, const QString& time, const QString& message) {
    return AlertRecord::fromTexts(date, time, message);
}

} // namespace

// Start rows and tick rows share the same five columns, so the one addRow helper fills both
// tables.
class TestDueRules : public QObject {
    Q_OBJECT

    void addRow(const char* name, const QString& date, const QString& time, const QString& message,
                const QDateTime& now, const QString& expected) {
        // The values go in the order the _data methods declare the columns: date, time, message,
        // now, expected.
        QTest::newRow(name) << date << time << message << now << expected;
    }

private slots:
    void startRules_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        // Most start rows run at 08:00 on Saturday 25/12/04, so "25/12/04" is today's date and
        // "samedis" is today's weekday.
        const QDateTime morning(Saturday, QTime(8, 0));
        // The launch that a Jouer: message is expected to get: xdg-open with the path in double
        // quotes, as mediaPlayerCommand builds it.
        const QString player = QStringLiteral("xdg-open \"/musique/réveil.mp3\"");

        // Messages: rules 1 to 3.
        addRow("every start", "Tous", "Start", "Bonne journée", morning, "popup after=Option1");
        // A start on today's date selects Option2 before the popup, while "Tous" at Start selects
        // Option1 after it.
        addRow("start on today's date", "25/12/04", "Start", "Noël", morning, "popup before=Option2");
        addRow("start on another date", "24/12/04", "Start", "Réveillon", morning, "-");
        addRow("weekday at 00:00", "samedis", "00:00", "Marché", morning, "popup");
        // A weekday alert at 00:00 is still due when the program starts at 23:00, so the start
        // rule does not compare the record's time with the time now.
        addRow("weekday at 00:00, starting late", "samedis", "00:00", "Marché",
               QDateTime(Saturday, QTime(23, 0)), "popup");
        addRow("another weekday at 00:00", "lundis", "00:00", "Réunion", morning, "-");
        addRow("weekday with a time", "samedis", "08:00", "Marché", morning, "-");
        // "jours" at 00:00 is not due at start, unlike a weekday at 00:00.
        addRow("every day is never at start", "jours", "00:00", "Déjeuner", morning, "-");
        addRow("every day with a time", "jours", "12:00", "Déjeuner", morning, "-");
        addRow("today at a time", "25/12/04", "08:00", "Rendez-vous", morning, "-");
        addRow("no day", "", "00:00", "Rien", morning, "-");
        addRow("no day at start", "", "Start", "Rien", morning, "-");
        // The prefix must match its case: "lancer:" in lower case leaves the alert a plain
        // message.
        addRow("prefix in lower case is a message", "Tous", "Start", "lancer:/usr/bin/jeu", morning,
               "popup after=Option1");
        // The {:ShutDown:} token counts only after the Lancer: prefix; after any other prefix it
        // stays message text.
        addRow("a token after another prefix is a message", "Tous", "Start", "Rappel:{:ShutDown:}", morning,
               "popup after=Option1");

        // Launches: rules 4 to 6, and a launch at start on a date.
        addRow("program at every start", "Tous", "Start", "Lancer:  /usr/bin/jeu  ", morning,
               "popup launch=/usr/bin/jeu Annuler");
        // The row above has its program path trimmed of blanks; a Jouer: path is wrapped into the
        // player command instead.
        addRow("media at every start", "Tous", "Start", "Jouer:/musique/réveil.mp3", morning,
               "popup launch=" + player + " Annuler");
        addRow("media on a weekday at 00:00", "samedis", "00:00", "Jouer:/musique/réveil.mp3", morning,
               "popup launch=" + player + " Annuler");
        // A system token is passed on as it stands in the launch.
        addRow("shut down at every start", "Tous", "Start", "Lancer:{:ShutDown:}", morning,
               "popup launch={:ShutDown:} Annuler");
        // Launch, Annuler and the Option2 selection of a dated start all combine.
        addRow("program at start on today's date", "25/12/04", "Start", "Lancer:/usr/bin/jeu", morning,
               "popup launch=/usr/bin/jeu Annuler before=Option2");
        // 26/12/04 is not today's date here, because morning is the 25th.
        addRow("program at start on another date", "26/12/04", "Start", "Lancer:/usr/bin/jeu", morning, "-");
        // Launches that have a clock time are never due at start, the same as messages with a
        // time.
        addRow("program every day", "jours", "08:00", "Lancer:/usr/bin/jeu", morning, "-");
        addRow("program on a date at a time", "25/12/04", "08:00", "Lancer:/usr/bin/jeu", morning, "-");
    }

    void startRules() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, message);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        const AlertRecord alert = record(date, time, message);
        const auto due = DueRules::atStart(alert, now);
        QCOMPARE(describe(due), expected);
        if (due) {
            // The DueAlert must carry a record equal to the one that was tested.
            QCOMPARE(due->record, alert); // the popup gets its own copy
            // hideCommand2 is never set at start; none of the start rows expects noCommand2.
            QVERIFY(!due->hideCommand2);
        }
    }

    // What the start-up passes over without reading the clock is never due at start, any day.
    void startRulesFindOnlyWhatCanBeDueAtStart() {
        // The loops try 7 dates by 7 times by 3 messages on 3 days, 441 cases at 00:00:30. Each
        // case atStart finds due must also pass canBeDueAtStart.
        int due = 0;
        for (const char* date : {"Tous", "jours", "samedis", "dimanches", "25/12/04", "", "tous"})
            for (const char* time : {"Start", "00:00", "08:00", "start", "", "0:00", "00:00:00"})
                for (const char* message : {"Rappel", "Lancer:/usr/bin/jeu", "Jouer:/musique/a.mp3"})
                    for (const QDate& day : {Saturday, Sunday, Monday}) {
                        const AlertRecord alert = record(date, time, message);
                        // Half a minute past midnight, so that a rule comparing the clock with
                        // 00:00:00 would not match.
                        if (!DueRules::atStart(alert, QDateTime(day, QTime(0, 0, 30))))
                            continue;
                        ++due;
                        const QString what = QStringList{date, time, message}.join(QLatin1Char('|'));
                        QVERIFY2(DueRules::canBeDueAtStart(alert), qPrintable(what));
                    }
        // More than 20 hits keep the check from passing on an empty set.
        QVERIFY(due > 20);
        // canBeDueAtStart must also say no, or a function that always answered yes would pass the
        // loop.
        QVERIFY(!DueRules::canBeDueAtStart(record("Tous", "08:00", "Rappel")));
    }

    void tickRules_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        // Tick rows run at 08:30:00 on Saturday 25/12/04 unless a row gives its own time.
        const QDateTime at0830(Saturday, QTime(8, 30));
        const QString player = QStringLiteral("xdg-open \"/musique/réveil.mp3\"");

        // Messages: rules 1 to 3, during exactly one second.
        addRow("date and time", "25/12/04", "08:30", "Rendez-vous", at0830, "popup noCommand2");
        addRow("date, one second later", "25/12/04", "08:30", "Rendez-vous", at0830.addSecs(1), "-");
        addRow("date, one second early", "25/12/04", "08:30", "Rendez-vous", at0830.addSecs(-1), "-");
        addRow("date, next day", "25/12/04", "08:30", "Rendez-vous", QDateTime(Sunday, QTime(8, 30)), "-");
        addRow("weekday", "samedis", "08:30", "Marché", at0830, "popup noCommand2");
        addRow("weekday, other day", "samedis", "08:30", "Marché", QDateTime(Sunday, QTime(8, 30)), "-");
        // Midnight is an ordinary tick time for a weekday alert.
        addRow("weekday at midnight", "lundis", "00:00", "Semaine", QDateTime(Monday, QTime(0, 0)),
               "popup noCommand2");
        addRow("every day", "jours", "12:00", "Déjeuner", QDateTime(Sunday, QTime(12, 0)),
               "popup noCommand2");
        // Start alerts never fire on a tick, whether their day is "Tous" or a date.
        addRow("start alert never on a tick", "Tous", "Start", "Bonne journée", at0830, "-");
        addRow("start on a date never on a tick", "25/12/04", "Start", "Noël", at0830, "-");
        // "Tous" belongs only with Start; with a clock time it is never due.
        addRow("Tous with a time", "Tous", "08:30", "Rendez-vous", at0830, "-");
        addRow("no day", "", "08:30", "Rien", at0830, "-");
        // 31/02/04 must not roll over to 2 March 2004, whatever the clock shows.
        addRow("impossible date", "31/02/04", "08:30", "Jamais", QDateTime(QDate(2004, 3, 2), QTime(8, 30)),
               "-");
        // An hour of 25 must not wrap to 01:00 the next day.
        addRow("impossible time", "25/12/04", "25:00", "Jamais", QDateTime(Sunday, QTime(1, 0)), "-");
        // The hour needs two digits: "8:30" never matches 08:30.
        addRow("time without its zero", "25/12/04", "8:30", "Jamais", at0830, "-");
        addRow("a token after another prefix is a message", "25/12/04", "08:30", "Rappel:{:Restart:}", at0830,
               "popup noCommand2");

        // Launches: rules 4 to 6, and a launch every day.
        addRow("program on a date", "25/12/04", "08:30", "Lancer:/usr/bin/jeu", at0830,
               "popup launch=/usr/bin/jeu Annuler noCommand2 after=optProg");
        // A media launch on a date gets neither noCommand2 nor the optProg selection that the
        // program row above gets.
        addRow("media on a date", "25/12/04", "08:30", "Jouer:/musique/réveil.mp3", at0830,
               "popup launch=" + player + " Annuler");
        // Launches on a weekday get no noCommand2, while "jours" launches and messages do.
        addRow("program on a weekday", "samedis", "08:30", "Lancer:/usr/bin/jeu", at0830,
               "popup launch=/usr/bin/jeu Annuler");
        addRow("media on a weekday", "samedis", "08:30", "Jouer:/musique/réveil.mp3", at0830,
               "popup launch=" + player + " Annuler");
        addRow("suspend on a weekday", "samedis", "08:30", "Lancer:{:Sleep:}", at0830,
               "popup launch={:Sleep:} Annuler");
        addRow("program every day", "jours", "08:30", "Lancer:/usr/bin/jeu", QDateTime(Sunday, QTime(8, 30)),
               "popup launch=/usr/bin/jeu Annuler noCommand2");
        addRow("media every day", "jours", "08:30", "Jouer:/musique/réveil.mp3", at0830,
               "popup launch=" + player + " Annuler noCommand2");
        addRow("program on a date, other day", "25/12/04", "08:30", "Lancer:/usr/bin/jeu",
               QDateTime(Sunday, QTime(8, 30)), "-");
    }

    void tickRules() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, message);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        // The record is built inline, so only the rendered result is compared.
        QCOMPARE(describe(DueRules::atSecond(record(date, time, message), now)), expected);
    }

    // The scheduler looks only at the minute and the day that these two give; they must agree with the
    // rules, or it would sleep through an alert.
    void minuteAndDayAgreeWithTheRules() {
        // 8 days by 6 times by 4 messages make 192 records. They include an impossible date, an
        // empty day, Start, 25:00 and 8:30, all of which atSecond rejects, so the prediction must
        // come out false for them too.
        const QStringList days{QStringLiteral("Tous"),
                               QStringLiteral("25/12/04"),
                               QStringLiteral("27/12/04"),
                               QStringLiteral("samedis"),
                               QStringLiteral("lundis"),
                               QStringLiteral("jours"),
                               QString(),
                               QStringLiteral("31/02/04")};
        const QStringList times{QStringLiteral("Start"), QStringLiteral("08:30"), QStringLiteral("00:00"),
                                QStringLiteral("23:59"), QStringLiteral("25:00"), QStringLiteral("8:30")};
        const QStringList messages{QStringLiteral("Bonjour"), QStringLiteral("Lancer:/usr/bin/jeu"),
                                   QStringLiteral("Jouer:/musique/a.mp3"),
                                   QStringLiteral("Lancer:{:Restart:}")};
        for (const QString& day : days)
            for (const QString& time : times)
                for (const QString& message : messages) {
                    const AlertRecord alert = record(day, time, message);
                    const int minute = DueRules::dueMinute(alert);
                    // Seven days from Saturday 25/12/04 through Friday 31/12/04 cover every
                    // weekday once and reach 27/12/04 at offset 2.
                    for (int offset = 0; offset < 7; ++offset) {
                        const QDate date = Saturday.addDays(offset);
                        // 08:30:01 checks that the prediction also asks for second zero.
                        for (const QTime at : {QTime(8, 30), QTime(0, 0), QTime(23, 59), QTime(8, 30, 1)}) {
                            const bool due = DueRules::atSecond(alert, QDateTime(date, at)).has_value();
                            // For example 08:30 gives 8 * 60 + 30 = 510, which must equal
                            // dueMinute on a day that dayMatches accepts.
                            const bool predicted = minute == at.hour() * 60 + at.minute() &&
                                                   at.second() == 0 && DueRules::dayMatches(alert, date);
                            QVERIFY2(due == predicted,
                                     qPrintable(day + QLatin1Char('|') + time + QLatin1Char('|') + message +
                                                QLatin1Char('|') + date.toString()));
                        }
                    }
                }
    }

    void clockTrigger_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("clockMinute");
        QTest::addColumn<bool>("due");
        // With clockMinute "00" the chime sounds on the full hour only; with "30" it sounds on
        // both the hour and the half hour.
        QTest::newRow("full hour, hourly") << QTime(10, 0) << QStringLiteral("00") << true;
        QTest::newRow("half hour, hourly") << QTime(10, 30) << QStringLiteral("00") << false;
        QTest::newRow("full hour, half-hourly") << QTime(10, 0) << QStringLiteral("30") << true;
        QTest::newRow("half hour, half-hourly") << QTime(10, 30) << QStringLiteral("30") << true;
        // The chime is due only at second zero.
        QTest::newRow("second after the hour") << QTime(10, 0, 1) << QStringLiteral("00") << false;
        QTest::newRow("second after the half hour") << QTime(10, 30, 1) << QStringLiteral("30") << false;
        // Midnight counts as a full hour.
        QTest::newRow("midnight") << QTime(0, 0) << QStringLiteral("30") << true;
        QTest::newRow("another minute") << QTime(10, 15) << QStringLiteral("30") << false;
    }

    void clockTrigger() {
        QFETCH(QTime, time);
        QFETCH(QString, clockMinute);
        QFETCH(bool, due);
        // The date stays on Saturday; only the time and the clock setting vary.
        QCOMPARE(DueRules::clockDue(QDateTime(Saturday, time), clockMinute), due);
    }

    // The media file reaches the player as one argument, blanks and quotes included.
    void mediaPlayerCommandKeepsThePathWhole_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QStringLiteral("/musique/réveil.mp3");
        // Blanks inside the path would split it into several words if it were not quoted.
        QTest::newRow("blanks") << QStringLiteral("/home/marie/Ma musique/le réveil.mp3");
        // A double quote inside the path must survive the quotes that wrap it.
        QTest::newRow("double quote") << QStringLiteral("/musique/le \"best of\".mp3");
    }

    void mediaPlayerCommandKeepsThePathWhole() {
        QFETCH(QString, path);
        const QString command = DueRules::mediaPlayerCommand(path);
        // The program comes first, then a double quote opening the path.
        QVERIFY(command.startsWith(QStringLiteral("xdg-open \"")));
        // Splitting must give back exactly two words with the path unchanged, so whatever escaping
        // mediaPlayerCommand applies, CommandLine::split must undo.
        QCOMPARE(CommandLine::split(command), (QStringList{QStringLiteral("xdg-open"), path}));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDueRules)
#include "tst_duerules.moc"
