/*
 * Checks the fixed 314-byte alert record: nine date bytes, five time bytes and 300 message bytes,
 * written in Windows-1252, padded with blanks and cut to width. The tests require
 * AlertRecord::fromTexts, toBytes, fromBytes and the direct bytesFromTexts to agree. They also pin
 * which characters Windows1252::unstorable reports, how AlertRow trims a record's fields at
 * startup and on reload, and how MessageContent::decode sorts a message field into a plain
 * message, a program or media launch, or a system action. Each data-driven slot pairs a _data
 * table of rows with one checking slot that reads them through QFETCH.
 */
#include "store/alertrecord.h"
#include "store/alertrow.h"
#include "store/messagecontent.h"
#include "store/windows1252.h"

#include <QTest>

using Kind = MessageContent::Kind;
using Action = MessageContent::SystemAction;
// Registering both enums lets them sit in QTest columns and be read back by QFETCH in
// messageDecoding.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Action)

class TestAlertRecord : public QObject {
    Q_OBJECT
private slots:
    // Traces one record to its bytes: the date "25/12/04" is padded to nine, the time fills its
    // five, and the eight message characters take bytes 14 to 21.
    void bytesOnDisk() {
        const AlertRecord record = AlertRecord::fromTexts(QStringLiteral("25/12/04"), QStringLiteral("14:30"),
                                                          QStringLiteral("Noël € œ"));
        const QByteArray bytes = record.toBytes();
        // 314 = 9 date bytes + 5 time bytes + 300 message bytes, whatever the texts' lengths.
        QCOMPARE(bytes.size(), 314);
        QCOMPARE(bytes.left(14), QByteArray("25/12/04 14:30"));
        // Each character takes one byte: ë, € and œ become their single Windows-1252 bytes.
        QCOMPARE(bytes.mid(14, 8), QByteArray("No\xEBl \x80 \x9C"));
        // The 292 bytes left of the message field, 300 minus 8, are blanks, not zero bytes.
        QCOMPARE(bytes.mid(22), QByteArray(292, ' '));
        QCOMPARE(AlertRecord::fromBytes(bytes.constData(), bytes.size()), record);
    }

    // A character outside Windows-1252 costs one byte whatever its UTF-16 length: the emoji, a
    // surrogate pair, gives one "?" just like the single-unit 漢.
    void charactersOutsideTheCharacterSetBecomeOneQuestionMark() {
        const AlertRecord record = AlertRecord::fromTexts(QStringLiteral("Tous"), QStringLiteral("Start"),
                                                          QStringLiteral("漢 \U0001F600!"));
        const QByteArray bytes = record.toBytes();
        QCOMPARE(bytes.size(), 314);
        // Five bytes: "?", blank, "?", "!" and the first blank of the padding.
        QCOMPARE(bytes.mid(14, 5), QByteArray("? ?! "));
    }

    void theCharactersThatCannotBeStoredAreNamedOnce() {
        QCOMPARE(Windows1252::unstorable(QStringLiteral("Noël à 5 € ? œ")), QStringList());
        // Each unstorable character is named once, in the order it first appears; the repeated ő
        // and emoji are dropped, and the emoji counts as one entry, not two halves.
        QCOMPARE(Windows1252::unstorable(QStringLiteral("ő✓ 😀 ő 😀 漢")), (QStringList{"ő", "✓", "😀", "漢"}));
        // A lone half of a pair is no character at all: it becomes "?" too.
        QCOMPARE(Windows1252::unstorable(QString(QChar(0xD800))).size(), 1);
    }

