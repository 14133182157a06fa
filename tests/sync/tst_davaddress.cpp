#include "sync/davaddress.h"

#include <QTest>

class TestDavAddress : public QObject {
    Q_OBJECT
private slots:
    void plainHttpReachesOnlyThisComputer_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https anywhere") << "https://dav.example.org/cal/" << true;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:5232/" << true;
        QTest::newRow("http to 127.8.9.10") << "http://127.8.9.10/" << true;
        QTest::newRow("http to ::1") << "http://[::1]:8080/" << true;
        QTest::newRow("http to ::1 written whole") << "http://[0:0:0:0:0:0:0:1]/" << true;
        QTest::newRow("http to 127.1") << "http://127.1/" << true;
        QTest::newRow("http to 127 in hexadecimal") << "http://0x7f.1/" << true;
        QTest::newRow("http to 127 as one number") << "http://2130706433/" << true;
        QTest::newRow("http to a mapped 127") << "http://[::ffff:127.0.0.1]/" << true;
        QTest::newRow("http to localhost.") << "http://localhost./" << true;
        QTest::newRow("http to a mapped private address") << "http://[::ffff:192.168.1.2]/" << false;
        QTest::newRow("http to ::2") << "http://[::2]/" << false;
        QTest::newRow("http to 1270.0.0.1") << "http://1270.0.0.1/" << false;
        QTest::newRow("http to localhost") << "http://LocalHost/dav/" << true;
        QTest::newRow("http to a name") << "http://dav.example.org/" << false;
        QTest::newRow("http to localhost.example.org") << "http://localhost.example.org/" << false;
        QTest::newRow("http to a private address") << "http://192.168.1.2/" << false;
        QTest::newRow("http to 0.0.0.0") << "http://0.0.0.0/" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/" << false;
        QTest::newRow("file") << "file:///home/marie/cal" << false;
        QTest::newRow("credentials inside") << "https://marie:secret@dav.example.org/" << false;
        QTest::newRow("no host") << "https:///cal/" << false;
    }
    void plainHttpReachesOnlyThisComputer() {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        const QString refusal = DavAddress::refusalOf(QUrl(address));
        QCOMPARE(refusal.isEmpty(), allowed);
    }

    void serversEncodingAlikeGiveOneAddress_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // clang-format off
        QTest::newRow("accent encoded or not") << "http://h/cal/caf%C3%A9.ics" << "http://h/cal/café.ics";
        QTest::newRow("at sign") << "http://h/cal/a%40b.ics" << "http://h/cal/a@b.ics";
        QTest::newRow("plus") << "http://h/cal/a%2Bb.ics" << "http://h/cal/a+b.ics";
        QTest::newRow("lower-case escapes") << "http://h/cal/%c3%a9.ics" << "http://h/cal/%C3%A9.ics";
        QTest::newRow("upper-case host, default port") << "HTTPS://Dav.Example.org:443/x/" << "https://dav.example.org/x/";
        QTest::newRow("dot segments") << "http://h/a/./b/../c.ics" << "http://h/a/c.ics";
        // clang-format on
    }
    void serversEncodingAlikeGiveOneAddress() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QCOMPARE(DavAddress::canonical(QUrl(a)), DavAddress::canonical(QUrl(b)));
    }

    void anEncodedSlashStaysInsideItsSegment() {
        QVERIFY(DavAddress::canonical(QUrl("http://h/cal/a%2Fb.ics")) !=
                DavAddress::canonical(QUrl("http://h/cal/a/b.ics")));
        QVERIFY(DavAddress::isDirectMember(QUrl("http://h/cal/"), QUrl("http://h/cal/a%2Fb.ics")));
    }

    void directMembers_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("inside");
        QTest::newRow("a file") << "http://h/cal/x.ics" << true;
        QTest::newRow("a sub-collection") << "http://h/cal/sub/" << true;
        QTest::newRow("the collection") << "http://h/cal/" << false;
        QTest::newRow("deeper") << "http://h/cal/sub/x.ics" << false;
        QTest::newRow("beside") << "http://h/other/x.ics" << false;
        QTest::newRow("prefix of a name") << "http://h/calendar/x.ics" << false;
        QTest::newRow("climbing out") << "http://h/cal/../x.ics" << false;
        QTest::newRow("another host") << "http://evil/cal/x.ics" << false;
        QTest::newRow("another port") << "http://h:81/cal/x.ics" << false;
    }
    void directMembers() {
        QFETCH(QString, member);
        QFETCH(bool, inside);
        QCOMPARE(DavAddress::isDirectMember(QUrl("http://h/cal"), QUrl(member)), inside);
    }

    void aUidNeverLeavesTheCollection_data() {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("name"); // empty: made from a hash
        // clang-format off
        QTest::newRow("plain") << "abc-123_x.y~z" << "abc-123_x.y~z.ics";
        QTest::newRow("at and space") << "x y@host" << "x%20y@host.ics";
        QTest::newRow("query and fragment") << "a?b#c" << "a%3Fb%23c.ics";
        QTest::newRow("accent") << "café" << "caf%C3%A9.ics";
        QTest::newRow("kept as they are") << "rdv@ilvane+1" << "rdv@ilvane+1.ics";
        QTest::newRow("climbing") << "../../etc/passwd" << "";
        QTest::newRow("climbing, not first") << "a/../../b" << "";
        QTest::newRow("slash") << "a/b" << "";
        QTest::newRow("backslash") << "a\\b" << "";
        QTest::newRow("percent") << "100%" << "";
        QTest::newRow("control") << "a\nb" << "";
        QTest::newRow("dot dot") << ".." << "";
        QTest::newRow("hidden") << ".x" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("very long") << QString(300, QLatin1Char('u')) << "";
        // clang-format on
    }
    void aUidNeverLeavesTheCollection() {
        QFETCH(QString, uid);
        QFETCH(QString, name);
        const QUrl collection("https://dav.example.org/marie/alertes/");
        const QUrl member = DavAddress::memberFor(collection, uid);
        QVERIFY2(DavAddress::isDirectMember(collection, member), qPrintable(member.toString()));
        const QString file = member.path(QUrl::FullyEncoded).section(QLatin1Char('/'), -1);
        if (name.isEmpty())
            QVERIFY2(QRegularExpression("^ilvane-[0-9a-f]{40}\\.ics$").match(file).hasMatch(),
                     qPrintable(file));
        else
            QCOMPARE(file, name);
        QCOMPARE(DavAddress::memberFor(collection, uid), member); // the same UID, the same address
        QCOMPARE(DavAddress::canonical(member), member);
    }

    // The password goes only to the account's origin: what counts as the same one.
    void originsCompareSchemeHostAndPort_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // clang-format off
        QTest::newRow("default port written") << "https://Dav.Example.org/cal/" << "https://dav.example.org:443/other" << true;
        QTest::newRow("plain http's default") << "http://127.0.0.1/" << "http://127.0.0.1:80/x" << true;
        QTest::newRow("another scheme") << "https://dav.example.org/" << "http://dav.example.org/" << false;
        QTest::newRow("another port") << "https://dav.example.org/" << "https://dav.example.org:8443/" << false;
        QTest::newRow("another host") << "https://dav.example.org/" << "https://dav.example.org.evil.test/" << false;
        // clang-format on
    }
    void originsCompareSchemeHostAndPort() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(DavAddress::originOf(QUrl(a)) == DavAddress::originOf(QUrl(b)), same);
    }

    void anAddressWithoutHostHasNoOrigin() {
        QVERIFY(DavAddress::originOf(QUrl("file:///tmp/x")).isEmpty());
        QVERIFY(DavAddress::originOf(QUrl()).isEmpty());
    }

    void segmentsForNewCalendars_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("segment");
        // clang-format off
        QTest::newRow("plain") << "Marie" << "Marie";
        QTest::newRow("accents and blanks") << "Alertes de Hélène" << "Alertes-de-Helene";
        QTest::newRow("climbing") << "../x" << "x";
        QTest::newRow("nothing left") << "…" << "ilvane";
        QTest::newRow("too long") << QString(100, QLatin1Char('a')) << QString(60, QLatin1Char('a'));
        // clang-format on
    }
    void segmentsForNewCalendars() {
        QFETCH(QString, name);
        QFETCH(QString, segment);
        QCOMPARE(DavAddress::segmentFor(name), segment);
    }
};

QTEST_GUILESS_MAIN(TestDavAddress)
#include "tst_davaddress.moc"
