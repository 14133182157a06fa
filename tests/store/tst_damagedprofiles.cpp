#include "mainwindow/frmprincipal.h"
#include "store/ilvanesettings.h"
#include "support/mainwindowtest.h"
#include "support/profilewrites.h"
#include "support/refusals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

// Profiles damaged or written by other programs: the program starts, lists what the file's reading rules
// give, says so when the file cannot be read at all, and never rewrites the file by itself.
class TestDamagedProfiles : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowTest> bed;

    QString profilePath() const { return bed->file(QStringLiteral("abime.dvk")); }

    std::unique_ptr<frmPrincipal> startWith(const QString& fixture) {
        if (!fixture.isEmpty())
            QFile::copy(QStringLiteral(ILVANE_TEST_DATA "/profiles/") + fixture, profilePath());
        bed->createWindow();
        bed->startUp();
        return std::move(bed->window);
    }

private slots:
    void init() {
        bed = std::make_unique<MainWindowTest>();
        bed->fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(10, 0)));
        bed->fake.settings.write(IlvaneSettings::ProfilPath, QStringLiteral("abime.dvk"));
    }

    void listsWhatTheReadingRulesGive_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstDate");
        QTest::addColumn<QString>("firstMessage");
        QTest::addColumn<int>("told"); // message boxes: at the start and at the refresh
        const QString none;
        QTest::newRow("zero header") << "zero-header.dvk" << 0 << none << none << 0;
        QTest::newRow("header with a carriage return")
            << "header-with-carriage-return.dvk" << 2 << QStringLiteral("Tous") << QStringLiteral("Bonjour")
            << 0;
        QTest::newRow("all-blank header") << "all-blank-header.dvk" << 0 << none << none << 0;
        QTest::newRow("count larger than the records")
            << "count-larger-than-records.dvk" << 5 << QStringLiteral("Tous") << QStringLiteral("Bonjour")
            << 0;
        QTest::newRow("huge count") << "huge-count.dvk" << 0 << none << none << 2;
        QTest::newRow("negative count") << "negative-count.dvk" << 0 << none << none << 0;
        QTest::newRow("length not a multiple of a record")
            << "length-not-a-multiple.dvk" << 2 << QStringLiteral("Tous") << QStringLiteral("Bonjour") << 0;
        QTest::newRow("bytes outside the letters")
            << "bytes-outside-letters.dvk" << 1 << QStringLiteral("\u0081\u008d\u0000\u0001x")
            << QStringLiteral("\u0000\u001b[31m\u20ac\u0178\u00a0 fin") << 0;
        QTest::newRow("binary junk") << "binary-junk.dvk" << 0 << none << none << 0;
        QTest::newRow("binary junk after a count")
            << "binary-junk-with-count.dvk" << 3 << QString() << QString() << 0;
    }
    void listsWhatTheReadingRulesGive() {
        QFETCH(QString, fixture);
        QFETCH(int, rows);
        QFETCH(QString, firstDate);
        QFETCH(QString, firstMessage);
        QFETCH(int, told);
        QFile original(QStringLiteral(ILVANE_TEST_DATA "/profiles/") + fixture);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();

        auto window = startWith(fixture);
        const QList<AlertRow> listed = window->alertList().rows();
        QCOMPARE(listed.size(), rows);
        if (!firstDate.isNull()) {
            QCOMPARE(listed[0].date, firstDate);
            QCOMPARE(listed[0].message, firstMessage);
        }
        window->ReloadAlertList();
        QCOMPARE(window->alertList().rows().size(), rows);

        // A readable file needs no word; one counting more alerts than the format holds is reported, since it
        // will not be modified.
        QCOMPARE(bed->fake.dialogs.messages.size(), told);
        for (const Dialogs::Message& message : bed->fake.dialogs.messages)
            QCOMPARE(message.text, ProfileFile::tooManyAlertsText(profilePath()));
        QCOMPARE(bed->fake.files.readAll(profilePath()).value(), bytes); // never rewritten by reading
    }

    void aFolderInPlaceOfTheProfileIsReported() {
        QDir().mkpath(profilePath());
        auto window = startWith(QString());
        QVERIFY(window->alertList().rows().isEmpty());
        QCOMPARE(bed->fake.dialogs.messages.size(), 1);
        QCOMPARE(bed->fake.dialogs.messages[0].icon, Dialogs::Icon::Critical);
        QVERIFY(bed->fake.dialogs.messages[0].text.contains(QStringLiteral("abime.dvk")));
        QVERIFY(QFileInfo(profilePath()).isDir());
    }

    // Files that no program writes as a profile, put there by mistake or on purpose: a pipe would block
    // the reading, a device would never end, a link to itself cannot be opened; none of them holds the
    // program up.
    void whatIsNoOrdinaryFileIsReported_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << QStringLiteral("pipe");
        QTest::newRow("endless device") << QStringLiteral("device");
        QTest::newRow("link to itself") << QStringLiteral("loop");
    }
    void whatIsNoOrdinaryFileIsReported() {
        QFETCH(QString, kind);
        const QByteArray path = QFile::encodeName(profilePath());
        if (kind == QStringLiteral("pipe"))
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        else if (kind == QStringLiteral("device"))
            QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
        else
            QCOMPARE(::symlink(path.constData(), path.constData()), 0);
        auto window = startWith(QString());
        QVERIFY(window->alertList().rows().isEmpty());
        QCOMPARE(bed->fake.dialogs.messages.size(), 1);
        QCOMPARE(bed->fake.dialogs.messages[0].icon, Dialogs::Icon::Critical);
        QVERIFY(bed->fake.dialogs.messages[0].text.contains(QStringLiteral("abime.dvk")));
        QVERIFY(!QFileInfo(profilePath()).isFile());
        ::unlink(path.constData());
    }

    // A sparse file of a terabyte whose first records are a profile: the alerts are read from its start;
    // a save, which would have to carry all the rest over, is refused and leaves it as it is.
    void aHugeProfileIsReadFromItsStartAndNotRewritten() {
        const QByteArray start =
            ProfileFile::headerRecord(1).toBytes() +
            AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Midi"))
                .toBytes();
        {
            QFile file(profilePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(start);
            if (!file.resize(qint64(1) << 40))
                QSKIP("this file system holds no file of a terabyte");
        }
        auto window = startWith(QString());
        QCOMPARE(window->alertList().rows().size(), 1);
        QCOMPARE(window->alertList().rows()[0].message, QStringLiteral("Midi"));
        QVERIFY(bed->fake.dialogs.messages.isEmpty());

        const Done rewritten = ProfileWrites::rows(
            bed->profile(QStringLiteral("abime.dvk")),
            {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Nouvelle")}});
        QCOMPARE(reasonOf(rewritten), QStringLiteral("File too large"));
        QCOMPARE(QFileInfo(profilePath()).size(), qint64(1) << 40);
        QCOMPARE(bed->fake.files.readStart(profilePath(), start.size()).value(), start);
    }

    void anUnreadableProfileIsReported() {
        if (::geteuid() == 0)
            QSKIP("the superuser reads every file");
        QFile::copy(QStringLiteral(ILVANE_TEST_DATA "/profiles/header-with-carriage-return.dvk"),
                    profilePath());
        QFile(profilePath()).setPermissions(QFileDevice::Permissions());
        auto window = startWith(QString());
        QVERIFY(window->alertList().rows().isEmpty());
        QCOMPARE(bed->fake.dialogs.messages.size(), 1);
        QVERIFY(bed->fake.dialogs.messages[0].text.contains(QStringLiteral("Permission denied")));
        QFile(profilePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QTEST_MAIN(TestDamagedProfiles)
#include "tst_damagedprofiles.moc"
