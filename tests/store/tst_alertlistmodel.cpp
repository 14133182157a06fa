/*
 * Tests AlertListModel, which holds its rows packed: every text must come back unchanged however
 * rows are set, added, inserted, reordered or replaced. The first data set covers empty, padded,
 * wide, zero-character, long and odd-length texts. A second set builds raw fixed-width records and
 * checks that appendAtStartup, which packs a row straight from a record's bytes, gives the same
 * row as AlertRow::atStartup on the decoded record. The last tests check that appendRows announces
 * one insertion per non-empty batch and leaves its batch as it was, and that
 * replaceRowsKeepingPlaces moves persistent indexes the same way whether it gets a list or
 * gathered Rows.
 */
#include "store/alertlistmodel.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

// The list keeps each row packed: every text must come back as it was given, whatever it holds.
class TestAlertListModel : public QObject {
    Q_OBJECT
private slots:
    void rowsComeBackAsGiven_data() {
        QTest::addColumn<AlertRow>("row");
        QTest::newRow("an alert") << AlertRow{"25/12/04", "08:30", "Noël"};
        QTest::newRow("empty texts") << AlertRow{"", "", ""};
        QTest::newRow("blanks kept") << AlertRow{"jours    ", "Start", "  deux  "};
        // Includes an emoji, which takes two UTF-16 units, and characters well beyond one byte.
        QTest::newRow("beyond one byte") << AlertRow{"lundis", "12:00", "Réunion 🙂 à 12 € — 中文"};
        QTest::newRow("line breaks and zero characters")
            << AlertRow{QString(3, QChar(0)), "07:00", QStringLiteral("a\r\nb\n") + QChar(0) + "c"};
        QTest::newRow("a long message") << AlertRow{"jours", "09:00", QString(5000, QLatin1Char('x'))};
        // Fields need not keep any length relation to one another.
        QTest::newRow("a date longer than a time") << AlertRow{"vendredis et plus", "1", "m"};
    }

    void rowsComeBackAsGiven() {
        QFETCH(AlertRow, row);
        const AlertRow other{"jours", "07:00", "Autre"};
        AlertListModel model;
        // The same row goes in through setRows, appendRow and insertAlertRow at place 0, giving
        // row, other, row, row.
        model.setRows({other, row});
        model.appendRow(row);
        model.insertAlertRow(0, row);
        QCOMPARE(model.rows(), (QList<AlertRow>{row, other, row, row}));
        QCOMPARE(model.row(0), row);
        // Row 2 came from appendRow; each field is read back by its column.
        QCOMPARE(model.data(model.index(2, AlertListModel::DateColumn), Qt::DisplayRole).toString(),
                 row.date);
        QCOMPARE(model.data(model.index(2, AlertListModel::TimeColumn), Qt::DisplayRole).toString(),
                 row.time);
        QCOMPARE(model.data(model.index(2, AlertListModel::MessageColumn), Qt::EditRole).toString(),
                 row.message);
        // {1, 0, 2, 3} swaps the first two places, giving other, row, row, row.
        model.reorder({1, 0, 2, 3});
        QCOMPARE(model.rows(), (QList<AlertRow>{other, row, row, row}));
        AlertListModel::Rows gathered;
        gathered.append(row);
        gathered.append(other);
        // Rows gathered with append and moved in replace the whole list.
        model.setRows(std::move(gathered));
        QCOMPARE(model.rows(), (QList<AlertRow>{row, other}));
    }

    // The start-up packs each row straight from its record's bytes: the row must be the one its record's
    // texts give, whatever bytes the file holds.
    void aStartupRowIsTheRowOfItsRecord_data() {
        // Each row gives the raw bytes of one field; they are padded or cut to the field widths
        // below.
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("an alert") << QByteArray("25/12/04") << QByteArray("08:30")
                                  << QByteArray("No\xEBl \xE0 8 h");
        QTest::newRow("blanks at both ends")
            << QByteArray(" Tous") << QByteArray("Start") << QByteArray("   Bonjour  \r\n  ");
        QTest::newRow("blanks within kept") << QByteArray("a        b") << QByteArray("0 : 0")
                                            << QByteArray("        un        deux       trois   \t");
        QTest::newRow("all blanks") << QByteArray() << QByteArray("     ") << QByteArray();
        QTest::newRow("the euro and the unassigned bytes")
            << QByteArray("\x80\x81\x8D") << QByteArray("\x9F\xA0") << QByteArray("\x80 \x85 \x99 \x9D \xFF");
        // Zero bytes in every field, including a time split by one and a message of three bytes
        // followed by 297 zeros.
        QTest::newRow("zero bytes") << QByteArray(4, '\0')
                                    << QByteArray("07\0"
                                                  "00")
                                    << QByteArray("a\0b", 3) + QByteArray(297, '\0');
        // A message of 300 bytes, none of them blanks.
        QTest::newRow("a full message")
            << QByteArray("jours") << QByteArray("09:00") << QByteArray(300, '\xE9');
    }

