/*
 * Checks AlertTexts::savedRow, which turns a date, a time and a message given as texts into the
 * row the editor's save would store, or into a refusal with its reason. Accepted rows are compared
 * as records, so the same padding and cutting apply to both sides. Refusals are compared by the
 * start of their text and by their cause. The date is checked before the time, and the time before
 * the message. Every call gets the same fixed day in place of the clock.
 */
#include "store/alerttexts.h"

#include <QTest>

namespace {

// A fixed day handed to every savedRow call, so the outcomes do not follow the real date.
const QDate Today(2026, 12, 13);

// Builds a row from its date, time and message, in that order.
AlertRow row(const QString& date, const QString& time, const QString& message) {
    return {date, time, message};
}

} // namespace

// Lets AlertRow be a column type read by QFETCH.
Q_DECLARE_METATYPE(AlertRow)

// An alert given by its three texts, as scripts, the session bus and calendars give one: the row that the
// editor's save adds for them, or the editor's refusal. The one table of these rules: the command line and
// the session bus only show that they pass them on.
class TestAlertTexts : public QObject {
    Q_OBJECT

private slots:
    void savedRowIsWhatTheEditorStores_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<AlertRow>("stored"); // the record's three fields, trimmed

        QTest::newRow("date and time") << "25/12/26"
                                       << "08:30"
                                       << "Noël" << row("25/12/26", "08:30", "Noël");
        QTest::newRow("date at start") << "25/12/26"
                                       << "Start"
                                       << "Noël" << row("25/12/26", "Start", "Noël");
        QTest::newRow("every start") << "Tous"
                                     << "Start"
                                     << "Bonjour" << row("Tous", "Start", "Bonjour");
        QTest::newRow("every monday") << "lundis"
                                      << "09:00"
                                      << "Réunion" << row("lundis", "09:00", "Réunion");
        // A weekday at 00:00 is kept as given, unlike "jours" below.
        QTest::newRow("mondays at start") << "lundis"
                                          << "00:00"
                                          << "x" << row("lundis", "00:00", "x");
        // "jours" at 00:00 is turned into the every-start pair "Tous" and "Start".
        QTest::newRow("every day at 00:00 is every start") << "jours"
                                                           << "00:00"
                                                           << "x" << row("Tous", "Start", "x");
        QTest::newRow("every day") << "jours"
                                   << "12:00"
                                   << "Midi" << row("jours", "12:00", "Midi");
        // Nine letters, exactly the width of the date field.
        QTest::newRow("a filling word") << "dimanches"
                                        << "10:00"
                                        << "x" << row("dimanches", "10:00", "x");
        // Accepted because the year 28 is a leap year, while 29/02/27 is refused below.
        QTest::newRow("29 February of a leap year") << "29/02/28"
                                                    << "Start"
                                                    << "x" << row("29/02/28", "Start", "x");
        QTest::newRow("a launch") << "Tous"
                                  << "Start"
                                  << "Lancer:/usr/bin/xterm" << row("Tous", "Start", "Lancer:/usr/bin/xterm");
        QTest::newRow("a launch with no path, as the editor allows")
            << "Tous"
            << "Start"
            << "Jouer:" << row("Tous", "Start", "Jouer:");
        // A lone line feed becomes a carriage return and line feed, while an existing pair is not
        // doubled.
        QTest::newRow("line breaks become the editor's")
            << "Tous"
            << "Start"
            << "un\ndeux\r\ntrois" << row("Tous", "Start", "un\r\ndeux\r\ntrois");
        // A message of blanks only passes and is trimmed to an empty message, although an empty
        // message is refused.
        QTest::newRow("blanks only, as the editor allows") << "Tous"
                                                           << "Start"
                                                           << "   " << row("Tous", "Start", "");
    }
    // Only this slot passes the message through withEditorLineBreaks before savedRow, as the
    // editor does.
    void savedRowIsWhatTheEditorStores() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, message);
        QFETCH(AlertRow, stored);
        const Refusable<AlertRow> saved =
            AlertTexts::savedRow(date, time, AlertTexts::withEditorLineBreaks(message), Today);
        // On a refusal, the reason is printed with the failure.
        QVERIFY2(saved, qPrintable(saved.refused() ? saved.reason() : QString()));
        // Comparing records rather than rows applies the same padding and cutting to both sides.
        QCOMPARE(saved->toRecord(), AlertRecord::fromTexts(stored.date, stored.time, stored.message));
    }

    void savedRowRefusesAsTheEditorDoes_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refusal"); // the start of the refusal

        const QString noDate = QStringLiteral("Veillez saisir votre date.");
        const QString noTime = QStringLiteral("Veillez saisir votre heure.");
        const QString noMessage = QStringLiteral("Veillez saisir votre message.");
        QTest::newRow("no date") << ""
                                 << "08:00"
                                 << "x" << noDate;
        QTest::newRow("no date at start") << ""
                                          << "Start"
                                          << "x" << noDate;
        // With date and time both empty, only the date is named, since the date is checked first.
        QTest::newRow("no date nor time: the date first") << ""
                                                          << ""
                                                          << "x" << noDate;
        QTest::newRow("a date without time") << "25/12/26"
                                             << ""
                                             << "x" << noTime;
        QTest::newRow("a weekday without time") << "mardis"
                                                << ""
                                                << "x" << noTime;
        QTest::newRow("no message") << "Tous"
                                    << "Start"
                                    << "" << noMessage;
        QTest::newRow("no message after a date") << "25/12/26"
                                                 << "08:00"
                                                 << "" << noMessage;
        // Only "/" separates the parts of a date.
        QTest::newRow("a malformed date") << "25-12-26"
                                          << "08:00"
                                          << "x" << QStringLiteral("La date « 25-12-26 » n'est pas reconnue");
        // Years take two digits; a four-digit year is not recognised.
        QTest::newRow("a four-digit year")
            << "25/12/2026"
            << "08:00"
            << "x" << QStringLiteral("La date « 25/12/2026 » n'est pas reconnue");
        // Weekdays are recognised only in the plural.
        QTest::newRow("an unknown word") << "lundi"
                                         << "08:00"
                                         << "x" << QStringLiteral("La date « lundi » n'est pas reconnue");
        // A well-formed date that is not on the calendar gets its own wording, "n'existe pas",
        // rather than "n'est pas reconnue".
        QTest::newRow("a date that does not exist")
            << "31/02/26"
            << "08:00"
            << "x" << QStringLiteral("La date « 31/02/26 » n'existe pas.");
        QTest::newRow("29 February of another year")
            << "29/02/27"
            << "Start"
            << "x" << QStringLiteral("La date « 29/02/27 » n'existe pas.");
        // Hours run from 00 to 23.
        QTest::newRow("an hour past 23") << "25/12/26"
                                         << "25:00"
                                         << "x" << QStringLiteral("L'heure « 25:00 » n'est pas reconnue");
        // The hour needs both its digits.
        QTest::newRow("a time without its zero")
            << "lundis"
            << "8:00"
            << "x" << QStringLiteral("L'heure « 8:00 » n'est pas reconnue");
        // "Tous" goes only with "Start".
        QTest::newRow("every start at a time")
            << "Tous"
            << "08:00"
            << "x" << QStringLiteral("« Tous » est l'ilvane de chaque démarrage");
        // A weekday needs an hh:mm time, while a numeric date accepts "Start".
        QTest::newRow("a weekday at start") << "jeudis"
                                            << "Start"
                                            << "x" << QStringLiteral("« jeudis » veut une heure hh:mm");
        // 301 characters, one more than the 300 a message field holds.
        QTest::newRow("a message longer than the editor's box")
            << "Tous"
            << "Start" << QString(301, QLatin1Char('a'))
            << QStringLiteral("Le message ne peut pas dépasser 300 caractères.");
        // The refusal names the characters that the record's character set cannot hold.
        QTest::newRow("characters the profile cannot hold")
            << "Tous"
            << "Start" << QStringLiteral("Fête 🎉")
            << QStringLiteral("Le profil ne peut pas conserver ces caractères : 🎉");
    }
    void savedRowRefusesAsTheEditorDoes() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, message);
        QFETCH(QString, refusal);
        // The message goes in as given, without the editor's line breaks.
        const Refusable<AlertRow> saved = AlertTexts::savedRow(date, time, message, Today);
        QVERIFY(saved.refused());
        // Only the start of the reason is fixed, so more text may follow it.
        QVERIFY2(saved.reason().startsWith(refusal), qPrintable(saved.reason()));
        // Every refusal here has the Refused cause.
        QCOMPARE(saved.refusal().cause, Refusal::Cause::Refused);
    }

    // A text quoted in a refusal cannot hide or fake a line where the refusal is printed.
    void aQuotedTextShowsItsControlCharacters() {
        // A carriage return inside the date would move the cursor back when printed, letting
        // "Faux" overwrite the start of the line.
        const Refusable<AlertRow> saved = AlertTexts::savedRow(
            QStringLiteral("25/12/26\rFaux"), QStringLiteral("08:00"), QStringLiteral("x"), Today);
        QVERIFY(saved.refused());
        // The return must appear as the two characters backslash and r between the guillemets.
        QVERIFY2(saved.reason().contains(QStringLiteral("« 25/12/26\\rFaux »")), qPrintable(saved.reason()));
    }
};

QTEST_GUILESS_MAIN(TestAlertTexts)
#include "tst_alerttexts.moc"
