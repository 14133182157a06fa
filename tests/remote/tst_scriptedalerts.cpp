#include "remote/scriptedalerts.h"

#include "platform/fake/fakeplatform.h"
#include "platform/filesystem.h"
#include "store/blanks.h"
#include "store/profilefile.h"
#include "support/folderlockholder.h"
#include "support/profilewrites.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

AlertRow row(const QString& date, const QString& time, const QString& message) {
    return {date, time, message};
}

QList<AlertRecord> recordsOf(const QList<AlertRow>& rows) {
    QList<AlertRecord> records;
    for (const AlertRow& each : rows)
        records.append(each.toRecord());
    return records;
}

} // namespace

// What scripts do to a profile, on its file as it is on disk now, under the profile's lock: the editor's
// rows and refusals (whose table is AlertTexts'), the alerts it does not touch kept byte for byte.
class TestScriptedAlerts : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    mutable LinuxFileSystem files;
    FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};

    QString path() const { return dir.filePath(QStringLiteral("essai.dvk")); }
    ScriptedAlerts alerts() { return ScriptedAlerts(files, path(), clock); }
    QByteArray bytesOnDisk() const { return files.readAll(path()).value(); }
    void writeRows(const QList<AlertRow>& rows) {
        QVERIFY(ProfileWrites::rows(ProfileFile(files, path()), rows));
    }
    QList<AlertRecord> records() const { return ProfileFile(files, path()).read()->records; }

