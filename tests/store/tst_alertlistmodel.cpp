#include "store/alertlistmodel.h"

#include <QPersistentModelIndex>
#include <QTest>

// The list keeps each row packed: every text must come back as it was given, whatever it holds.
class TestAlertListModel : public QObject {
    Q_OBJECT
private slots:
    void rowsComeBackAsGiven_data() {
        QTest::addColumn<AlertRow>("row");
        QTest::newRow("an alert") << AlertRow{"25/12/04", "08:30", "Noël"};
        QTest::newRow("empty texts") << AlertRow{"", "", ""};
        QTest::newRow("blanks kept") << AlertRow{"jours    ", "Start", "  deux  "};
        QTest::newRow("beyond one byte") << AlertRow{"lundis", "12:00", "Réunion 🙂 à 12 € — 中文"};
        QTest::newRow("line breaks and zero characters")
            << AlertRow{QString(3, QChar(0)), "07:00", QStringLiteral("a\r\nb\n") + QChar(0) + "c"};
        QTest::newRow("a long message") << AlertRow{"jours", "09:00", QString(5000, QLatin1Char('x'))};
        QTest::newRow("a date longer than a time") << AlertRow{"vendredis et plus", "1", "m"};
    }

    void rowsComeBackAsGiven() {
        QFETCH(AlertRow, row);
        const AlertRow other{"jours", "07:00", "Autre"};
        AlertListModel model;
        model.setRows({other, row});
        model.appendRow(row);
        model.insertAlertRow(0, row);
        QCOMPARE(model.rows(), (QList<AlertRow>{row, other, row, row}));
        QCOMPARE(model.row(0), row);
        QCOMPARE(model.data(model.index(2, AlertListModel::DateColumn), Qt::DisplayRole).toString(),
                 row.date);
        QCOMPARE(model.data(model.index(2, AlertListModel::TimeColumn), Qt::DisplayRole).toString(),
                 row.time);
        QCOMPARE(model.data(model.index(2, AlertListModel::MessageColumn), Qt::EditRole).toString(),
                 row.message);
        model.reorder({1, 0, 2, 3});
        QCOMPARE(model.rows(), (QList<AlertRow>{other, row, row, row}));
        AlertListModel::Rows gathered;
        gathered.append(row);
        gathered.append(other);
        model.setRows(std::move(gathered));
        QCOMPARE(model.rows(), (QList<AlertRow>{row, other}));
    }

    // Rows gathered one by one replace the list as a list of rows does: each kept place follows its alert.
    void gatheredRowsKeepPlacesAsAListDoes() {
        const AlertRow a{"jours", "07:00", "A"}, b{"jours", "08:00", "B"}, c{"lundis", "09:00", "C"};
        for (const bool gatheredOneByOne : {false, true}) {
            AlertListModel model;
            model.setRows({a, b, b, c});
            const QPersistentModelIndex secondB(model.index(2, 0));
            const QPersistentModelIndex onlyA(model.index(0, 0));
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
