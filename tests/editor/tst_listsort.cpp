/*
 * Checks sorting the alert list by clicking its date and message titles. Dates are read as
 * day/month/year into year-month-day keys, and rows with no date borrow the key of the row above
 * them in the present order. Each title keeps its own direction, which flips on each click, and
 * the bold title marks the active sort. A fresh EditorFixture for each test supplies the window,
 * the list and the fake dialogs.
 */
#include "editorfixture.h"

#include "editor/listsortorder.h"
#include "editor/listtitlesorting.h"

#include <QSignalSpy>

// Sorting the alert list by its "Date" and "Message" titles.
class TestListSort : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;

    QLabel* dateTitle() { return f->control<QLabel>("lblTitreDate"); }
    QLabel* messageTitle() { return f->control<QLabel>("lblTitreMessage"); }

    // Any value other than 1 reads the message, so column(3) is the message column.
    QStringList column(int which) {
        QStringList texts;
        for (const AlertRow& row : f->rows())
            texts << (which == 1 ? row.date : row.message);
        return texts;
    }

private slots:
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup() { f.reset(); }

    void readingDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key"); // empty: not a date
        // The key reverses the fields into year, month, day: 15/03/03 gives 030315, so comparing
        // keys as text puts them in date order.
        QTest::newRow("a date") << "15/03/03"
                                << "030315";
        QTest::newRow("blanks around") << " 01/01/03   "
                                       << "030101";
        QTest::newRow("one-digit day and month") << "1/3/04"
                                                 << "040301";
        QTest::newRow("1999 keeps its two digits") << "31/12/99"
                                                   << "991231";
        // A day that does not exist, such as 31 February 2004, gives no key at all, as does a mask
        // still partly blank.
        QTest::newRow("an impossible date") << "31/02/04"
                                            << "";
        QTest::newRow("a leap day") << "29/02/04"
                                    << "040229";
        QTest::newRow("partly typed") << "1_/__/__"
                                      << "";
        QTest::newRow("every start") << "Tous     "
                                     << "";
        QTest::newRow("a weekday") << "lundis"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void readingDates() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        const auto date = ListSortOrder::readDate(text);
        QCOMPARE(date ? ListSortOrder::dateKey(*date) : QString(), key);
    }

    void rowsWithoutADateTakeTheKeyAbove() {
        const QList<AlertRow> rows{{"Tous", "Start", "a"},
                                   {"15/03/03", "Start", "b"},
                                   {"lundis", "00:00", "c"},
                                   {"01/01/03", "Start", "d"}};
        // Row c has no date and takes 030315 from b above it; row a, with nothing above, gets the
        // fixed key 991230.
        QCOMPARE(ListSortOrder::dateKeys(rows), (QStringList{"991230", "030315", "030315", "030101"}));
    }

    void theDateExampleBothWays() {
        f->start({{"Tous", "Start", "a"},
                  {"15/03/03", "Start", "b"},
                  {"lundis", "00:00", "c"},
                  {"01/01/03", "Start", "d"}});
        QSignalSpy layouts(&f->window->alertList(), &QAbstractItemModel::layoutChanged);

        // Ascending keys 030101, 030315, 030315, 991230 give d, b, c, a; b stays before c because
        // their keys are equal and the earlier order is kept.
        QTest::mouseClick(dateTitle(), Qt::LeftButton);
        QCOMPARE(column(1), (QStringList{"01/01/03", "15/03/03", "lundis", "Tous"}));
        QCOMPARE(layouts.size(), 1); // one change: the list is painted once
        QVERIFY(dateTitle()->font().bold());
        QVERIFY(!messageTitle()->font().bold());
        QVERIFY(!f->list().listView()->testAttribute(Qt::WA_SetCursor)); // the hourglass is gone

        // Every row keeps its texts.
        QCOMPARE(f->rows().at(2), (AlertRow{"lundis", "00:00", "c"}));

        // The second click, from the file's order again: descending.
        f->window->ReloadAlertList();
        // The date title keeps its ascending direction through the reload, so this click sorts
        // descending. The reloaded dates come padded with blanks to nine characters. Descending
        // keys 991230, 030315, 030315, 030101 give back the file's own order.
        QTest::mouseClick(dateTitle(), Qt::LeftButton);
        QCOMPARE(column(1), (QStringList{"Tous     ", "15/03/03 ", "lundis   ", "01/01/03 "}));

        QTest::mouseClick(dateTitle(), Qt::LeftButton);
        QCOMPARE(column(1), (QStringList{"01/01/03 ", "15/03/03 ", "lundis   ", "Tous     "}));

        // Rows without a date take their keys from the rows above them in the present order: sorted
        // descending from here, "Tous" follows "lundis" and 15/03/03.
        QTest::mouseClick(dateTitle(), Qt::LeftButton);
        // From d, b, c, a the keys become 030101, 030315, 030315, 030315, since c and a now sit
        // below b; descending gives b, c, a, then d.
        QCOMPARE(column(1), (QStringList{"15/03/03 ", "lundis   ", "Tous     ", "01/01/03 "}));
    }

    void eachTitleKeepsItsOwnDirection() {
        f->start({{"02/01/04", "Start", "beta"}, {"01/01/04", "Start", "alpha"}});
        ListTitleSorting* sorting = f->window->listSorting();
        QTest::mouseClick(dateTitle(), Qt::LeftButton);    // date: ascending
        QTest::mouseClick(dateTitle(), Qt::LeftButton);    // date: descending
        QTest::mouseClick(messageTitle(), Qt::LeftButton); // message: its first, ascending
        QCOMPARE(column(3), (QStringList{"alpha", "beta"}));
        QVERIFY(messageTitle()->font().bold());
        QVERIFY(!dateTitle()->font().bold());
        // The date title was left descending, so coming back to it flips it to ascending, even
        // after the message sort.
        QTest::mouseClick(dateTitle(), Qt::LeftButton); // date: ascending again
        QVERIFY(sorting->dateAscending());
        QCOMPARE(column(1), (QStringList{"01/01/04", "02/01/04"}));
        // The time title has no sort: clicking it leaves the order as it was.
        QTest::mouseClick(f->control<QLabel>("lblTitreHeure"), Qt::LeftButton); // no sort
        QCOMPARE(column(1), (QStringList{"01/01/04", "02/01/04"}));
    }

    // Letter case and accents count after the letters, as in a French dictionary.
    void messagesSortAsAFrenchReaderExpects() {
        f->start({{"Tous", "Start", "Zèbre"},
                  {"Tous", "Start", "étude"},
                  {"Tous", "Start", "abeille"},
                  {"Tous", "Start", "Écolier"},
                  {"Tous", "Start", "Bateau"}});
        QTest::mouseClick(messageTitle(), Qt::LeftButton);
        // Écolier comes before étude on c before t, although É and é differ in case.
        QCOMPARE(column(3), (QStringList{"abeille", "Bateau", "Écolier", "étude", "Zèbre"}));
        QTest::mouseClick(messageTitle(), Qt::LeftButton);
        QCOMPARE(column(3), (QStringList{"Zèbre", "étude", "Écolier", "Bateau", "abeille"}));
    }

    void theSelectionStaysOnItsRow() {
        f->start({{"Tous", "Start", "c"}, {"Tous", "Start", "a"}, {"Tous", "Start", "b"}});
        f->list().selectRow(0);
        QTest::mouseClick(messageTitle(), Qt::LeftButton);
        // Row 0 held c; sorted ascending it becomes the last of three rows, and the selection
        // moves with it.
        QCOMPARE(f->list().selectedRow(), 2);
    }

    void anEmptyListSortsQuietly() {
        f->start();
        // Clicking both titles on an empty list must neither fail nor show any message.
        QTest::mouseClick(dateTitle(), Qt::LeftButton);
        QTest::mouseClick(messageTitle(), Qt::LeftButton);
        QVERIFY(f->rows().isEmpty());
        QVERIFY(f->fake.dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(TestListSort)
#include "tst_listsort.moc"