    // The rewrite's direct encoding gives the bytes of the record that the texts make.
    void bytesFromTextsAreTheRecordsBytes_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << "25/12/04"
                               << "14:30"
                               << "Rendez-vous";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("accents and euro") << "vendredis"
                                          << "08:05"
                                          << "Noël € œ Ÿ";
        // Each field overflows: the date is ten characters for nine bytes, the time eight for
        // five, the message 400 for 300.
        QTest::newRow("too long") << "mercredis!"
                                  << "08:30:00" << QString(400, QLatin1Char('x'));
        QTest::newRow("outside the set") << "Tous"
                                         << "Start" << QStringLiteral("漢 \U0001F600!");
        QTest::newRow("lone surrogates")
            << "jours"
            << "12:00" << QString(QChar(0xDC00)) + QChar(0xD800) + "a" + QChar(0xD800);
        QTest::newRow("C1 controls") << "jours"
                                     << "12:00" << QString(QChar(0x81)) + QChar(0x9D);
        // 310 one-byte letters: both paths must cut the message at the same 300th character.
        QTest::newRow("long accents at the cut") << "lundis"
                                                 << "09:00" << QString(310, QChar(0xE9));
    }
    void bytesFromTextsAreTheRecordsBytes() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, message);
        // The direct encoding and the record's own encoding must give the same 314 bytes for every
        // row above.
        QCOMPARE(AlertRecord::bytesFromTexts(date, time, message),
                 AlertRecord::fromTexts(date, time, message).toBytes());
    }

    void fieldsAreFilledOrCut() {
        const QString path = QStringLiteral("Lancer:/") + QString(400, QLatin1Char('a'));
        const AlertRecord record =
            AlertRecord::fromTexts(QStringLiteral("mercredis"), QStringLiteral("08:30:00"), path);
        QCOMPARE(record.DateField, QStringLiteral("mercredis"));
        // A time of "08:30:00" keeps only its first five characters.
        QCOMPARE(record.TimeField, QStringLiteral("08:30"));
        QCOMPARE(record.MessageField, path.left(300));
        // Four letters padded with five blanks fill the nine-character date; an empty time and
        // message are allowed.
        QCOMPARE(AlertRecord::fromTexts(QStringLiteral("Tous"), {}, {}).DateField,
                 QStringLiteral("Tous     "));
    }

    // Nine bytes cover only the date; the time and message are still built at full width from zero
    // bytes.
    void missingBytesReadAsZeroBytes() {
        const AlertRecord record = AlertRecord::fromBytes("lundis   ", 9);
        QCOMPARE(record.DateField, QStringLiteral("lundis   "));
        // Five NUL characters, not blanks: blank padding happens only when texts are written.
        QCOMPARE(record.TimeField, QString(5, QChar(0)));
        QCOMPARE(record.MessageField.size(), 300);
    }

    // Both row views drop the message's leading blanks. At startup the date loses its padding,
    // while on reload it keeps it.
    void rows() {
        const AlertRecord record = AlertRecord::fromTexts(QStringLiteral("Tous"), QStringLiteral("Start"),
                                                          QStringLiteral("  Bonne journée"));
        // At startup "Tous     " becomes "Tous".
        QCOMPARE(AlertRow::atStartup(record), (AlertRow{QStringLiteral("Tous"), QStringLiteral("Start"),
                                                        QStringLiteral("Bonne journée")}));
        QCOMPARE(AlertRow::onReload(record), (AlertRow{QStringLiteral("Tous     "), QStringLiteral("Start"),
                                                       QStringLiteral("Bonne journée")}));
        // The tooltip trims each field and joins them with " | ", so the padded date shows as
        // "Tous".
        QCOMPARE(AlertRow::onReload(record).tooltip(), QStringLiteral("Tous | Start | Bonne journée"));
        // A row built directly, with a trailing blank on its date, shows the same trimming in its
        // tooltip.
        const AlertRow rdv{QStringLiteral("25/12/04 "), QStringLiteral("14:30"),
                           QStringLiteral("Rendez-vous")};
        QCOMPARE(rdv.tooltip(), QStringLiteral("25/12/04 | 14:30 | Rendez-vous"));
    }

    // The one classification of a message field: the scheduler, the popup and the editor all use it.
    void messageDecoding_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("unknownAction");
        auto row = [](const char* name, const QString& field, Kind kind, const QString& text, Action action,
                      bool unknownAction = false) {
            QTest::newRow(name) << field << kind << text << action << unknownAction;
        };
        // A field without a known prefix is a message whose text is trimmed at both ends.
        row("message", QStringLiteral("  Bonjour  "), Kind::Message, QStringLiteral("Bonjour"), Action::None);
        // "Lancer:" marks a program; the path after it loses its trailing blanks.
        row("program", QStringLiteral("Lancer:/usr/bin/jeu   "), Kind::ProgramLaunch,
            QStringLiteral("/usr/bin/jeu"), Action::None);
        row("program, blank after prefix", QStringLiteral("Lancer: /usr/bin/jeu"), Kind::ProgramLaunch,
            QStringLiteral("/usr/bin/jeu"), Action::None);
        row("media", QStringLiteral("Jouer:/home/m/réveil.mp3"), Kind::MediaLaunch,
            QStringLiteral("/home/m/réveil.mp3"), Action::None);
        // Each of the four known tokens after "Lancer:" sets its system action and also stays as
        // the text.
        row("shut down", QStringLiteral("Lancer:{:ShutDown:}"), Kind::ProgramLaunch,
            QStringLiteral("{:ShutDown:}"), Action::ShutDown);
        row("restart", QStringLiteral("Lancer:{:Restart:}"), Kind::ProgramLaunch,
            QStringLiteral("{:Restart:}"), Action::Restart);
        row("sleep", QStringLiteral("Lancer:{:Sleep:}"), Kind::ProgramLaunch, QStringLiteral("{:Sleep:}"),
            Action::Sleep);
        row("log off", QStringLiteral("Lancer:{:Disconnect:}"), Kind::ProgramLaunch,
            QStringLiteral("{:Disconnect:}"), Action::Disconnect);
        row("token after blanks", QStringLiteral("Lancer:  {:Sleep:}  "), Kind::ProgramLaunch,
            QStringLiteral("{:Sleep:}"), Action::Sleep);
        // An unknown token straight after the prefix gives no action and sets unknownAction.
        row("unknown token", QStringLiteral("Lancer:{:Dance:}"), Kind::ProgramLaunch,
            QStringLiteral("{:Dance:}"), Action::None, true);
        row("unknown token after a blank", QStringLiteral("Lancer: {:Dance:}"), Kind::ProgramLaunch,
            QStringLiteral("{:Dance:}"), Action::None);
        // Characters after the token stop it from being a token: no action, and unknownAction is
        // set.
        row("token in another word", QStringLiteral("Lancer:{:ShutDown:}x"), Kind::ProgramLaunch,
            QStringLiteral("{:ShutDown:}x"), Action::None, true);
        row("prefix in lower case", QStringLiteral("lancer:x"), Kind::Message, QStringLiteral("lancer:x"),
            Action::None);
        row("prefix alone", QStringLiteral("Jouer:"), Kind::MediaLaunch, QString(), Action::None);

        // A token acts only after "Lancer:": whatever else holds one is what it is.
        row("message of seven characters and a token", QStringLiteral("Rappel:{:ShutDown:}"), Kind::Message,
            QStringLiteral("Rappel:{:ShutDown:}"), Action::None);
        row("message holding a token further on", QStringLiteral("Pense au {:Restart:}"), Kind::Message,
            QStringLiteral("Pense au {:Restart:}"), Action::None);
        row("token alone", QStringLiteral("{:Disconnect:}"), Kind::Message, QStringLiteral("{:Disconnect:}"),
            Action::None);
        row("seven blanks and a token", QStringLiteral("       {:Sleep:}"), Kind::Message,
            QStringLiteral("{:Sleep:}"), Action::None);
        row("prefix in lower case and a token", QStringLiteral("lancer:{:ShutDown:}"), Kind::Message,
            QStringLiteral("lancer:{:ShutDown:}"), Action::None);
        // Like "Rappel:{:ShutDown:}" above, "Rappel:" has as many characters as "Lancer:" yet is
        // no prefix, so the prefix is matched by its letters and not by its length; an unknown
        // token in a plain message is not flagged.
        row("message with an unknown token", QStringLiteral("Rappel:{:Dance:}"), Kind::Message,
            QStringLiteral("Rappel:{:Dance:}"), Action::None);
        row("media whose path is a token", QStringLiteral("Jouer: {:Sleep:}"), Kind::MediaLaunch,
            QStringLiteral("{:Sleep:}"), Action::None);
    }
    void messageDecoding() {
        QFETCH(QString, field);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(Action, action);
        QFETCH(bool, unknownAction);
        const MessageContent content = MessageContent::decode(field);
        QCOMPARE(content.kind, kind);
        QCOMPARE(content.text, text);
        QCOMPARE(content.action, action);
        QCOMPARE(content.unknownAction, unknownAction);
    }

    // A refresh reads its rows straight from the bytes: they must be the rows of the decoded records.
    void rowsFromBytesAreRowsOfTheRecords_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Extends the given bytes to one full record, filling with blanks unless another byte is
        // given.
        const auto padded = [](QByteArray bytes, char fill = ' ') {
            bytes.resize(AlertRecord::Size, fill);
            return bytes;
        };
        QTest::newRow("an alert") << padded("jours    08:30Caf\xE9 au lait");
        QTest::newRow("blanks everywhere") << padded({});
        QTest::newRow("blanks around the message") << padded("25/12/04 Start   deux mots  \r\n  ");
        QTest::newRow("zero bytes after the message") << padded("lundis   12:00R\xE9union ", '\0');
        QTest::newRow("a zero byte inside the blanks") << padded(QByteArray("Tous     Start") + "  \0  x");
        QTest::newRow("bytes of 0x80 to 0x9F") << padded(QByteArray("\x80\x81/12/04 09:00\x9C\x9F"));
        // 14 bytes of date and time plus 300 of message already make a whole record, so no padding
        // is needed.
        QTest::newRow("a full message") << QByteArray("jours    07:00") + QByteArray(300, 'm');
        QTest::newRow("nothing but zero bytes") << QByteArray(AlertRecord::Size, '\0');
    }

    void rowsFromBytesAreRowsOfTheRecords() {
        QFETCH(QByteArray, bytes);
        // Each row must be exactly one record, since onReload is handed only a pointer.
        QCOMPARE(bytes.size(), AlertRecord::Size);
        const AlertRecord record = AlertRecord::fromBytes(bytes.constData(), bytes.size());
        QCOMPARE(AlertRow::onReload(bytes.constData()), AlertRow::onReload(record));
    }
};

QTEST_GUILESS_MAIN(TestAlertRecord)
#include "tst_alertrecord.moc"