    void aStartupRowIsTheRowOfItsRecord() {
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, time);
        QFETCH(QByteArray, message);
        // Each field filled with blanks to its width, as the file holds it.
        QByteArray record = date.leftJustified(AlertRecord::DateWidth, ' ', true) +
                            time.leftJustified(AlertRecord::TimeWidth, ' ', true) +
                            message.leftJustified(AlertRecord::MessageWidth, ' ', true);
        // leftJustified with truncation cuts a longer field and pads a shorter one, so this checks
        // that the three widths add up to the record size.
        QCOMPARE(record.size(), AlertRecord::Size);
        AlertListModel::Rows rows;
        // appendAtStartup is given only the start of the record's bytes, while the expected row is
        // decoded from the same bytes by AlertRecord::fromBytes.
        rows.appendAtStartup(record.constData());
        AlertListModel model;
        model.appendRows(rows);
        QCOMPARE(model.rows(), QList<AlertRow>{AlertRow::atStartup(
                                   AlertRecord::fromBytes(record.constData(), record.size()))});
    }

    // Rows appended at once come after the rows there, in their order, announced as one insertion.
    void rowsAreAppendedAtOnce() {
        const AlertRow a{"jours", "07:00", "A"}, b{"jours", "08:00", "B"}, c{"lundis", "09:00", "C"};
        AlertListModel model;
        QSignalSpy inserted(&model, &AlertListModel::rowsInserted);
        AlertListModel::Rows first, second, none;
        first.append(a);
        second.append(b);
        second.append(c);
        model.appendRows(first);
        model.appendRows(second);
        // An empty batch announces nothing, which is why only two insertions are counted.
        model.appendRows(none);
        QCOMPARE(model.rows(), (QList<AlertRow>{a, b, c}));
        QCOMPARE(inserted.size(), 2);
        // rowsInserted carries parent, first and last: the second batch went into places 1 to 2.
        QCOMPARE(inserted.at(1).at(1).toInt(), 1);
        QCOMPARE(inserted.at(1).at(2).toInt(), 2);
        // The batch given stays as it was.
        AlertListModel other;
        // The batch already appended to the first model still holds b and c.
        other.appendRows(second);
        QCOMPARE(other.rows(), (QList<AlertRow>{b, c}));
    }

    // Rows gathered one by one replace the list as a list of rows does: each kept place follows its alert.
    void gatheredRowsKeepPlacesAsAListDoes() {
        const AlertRow a{"jours", "07:00", "A"}, b{"jours", "08:00", "B"}, c{"lundis", "09:00", "C"};
        // The same check runs once with a plain list and once with Rows gathered one by one.
        for (const bool gatheredOneByOne : {false, true}) {
            AlertListModel model;
            model.setRows({a, b, b, c});
            const QPersistentModelIndex secondB(model.index(2, 0));
            const QPersistentModelIndex onlyA(model.index(0, 0));
            // Duplicates are matched in order: the b at old place 2 follows the second b of the
            // new list to place 3, and a moves from place 0 to place 2.
            const QList<AlertRow> fresh{c, b, a, b};
            if (gatheredOneByOne) {
                AlertListModel::Rows rows;
                for (const AlertRow& row : fresh)
                    rows.append(row);
                model.replaceRowsKeepingPlaces(std::move(rows));
            } else {
                model.replaceRowsKeepingPlaces(fresh);
            }
            QCOMPARE(model.rows(), fresh);
            QCOMPARE(secondB.row(), 3);
            QCOMPARE(onlyA.row(), 2);
        }
    }
};

QTEST_GUILESS_MAIN(TestAlertListModel)
#include "tst_alertlistmodel.moc"
