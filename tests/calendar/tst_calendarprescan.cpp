#include "calendar/calendarimport.h"
#include "calendar/calendarprescan.h"
#include "calendar/icalcomponentptr.h"
#include "support/refusals.h"

#include <QTest>

#include <utility>
#include <vector>

namespace {

// The deepest nesting of libical's tree, walked without recursion.
int treeDepth(icalcomponent* root) {
    int deepest = 0;
    std::vector<std::pair<icalcomponent*, int>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [component, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (icalcomponent* inner = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); inner;
             inner = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
            pending.push_back({inner, depth + 1});
    }
    return deepest;
}

// A calendar whose components nest `depth` deep in all, each BEGIN line written by `begin`, each line
// ended by `end`.
QByteArray nested(int depth, const QByteArray& begin = "BEGIN:X-NID", const QByteArray& end = "\r\n") {
    QByteArray text = "BEGIN:VCALENDAR" + end + "VERSION:2.0" + end;
    for (int i = 1; i < depth; ++i)
        text += begin + end;
    for (int i = 1; i < depth; ++i)
        text += "END:X-NID" + end;
    return text + "END:VCALENDAR" + end;
}

} // namespace

// The depth of a calendar's nesting is known before libical's parser builds a tree that would be freed,
// printed or walked by recursion: past a depth no real calendar reaches, the text is refused unread.
class CalendarPrescanTest : public QObject {
    Q_OBJECT

private slots:
    // The texts that read one way to a careless eye and another to the parser: the depth is the parser's.
    void depthAsTheParserCountsIt_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("depth");
        QTest::newRow("an event and its alarm")
            << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nBEGIN:VALARM\r\nEND:VALARM\r\nEND:"
                          "VEVENT\r\nEND:VCALENDAR\r\n")
            << 3;
        QTest::newRow("a BEGIN folded over two lines")
            << QByteArray("BEGIN:VCALENDAR\r\nBEG\r\n "
                          "IN:VEVENT\r\nBE\r\n\tGIN:VALARM\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
            << 3;
        QTest::newRow("names in any case, blanks before the colon, parameters")
            << QByteArray("begin:VCALENDAR\nBegin ;X=1:VEVENT\nBEGIN\t:VALARM\nend:VALARM\nEnD "
                          ":VEVENT\nEND:VCALENDAR\n")
            << 3;
        QTest::newRow("a continued empty line is no line")
            << QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\n\n "
                          "END:VEVENT\nBEGIN:VTODO\nEND:VTODO\nEND:VEVENT\nEND:VCALENDAR\n")
            << 3;
        QTest::newRow("a continued line that held only a carriage return")
            << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n\r\n "
                          "END:VEVENT\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
            << 2;
        QTest::newRow("carriage returns alone")
            << QByteArray(
                   "BEGIN:VCALENDAR\rBEGIN:VEVENT\rBEGIN:VALARM\rEND:VALARM\rEND:VEVENT\rEND:VCALENDAR\r")
            << 3;
        QTest::newRow("carriage returns alone after the last line feed")
            << QByteArray(
                   "BEGIN:VCALENDAR\nBEGIN:VEVENT\rBEGIN:VALARM\rEND:VALARM\rEND:VEVENT\rEND:VCALENDAR")
            << 3;
        QTest::newRow("carriage returns inside lines before a line feed")
            << QByteArray(
                   "BEGIN:VCALENDAR\nBEGIN:VEVENT\rBEGIN:VALARM\rEND:VALARM\nEND:VEVENT\nEND:VCALENDAR\n")
            << 2;
        QTest::newRow("a byte order mark")
            << QByteArray("\xEF\xBB\xBF"
                          "BEGIN:VCALENDAR\nBEGIN:VEVENT\nEND:VEVENT\nEND:VCALENDAR\n")
            << 2;
        QTest::newRow("more ENDs than BEGINs")
            << QByteArray("END:VEVENT\nEND:VEVENT\nBEGIN:VCALENDAR\nBEGIN:VEVENT\nBEGIN:VALARM\nEND:"
                          "VALARM\nEND:VEVENT\nEND:VCALENDAR\n")
            << 3;
        QTest::newRow("a quoted colon before the name's end")
            << QByteArray("BEGIN:VCALENDAR\nBEGIN;X=\"a:b\":VEVENT\nEND:VEVENT\nEND:VCALENDAR\n") << 2;
    }
    void depthAsTheParserCountsIt() {
        QFETCH(QByteArray, text);
        QFETCH(int, depth);
        IcalComponentPtr root(icalparser_parse_string(text.constData()));
        QVERIFY(root);
        QCOMPARE(treeDepth(root.get()), depth);
        QCOMPARE(CalendarPrescan::depth(text), depth);
    }

    // 60 000 nested components (1.7 MB) once brought the import down by overflowing its stack: they are
    // refused with a French reason, however their BEGIN lines are written, and nothing else is read.
    void aDeepCalendarIsRefusedUnread_data() {
        QTest::addColumn<QByteArray>("begin");
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("plain") << QByteArray("BEGIN:X-NID") << QByteArray("\r\n");
        QTest::newRow("folded") << QByteArray("BEG\r\n IN:X-NID") << QByteArray("\r\n");
        QTest::newRow("lower case, carriage returns alone") << QByteArray("begin:VEVENT") << QByteArray("\r");
    }
    void aDeepCalendarIsRefusedUnread() {
        QFETCH(QByteArray, begin);
        QFETCH(QByteArray, end);
        const QByteArray text = nested(60000, begin, end);
        QVERIFY(text.size() > 700000);
        const Refusable<CalendarImport::Plan> plan = CalendarImport::plan(text);
        QCOMPARE(
            reasonOf(plan),
            QString(
                "le fichier imbrique des éléments sur plus de 8 niveaux, ce qu'aucun calendrier ne fait"));
    }

    void theDeepestAcceptedNesting() {
        QCOMPARE(CalendarPrescan::depth(nested(CalendarPrescan::MaxDepth)), CalendarPrescan::MaxDepth);
        QVERIFY(CalendarImport::plan(nested(CalendarPrescan::MaxDepth)));
        QVERIFY(CalendarImport::plan(nested(CalendarPrescan::MaxDepth + 1)).refused());
    }
};

QTEST_GUILESS_MAIN(CalendarPrescanTest)
#include "tst_calendarprescan.moc"
