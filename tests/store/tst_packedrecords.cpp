/*
 * Checks that PackedRecords, which keeps appended AlertRecord-sized byte blocks and hands them
 * back by index, returns each block unchanged whatever its tail of blanks, line break or zero
 * bytes. It also checks that holds() matches only identical bytes and that truncating a copy
 * leaves the original intact.
 */
#include "store/packedrecords.h"

#include <QTest>

#include <algorithm>
#include <cstring>

namespace {

// Starts from a block filled with the fill byte and copies the text over its start, cut to
// AlertRecord::Size; "jours" with fill '\0' gives five letters, then zero bytes.
PackedRecords::Bytes bytesOf(const QByteArray& text, char fill = ' ') {
    PackedRecords::Bytes bytes;
    bytes.fill(fill);
    std::memcpy(bytes.data(), text.constData(), size_t(std::min<qsizetype>(text.size(), AlertRecord::Size)));
    return bytes;
}

// Takes all AlertRecord::Size bytes, zero bytes included, since the length is given rather than
// found by a terminator.
QByteArray textOf(const PackedRecords::Bytes& bytes) {
    return QByteArray(bytes.data(), AlertRecord::Size);
}

} // namespace

// Records kept without their trailing blanks must read back byte for byte, whatever they end with.
class TestPackedRecords : public QObject {
    Q_OBJECT
private slots:
    void recordsReadBackAsStored_data() {
        QTest::addColumn<QByteArray>("record");
        const QByteArray message = QByteArray("jours    08:30Café au lait");
        QTest::newRow("an alert") << textOf(bytesOf(message));
        QTest::newRow("all blanks") << textOf(bytesOf({}));
        QTest::newRow("a line break before the blanks") << textOf(bytesOf(message + "\r\n"));
        QTest::newRow("blanks between fields") << textOf(bytesOf("Tous     Start   Au démarrage  !"));
        QTest::newRow("beyond the end of a file") << textOf(bytesOf({}, '\0'));
        // Blanks followed by zero bytes, so the tail of blanks does not reach the block's end.
        QTest::newRow("cut inside its message") << textOf(bytesOf(message + "   ", '\0'));
        QTest::newRow("full to the last byte") << QByteArray(AlertRecord::Size, 'x');
        QTest::newRow("a blank leading zero bytes")
            << textOf(bytesOf(QByteArray("lundis   12:00") + QByteArray(5, ' '), '\0'));
    }

    void recordsReadBackAsStored() {
        QFETCH(QByteArray, record);
        // Between others that end differently, so that each one's end is its own.
        PackedRecords packed;
        // The neighbours end in blanks and in zero bytes, so a tail wrongly shared between records
        // would show in record 1 or in them.
        packed.append(bytesOf("jours    07:00Avant"));
        packed.append(bytesOf(record));
        packed.append(bytesOf({}, '\0'));
        QCOMPARE(packed.size(), 3);
        QCOMPARE(textOf(packed.bytes(1)), record);
        QVERIFY(packed.holds(1, bytesOf(record)));
        QCOMPARE(packed.record(1), AlertRecord::fromBytes(record.constData(), record.size()));
        QCOMPARE(textOf(packed.bytes(0)), textOf(bytesOf("jours    07:00Avant")));
        QCOMPARE(textOf(packed.bytes(2)), textOf(bytesOf({}, '\0')));
    }

    void holdsOnlyItsOwnBytes() {
        PackedRecords packed;
        packed.append(bytesOf("jours    08:30Café"));
        QVERIFY(packed.holds(0, bytesOf("jours    08:30Café")));
        // Near misses: one letter changed, one byte more, one byte fewer; "é" is two UTF-8 bytes
        // here.
        QVERIFY(!packed.holds(0, bytesOf("jours    08:30Cafe")));
        QVERIFY(!packed.holds(0, bytesOf("jours    08:30Café.")));
        QVERIFY(!packed.holds(0, bytesOf("jours    08:30Caf")));
        // A blank and a zero byte at the end differ.
        QVERIFY(!packed.holds(0, bytesOf("jours    08:30Café", '\0')));
    }

    void truncatingKeepsTheFirstRecords() {
        PackedRecords packed;
        for (const char* text : {"jours    07:00Un", "jours    08:00Deux", "jours    09:00Trois"})
            packed.append(bytesOf(text));
        PackedRecords copy = packed;
        // truncate(1) keeps only the first record, so the following append lands at index 1.
        copy.truncate(1);
        copy.append(bytesOf("lundis   10:00Quatre"));
        QCOMPARE(copy.size(), 2);
        QCOMPARE(textOf(copy.bytes(0)), textOf(bytesOf("jours    07:00Un")));
        QCOMPARE(textOf(copy.bytes(1)), textOf(bytesOf("lundis   10:00Quatre")));
        // The copy's changes leave the original alone.
        QCOMPARE(packed.size(), 3);
        QCOMPARE(textOf(packed.bytes(2)), textOf(bytesOf("jours    09:00Trois")));
        copy.truncate(0);
        QCOMPARE(copy.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPackedRecords)
#include "tst_packedrecords.moc"