private slots:
    void init() {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        files.writerLockWaitMs = 5000;
    }

    void addAppendsTheEditorsRow() {
        writeRows({row("Tous", "Start", "Déjà là")});
        const Refusable<int> added =
            alerts().add(QStringLiteral("jours"), QStringLiteral("00:00"), QStringLiteral("un\ndeux"));
        QVERIFY2(added, qPrintable(added.refused() ? added.reason() : QString()));
        QCOMPARE(*added, 2);
        QCOMPARE(records().value(1), AlertRecord::fromTexts(QStringLiteral("Tous"), QStringLiteral("Start"),
                                                            QStringLiteral("un\r\ndeux")));
    }

    void aRefusalLeavesTheFileUntouched() {
        writeRows({row("Tous", "Start", "Déjà là")});
        const QByteArray before = bytesOnDisk();
        const Refusable<int> added = alerts().add(QStringLiteral("Tous"), QStringLiteral("Start"), QString());
        QVERIFY(added.refused());
        QCOMPARE(added.reason(), QStringLiteral("Veillez saisir votre message."));
        QCOMPARE(bytesOnDisk(), before);
    }

    // The alerts a script does not touch keep their bytes, blanks before a message included, and the
    // records left beyond the count stay.
    void otherAlertsKeepTheirBytes() {
        writeRows(
            {row("Tous", "Start", "un"), row("lundis", "09:00", "  deux"), row("jours", "10:00", "trois")});
        writeRows({row("Tous", "Start", "un"), row("lundis", "09:00", "  deux")});
        const QByteArray before = bytesOnDisk();
        QCOMPARE(before.size(), 4 * AlertRecord::Size);

        QVERIFY(alerts().add(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("x")));
        const QByteArray after = bytesOnDisk();
        QCOMPARE(after.size(), 4 * AlertRecord::Size);
        QCOMPARE(after.mid(AlertRecord::Size, 2 * AlertRecord::Size),
                 before.mid(AlertRecord::Size, 2 * AlertRecord::Size));
        QCOMPARE(records().last(), AlertRecord::fromTexts(QStringLiteral("Tous"), QStringLiteral("Start"),
                                                          QStringLiteral("x")));
    }

    void aMissingProfileIsCreatedByTheFirstAlert() {
        QCOMPARE(alerts().list()->size(), 0);
        QVERIFY(!QFile::exists(path()));
        const Refusable<int> added =
            alerts().add(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("x"));
        QCOMPARE(*added, 1);
        QCOMPARE(bytesOnDisk().size(), 2 * AlertRecord::Size);
    }

    void listGivesTheRowsTrimmedInFileOrder() {
        writeRows({row("lundis", "09:00", "  deux  "), row("25/12/26", "Start", "Noël")});
        const Refusable<QList<AlertCarrier::Listed>> listing = alerts().list();
        QVERIFY(listing);
        QCOMPARE(listing->size(), 2);
        QCOMPARE(listing->at(0).index, 1);
        QCOMPARE(listing->at(0).row, row("lundis", "09:00", "deux"));
        QCOMPARE(listing->at(1).index, 2);
        QCOMPARE(listing->at(1).row, row("25/12/26", "Start", "Noël"));
    }

    // Between the listing and the removal another program changed the file: the alert now at that place
    // is not the one the script meant, and stays.
    void removeRefusesAnAlertThatChanged() {
        writeRows({row("Tous", "Start", "un"), row("lundis", "09:00", "deux")});
        const AlertRow listed = alerts().list()->at(1).row;
        writeRows({row("Tous", "Start", "un"), row("mardis", "09:00", "autre")});
        const QByteArray before = bytesOnDisk();

        const Done removed = alerts().remove(2, listed);
        QVERIFY(removed.refused());
        QVERIFY2(
            removed.reason().startsWith(QStringLiteral("L'ilvane n° 2 n'est plus « lundis | 09:00 | deux »")),
            qPrintable(removed.reason()));
        QCOMPARE(bytesOnDisk(), before);
    }

    void removeTakesTheExpectedAlert() {
        writeRows(
            {row("Tous", "Start", "un"), row("lundis", "09:00", "deux"), row("jours", "10:00", "trois")});
        const AlertRow listed = alerts().list()->at(1).row;
        QVERIFY(alerts().remove(2, listed));
        const QList<AlertRecord> now = records();
        QCOMPARE(now.size(), 2);
        QCOMPARE(Blanks::trim(now[1].MessageField), QStringLiteral("trois"));
    }

    void removeRefusesAPlaceWithoutAlert_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("0") << 0;
        QTest::newRow("past the count") << 3;
    }
    void removeRefusesAPlaceWithoutAlert() {
        QFETCH(int, index);
        writeRows({row("Tous", "Start", "un"), row("lundis", "09:00", "deux")});
        const QByteArray before = bytesOnDisk();
        const Done removed = alerts().remove(index, {});
        QVERIFY(removed.refused());
        QCOMPARE(removed.reason(),
                 QStringLiteral("Il n'y a pas d'ilvane n° %1 dans le profil (il en compte 2).").arg(index));
        QCOMPARE(bytesOnDisk(), before);
    }

    // A header counting more alerts than the format holds: a rewrite would lose them, so nothing is written.
    void aProfileCountingTooManyIsLeftAlone() {
        QByteArray bytes = QByteArrayLiteral("40000");
        bytes.resize(AlertRecord::Size, ' ');
        QVERIFY(files.writeAtomically(path(), bytes));
        const Refusable<int> added =
            alerts().add(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("x"));
        QCOMPARE(added.reason(), ProfileFile::tooManyAlertsText(path()));
        QCOMPARE(bytesOnDisk(), bytes);
    }

    // Another program keeps the profile's folder: the change waits, then is refused as one to try again,
    // and the file stays as it was.
    void aProfileKeptByAnotherWriterIsLeftAlone() {
        writeRows({row("Tous", "Start", "un")});
        const QByteArray before = bytesOnDisk();
        files.writerLockWaitMs = 100;
        FolderLockHolder holder(dir.path());
        QVERIFY(holder.held());
        const Refusable<int> added =
            alerts().add(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("x"));
        QVERIFY(added.refused());
        QVERIFY(added.refusal().temporary());
        QVERIFY(alerts().remove(1, row("Tous", "Start", "un")).refusal().temporary());
        QVERIFY(alerts().addRecords(recordsOf({row("jours", "08:00", "y")})).refusal().temporary());
        QCOMPARE(bytesOnDisk(), before);
    }

    // A calendar's records are added exactly as given, after the profile's own alerts, in one change.
    void recordsAreAddedAfterTheProfilesOwn() {
        const QList<AlertRow> rows{{"lundis", "08:30", "Réunion"}};
        writeRows(rows);
        const QList<AlertRow> added{{"10/07/26", "08:30", "Train pour Lyon"},
                                    {"jours", "07:15", "Médicaments"}};
        const Refusable<int> first = alerts().addRecords(recordsOf(added));
        QCOMPARE(*first, 2);
        QCOMPARE(records(), recordsOf(rows + added));
    }

    // Records are checked again wherever they come from: one that the editor could not have written, and
    // nothing is added.
    void aRecordNoEditorWritesAddsNothing() {
        writeRows({row("Tous", "Start", "un")});
        const QByteArray before = bytesOnDisk();
        const Refusable<int> added = alerts().addRecords(
            recordsOf({row("jours", "07:15", "Médicaments"), row("31/02/26", "08:00", "Impossible")}));
        QVERIFY(added.refused());
        QCOMPARE(added.refusal().cause, Refusal::Cause::Refused);
        QVERIFY2(added.reason().contains(QStringLiteral("Rien n'a été ajouté")), qPrintable(added.reason()));
        QCOMPARE(bytesOnDisk(), before);
    }

    // A profile that cannot take them all is refused and left as it was.
    void aProfileTakesNoMoreThanItsLimit() {
        writeRows(QList<AlertRow>(ProfileFile::MaxAlerts - 1, AlertRow{"Tous", "Start", "Plein"}));
        const QByteArray before = bytesOnDisk();
        const Refusable<int> added =
            alerts().addRecords(recordsOf({row("jours", "07:15", "a"), row("jours", "07:16", "b")}));
        QVERIFY(added.refused());
        QCOMPARE(added.reason(),
                 QStringLiteral("Le profil compte 32766 ilvane(s) : il ne peut pas en recevoir 2 de "
                                "plus, au-delà des 32767 qu'il peut tenir. Rien n'a été ajouté."));
        QCOMPARE(bytesOnDisk(), before);
    }
};

QTEST_GUILESS_MAIN(TestScriptedAlerts)
#include "tst_scriptedalerts.moc"
