#include "editorfixture.h"
#include "support/folderlockholder.h"
#include "support/profilewrites.h"
#include "support/refusals.h"

#include "editor/frmkill.h"
#include "store/profilefollower.h"

#include <QItemSelectionModel>
#include <QProcess>

// The profile written by another program while Ilvane runs (a script, a synchronised folder, a text
// editor): the list follows it, and a save or a deletion never overwrites what the other program wrote.
class TestOutsideChanges : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;

    const QList<AlertRow> two{{"Tous", "Start", "un"}, {"25/12/04", "14:30", "deux"}};

    // What a script does: the record written after the last one, the header's count raised, in place.
    void appendAsAnotherProgram(const QString& date, const QString& time, const QString& message) {
        QFile file(f->profilePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray header = file.read(AlertRecord::Size);
        const int count = ProfileFile::ReadAlertCount(QString::fromLatin1(header.left(9))).count;
        QVERIFY(file.seek(0));
        file.write(headerBytes(count + 1));
        QVERIFY(file.seek(qint64(count + 1) * AlertRecord::Size));
        file.write(recordBytes(date, time, message));
    }
    // What a text editor does: the whole file written anew.
    void rewriteAsAnotherProgram(const QList<AlertRow>& rows) {
        QByteArray bytes = headerBytes(int(rows.size()));
        for (const AlertRow& row : rows)
            bytes += recordBytes(row.date, row.time, row.message);
        QFile file(f->profilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QList<QString> messages() {
        QList<QString> listed;
        for (const AlertRow& row : f->rows())
            listed.append(row.message);
        return listed;
    }
    int selectedRow() { return f->list().selectedRow(); }
    QPushButton* deleteButton() { return f->control<QPushButton>("cmdIlvaneKILL"); }
    void saveMessage(const QString& text) {
        f->option(1)->click();
        f->messageBox()->clear();
        f->typeMessage(text);
        f->saveButton()->click();
    }

private slots:
    void init() {
        f = std::make_unique<EditorFixture>();
        f->start(two);
    }
    void cleanup() { f.reset(); }

    void theListFollowsTheFileKeepingTheSelectionAndTheOpenedAlert() {
        f->list().selectRow(1);
        f->window->editorController()->openSelected();
        f->list().selectRow(0);
        // Another program puts a new alert first: the chosen alerts move down a row.
        rewriteAsAnotherProgram({{"lundis", "08:00", "zéro"}, two[0], two[1]});

        QTRY_COMPARE_WITH_TIMEOUT(f->rows().size(), 3, 1000);
        QCOMPARE(messages(), (QList<QString>{"zéro", "un", "deux"}));
        QCOMPARE(f->rows()[1].date, QStringLiteral("Tous     ")); // as "Actualiser" lists it
        QCOMPARE(selectedRow(), 1);
        QCOMPARE(f->window->editorController()->openedRow().row(), 2);
        QCOMPARE(f->saveButton()->text(), QStringLiteral("Modifier"));
        QVERIFY(f->fake.dialogs.messages.isEmpty());
    }

    void aChosenAlertThatWentAwayIsNoLongerChosen() {
        f->list().selectRow(1);
        f->window->editorController()->openSelected();
        rewriteAsAnotherProgram({two[0]});
        QTRY_COMPARE_WITH_TIMEOUT(f->rows().size(), 1, 1000);
        QCOMPARE(selectedRow(), -1);
        QVERIFY(!f->window->editorController()->openedRow().isValid());
    }

    // Among equal alerts, the chosen one is the n-th still.
    void theNthOfEqualAlertsStaysTheNth() {
        rewriteAsAnotherProgram({two[0], two[0], two[0]});
        f->window->profileFollower()->followNow();
        f->list().selectRow(1);
        rewriteAsAnotherProgram({two[1], two[0], two[0], two[0]});
        f->window->profileFollower()->followNow();
        QCOMPARE(selectedRow(), 2);
    }

    // The save comes before the list had time to follow: the file is read again first.
    void aSaveKeepsAnAlertAddedMeanwhile() {
        appendAsAnotherProgram("lundis", "08:00", "d'un script");
        saveMessage(QStringLiteral("trois"));

        QCOMPARE(messages(), (QList<QString>{"un", "deux", "d'un script", "trois"}));
        QCOMPARE(f->profileBytes(), headerBytes(4) + recordBytes("Tous", "Start", "un") +
                                        recordBytes("25/12/04", "14:30", "deux") +
                                        recordBytes("lundis", "08:00", "d'un script") +
                                        recordBytes("Tous", "Start", "trois"));
    }

    void aModificationReplacesTheOpenedAlertWhereItNowStands() {
        f->list().selectRow(0);
        f->window->editorController()->openSelected();
        rewriteAsAnotherProgram({{"lundis", "08:00", "zéro"}, two[1], two[0]});
        f->messageBox()->clear();
        f->typeMessage(QStringLiteral("un, changé"));
        f->saveButton()->click();
        QCOMPARE(messages(), (QList<QString>{"zéro", "deux", "un, changé"}));
        QCOMPARE(ProfileFile::decode(f->profileBytes()).header.count, 3);
    }

    void aModificationOfAnAlertRemovedMeanwhileOnlyAdds() {
        f->list().selectRow(0);
        f->window->editorController()->openSelected();
        rewriteAsAnotherProgram({two[1], {"lundis", "08:00", "autre"}});
        f->messageBox()->clear();
        f->typeMessage(QStringLiteral("un, changé"));
        f->saveButton()->click();
        QCOMPARE(messages(), (QList<QString>{"deux", "autre", "un, changé"}));
    }

    // Another program rewrites the file in place (truncated, then written again a moment later) while an
    // alert is open: the list loses it for that moment, and the save finds it in the file as it is then and
    // replaces it. Nothing is doubled.
    void aModificationSurvivesAMomentaryTruncation() {
        f->list().selectRow(1);
        f->window->editorController()->openSelected();
        f->messageBox()->clear();
        f->typeMessage(QStringLiteral("deux, changé"));
        const QString backup = f->profilePath() + QStringLiteral(".copie");
        QVERIFY(QFile::copy(f->profilePath(), backup));

        QProcess writer;
        writer.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral(": > \"$1\"; sleep 1.5; cat \"$2\" > \"$1\""),
                      QStringLiteral("sh"), f->profilePath(), backup});
        QTRY_COMPARE_WITH_TIMEOUT(f->rows().size(), 0, 1400);
        QVERIFY(!f->window->editorController()->openedRow().isValid());
        QVERIFY(writer.waitForFinished());
        QTRY_COMPARE_WITH_TIMEOUT(f->rows().size(), 2, 2000);
        QCOMPARE(f->saveButton()->text(), QStringLiteral("Modifier"));

        f->saveButton()->click();
        QCOMPARE(messages(), (QList<QString>{"un", "deux, changé"}));
        QCOMPARE(f->profileBytes(), headerBytes(2) + recordBytes("Tous", "Start", "un") +
                                        recordBytes("25/12/04", "14:30", "deux, changé"));
    }

    // Another program keeps the profile's lock longer than the save waits: the save says so and changes
    // nothing, neither the file nor the list, and the alert stays in the editor.
    void aSaveWaitsForAnotherWriterThenGivesUp() {
        f->fake.files.writerLockWaitMs = 200;
        const QByteArray before = f->profileBytes();
        FolderLockHolder holder(f->folder());
        QVERIFY(holder.held());
        saveMessage(QStringLiteral("trois"));
        holder.release();

        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        QVERIFY2(f->fake.dialogs.messages[0].text.startsWith(
                     QStringLiteral("Le profil « Marie.dvk » ne peut pas être modifié maintenant")),
                 qPrintable(f->fake.dialogs.messages[0].text));
        QCOMPARE(messages(), (QList<QString>{"un", "deux"}));
        QCOMPARE(f->profileBytes(), before);
        QCOMPARE(f->messageBox()->toPlainText(), QStringLiteral("trois"));
    }

    void aDeletionRemovesTheConfirmedAlertAndKeepsTheNewOne() {
        f->state.SkipDeleteConfirm = true;
        f->list().selectRow(0);
        appendAsAnotherProgram("lundis", "08:00", "d'un script");
        deleteButton()->click();

        QCOMPARE(messages(), (QList<QString>{"deux", "d'un script"}));
        const ProfileContents contents = ProfileFile::decode(f->profileBytes());
        QCOMPARE(contents.header.count, 2);
        QCOMPARE(contents.records[1].MessageField.trimmed(), QStringLiteral("d'un script"));
    }

    // The list changes while the confirmation is on screen: "Oui" deletes the alert it showed.
    void theConfirmationDeletesTheAlertItShowed() {
        f->list().selectRow(1);
        onNextModal<frmKill>([this](frmKill* window) {
            rewriteAsAnotherProgram({{"lundis", "08:00", "zéro"}, two[0], two[1]});
            f->window->profileFollower()->followNow();
            child<QPushButton>(window, "Command1")->click();
        });
        deleteButton()->click();
        QCOMPARE(messages(), (QList<QString>{"zéro", "un"}));
    }

    void aDeletionOfAnAlertThatHasGoneRemovesNothingAndSaysSo() {
        f->state.SkipDeleteConfirm = true;
        f->list().selectRow(1);
        rewriteAsAnotherProgram({two[0], {"lundis", "08:00", "autre"}});
        const QByteArray before = f->profileBytes();
        deleteButton()->click();

        QCOMPARE(f->profileBytes(), before);
        QCOMPARE(messages(), (QList<QString>{"un", "autre"}));
        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        QCOMPARE(f->fake.dialogs.messages[0].text, EditorController::DeletedAlertGone);
        QCOMPARE(f->fake.dialogs.messages[0].title, QStringLiteral("Ilvane"));
    }

    // The program's own writes are no outside change: the list is not filled again (a refill would list
    // the start alert's date with its blanks, as "Actualiser" does).
    void theProgramsOwnSaveIsNotFollowed() {
        saveMessage(QStringLiteral("trois"));
        QTest::qWait(ProfileFollower::PauseMs * 3);
        QCOMPARE(f->rows()[0].date, QStringLiteral("Tous"));
        QCOMPARE(f->rows()[2].date, QStringLiteral("Tous"));
    }

    // With the confirmation off, a second press must not take an alert the user never chose.
    void noRowIsSelectedAfterADeletionOrAModification_data() {
        QTest::addColumn<bool>("modification");
        QTest::newRow("deletion") << false;
        QTest::newRow("modification") << true;
    }
    void noRowIsSelectedAfterADeletionOrAModification() {
        QFETCH(bool, modification);
        f->state.SkipDeleteConfirm = true;
        f->list().selectRow(0);
        if (modification) {
            f->window->editorController()->openSelected();
            f->saveButton()->click();
        } else {
            deleteButton()->click();
        }
        QCOMPARE(selectedRow(), -1);
        QVERIFY(!f->list().listView()->selectionModel()->currentIndex().isValid());
        const QList<AlertRow> after = f->rows();
        deleteButton()->click();
        QCOMPARE(f->rows(), after);
    }
};

// A profile whose header counts more alerts than the format holds reads as empty; it must never be
// rewritten, or the alerts behind its header would be lost.
class TestTooManyAlerts : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;
    QByteArray original;

    QString expectedText() const { return ProfileFile::tooManyAlertsText(f->profilePath()); }
    void verifyRefusals(int expectedMessages) {
        QCOMPARE(f->fake.dialogs.messages.size(), expectedMessages);
        for (const Dialogs::Message& message : f->fake.dialogs.messages) {
            QCOMPARE(message.text, expectedText());
            QCOMPARE(message.title, QStringLiteral("Ilvane"));
        }
        QCOMPARE(f->profileBytes(), original);
    }

private slots:
    void init() {
        f = std::make_unique<EditorFixture>();
        original =
            headerBytes(40000) + recordBytes("Tous", "Start", "un") + recordBytes("lundis", "08:00", "deux");
        QFile file(f->profilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original);
        file.close();
        f->start();
    }
    void cleanup() { f.reset(); }

    void isReportedOnceWhenLoaded() {
        QVERIFY(f->rows().isEmpty());
        verifyRefusals(1);
        QVERIFY(expectedText().contains(f->profilePath()));
        // Following the file's later changes does not tell it again.
        f->window->profileFollower()->followNow();
        verifyRefusals(1);
    }

    void aSaveIsRefused() {
        f->option(1)->click();
        f->typeMessage(QStringLiteral("trois"));
        f->saveButton()->click();
        verifyRefusals(2);
        QVERIFY(f->rows().isEmpty());
        QCOMPARE(f->messageBox()->toPlainText(), QStringLiteral("trois")); // nothing of the input is lost
    }

    void aDeletionIsRefused() {
        f->state.SkipDeleteConfirm = true;
        f->control<QPushButton>("cmdIlvaneKILL")->click();
        verifyRefusals(2);
    }

    void theRewriteItselfRefusesTheFile() {
        const Done rewritten = ProfileWrites::rows(f->activeProfile(), {{"Tous", "Start", "trois"}});
        QCOMPARE(reasonOf(rewritten), expectedText());
        QCOMPARE(f->profileBytes(), original);
    }
};

// Characters that a profile, one byte a character, cannot hold.
class TestUnstorableCharacters : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;

private slots:
    void init() {
        f = std::make_unique<EditorFixture>();
        f->start();
        f->option(1)->click();
    }
    void cleanup() { f.reset(); }

    void theSaveAsksAndNoChangesNothing() {
        f->fake.dialogs.answers.push_back(Dialogs::Answer::No);
        const QByteArray before = f->profileBytes();
        f->messageBox()->setPlainText(QStringLiteral("Ő café ✓ 😀 ✓"));
        f->saveButton()->click();

        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        const Dialogs::Message& question = f->fake.dialogs.messages[0];
        QCOMPARE(question.buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(question.text, EditorController::unstorableQuestion({"Ő", "✓", "😀"}));
        QVERIFY(f->rows().isEmpty());
        QCOMPARE(f->profileBytes(), before);
        QCOMPARE(f->messageBox()->toPlainText(), QStringLiteral("Ő café ✓ 😀 ✓"));
    }

    void yesSavesWithQuestionMarks() {
        f->fake.dialogs.answers.push_back(Dialogs::Answer::Yes);
        f->chooseFile(QStringLiteral("/home/marie/musique/ő.mp3"), QStringLiteral("Music"));
        f->saveButton()->click();
        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        QVERIFY(f->fake.dialogs.messages[0].text.contains(QStringLiteral("ő")));
        QCOMPARE(ProfileFile::decode(f->profileBytes()).records.value(0).MessageField.trimmed(),
                 QStringLiteral("Jouer:/home/marie/musique/?.mp3"));
    }

    void storableTextsAreNotAskedAbout() {
        f->typeMessage(QStringLiteral("Œuvre à 5 € ?"));
        f->saveButton()->click();
        QVERIFY(f->fake.dialogs.messages.isEmpty());
        QCOMPARE(f->rows().size(), 1);
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int failures = 0;
    {
        TestOutsideChanges test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TestTooManyAlerts test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TestUnstorableCharacters test;
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}

#include "tst_outsidechanges.moc"
