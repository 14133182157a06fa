#include "editor/alerteditor.h"
#include "mainwindow/frmprincipal.h"
#include "popup/alertpopuppresenter.h"
#include "popup/frmilvane.h"
#include "scheduler/scheduler.h"
#include "store/ilvanesettings.h"
#include "support/mainwindowtest.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What another program does to the profile file.
using Replace = std::function<void(const QString& path)>;
struct Replacement {
    Replace run;
};

const QDate Saturday(2004, 12, 25);

QByteArray record(const QString& date, const QString& time, const QString& message) {
    return AlertRecord::fromTexts(date, time, message).toBytes();
}

// A profile that fires "Avant" at 08:30 and "Après" at 08:31, every day.
QByteArray goodProfile() {
    return ProfileFile::headerRecord(2).toBytes() +
           record(QStringLiteral("jours"), QStringLiteral("08:30"), QStringLiteral("Avant")) +
           record(QStringLiteral("jours"), QStringLiteral("08:31"), QStringLiteral("Après"));
}

void removeAnyKind(const QString& path) {
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        ::unlink(QFile::encodeName(path).constData());
}

// Another program puts new bytes in place, as a whole (a new file renamed over the old one).
void putBytes(const QString& path, const QByteArray& bytes) {
    const QString temporary = path + QStringLiteral(".autre");
    QFile file(temporary);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    removeAnyKind(path);
    QVERIFY(QFile::rename(temporary, path));
}

// Why the file system or the user cannot make this case here; empty when they can.
QString whyNoTerabyte() {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("essai")));
    if (file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 40))
        return {};
    return QStringLiteral("this file system holds no file of a terabyte");
}
QString whyNoUnreadable() {
    return ::geteuid() == 0 ? QStringLiteral("the superuser reads every file") : QString();
}

Replace withFixture(const QString& name) {
    return [name](const QString& path) {
        QFile fixture(QStringLiteral(ILVANE_TEST_DATA "/profiles/") + name);
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        putBytes(path, fixture.readAll());
    };
}

} // namespace

Q_DECLARE_METATYPE(Replacement)

// The profile damaged, replaced or made unreadable by other programs while the program runs: the
// scheduler reads it again at every second it evaluates, neither crashes nor hangs, fires what can be
// read, says nothing, and never rewrites it; once the file is sound again, its alerts fire again.
class TestDamagedWhileRunning : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowTest> bed;
    QStringList fired;

    QString profilePath() const { return bed->file(QStringLiteral("abime.dvk")); }
    QByteArray onDisk() const { return bed->fake.files.readStart(profilePath(), 4096).value(); }

    void start() {
        putBytes(profilePath(), goodProfile());
        bed->createWindow();
        connect(&bed->window->alertPopups(), &AlertPopupPresenter::popupShown, this,
                [this](frmIlvane* popup) {
                    fired << popup->messageText().trimmed();
                    QTimer::singleShot(0, popup, &frmIlvane::clickClose);
                });
        bed->window->runStartup({bed->folder(), QStringLiteral("/usr/lib/ilvane"), QStringLiteral("5.2.1")});
        // The user's actions below go through the window's controls.
        bed->window->buildControls();
        bed->window->scheduler().wake();
    }

    // Lets the seconds from..to pass one by one, the file put in place anew before each of them.
    void secondsPass(QTime from, QTime to, const Replacement& replace) {
        for (QTime t = from; t <= to; t = t.addSecs(1)) {
            if (replace.run)
                replace.run(profilePath());
            bed->fake.clock.set(QDateTime(Saturday, t).addMSecs(2));
            bed->window->scheduler().wake();
            QCoreApplication::processEvents();
        }
    }

private slots:
    void init() {
        bed = std::make_unique<MainWindowTest>();
        bed->fake.clock.set(QDateTime(Saturday, QTime(8, 29, 50)));
        bed->fake.settings.write(IlvaneSettings::ProfilPath, QStringLiteral("abime.dvk"));
        fired.clear();
    }
    void cleanup() {
        bed->window.reset();
        removeAnyKind(profilePath());
    }

    void readAgainEverySecond_data() {
        QTest::addColumn<Replacement>("replace");
        QTest::addColumn<QStringList>("firedAtHalfPast"); // what the damaged file still fires at 08:30
        QTest::addColumn<QString>("skip");                // why the case cannot be made here

        const QStringList nothing;
        for (const QString& name : QDir(QStringLiteral(ILVANE_TEST_DATA "/profiles")).entryList(QDir::Files))
            QTest::newRow(qPrintable(name)) << Replacement{withFixture(name)} << nothing << QString();

        QTest::newRow("a count larger than the records, one of them due")
            << Replacement{[](const QString& path) {
                   putBytes(path, ProfileFile::headerRecord(9).toBytes() +
                                      record(QStringLiteral("jours"), QStringLiteral("08:30"),
                                             QStringLiteral("Encore lisible")) +
                                      QByteArray(100, '\xff'));
               }}
            << QStringList{QStringLiteral("Encore lisible")} << QString();
        QTest::newRow("emptied") << Replacement{[](const QString& path) {
            putBytes(path, {});
        }} << nothing << QString();
        QTest::newRow("removed") << Replacement{[](const QString& path) {
            removeAnyKind(path);
        }} << nothing << QString();
        QTest::newRow("a folder") << Replacement{[](const QString& path) {
            removeAnyKind(path);
            QDir().mkpath(path);
        }} << nothing << QString();
        QTest::newRow("a named pipe") << Replacement{[](const QString& path) {
            removeAnyKind(path);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }} << nothing << QString();
        QTest::newRow("an endless device") << Replacement{[](const QString& path) {
            removeAnyKind(path);
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        }} << nothing << QString();
        QTest::newRow("a link to itself") << Replacement{[](const QString& path) {
            removeAnyKind(path);
            QVERIFY(QFile::link(path, path));
        }} << nothing << QString();
        QTest::newRow("a terabyte, due alert first") << Replacement{[](const QString& path) {
            putBytes(path,
                     ProfileFile::headerRecord(1).toBytes() +
                         record(QStringLiteral("jours"), QStringLiteral("08:30"), QStringLiteral("Énorme")));
            QVERIFY(QFile(path).resize(qint64(1) << 40));
        }} << QStringList{QStringLiteral("Énorme")} << whyNoTerabyte();
    }
    void readAgainEverySecond() {
        QFETCH(Replacement, replace);
        QFETCH(QStringList, firedAtHalfPast);
        QFETCH(QString, skip);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        start();
        QVERIFY(bed->window->scheduler().isActive());
        QCOMPARE(bed->window->scheduler().alerts().size(), 2);

        secondsPass(QTime(8, 29, 58), QTime(8, 30, 3), replace);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(fired, firedAtHalfPast);
        QVERIFY(bed->fake.dialogs.messages.isEmpty()); // the scheduler tells nobody

        // Nothing of the program wrote to it: another wait finds it exactly as the other program left it.
        const QFileInfo left(profilePath());
        const QByteArray bytes = left.isFile() ? onDisk() : QByteArray();
        const QDateTime modified = left.lastModified();
        secondsPass(QTime(8, 30, 4), QTime(8, 30, 10), {});
        QCOMPARE(QFileInfo(profilePath()).lastModified(), modified);
        if (left.isFile())
            QCOMPARE(onDisk(), bytes);

        // Sound again: its next alert fires.
        fired.clear();
        putBytes(profilePath(), goodProfile());
        secondsPass(QTime(8, 30, 58), QTime(8, 31, 1), {});
        QCOMPARE(fired, QStringList{QStringLiteral("Après")});
    }

    // The user's own actions on a profile that turned into a folder or an unreadable file while the
    // program ran: the refresh and the save say so, quitting does not wait, the file stays as it is.
    void theUsersActionsReportWhatCannotBeRead_data() {
        QTest::addColumn<Replacement>("replace");
        QTest::addColumn<QString>("skip");
        QTest::newRow("a folder") << Replacement{[](const QString& path) {
            removeAnyKind(path);
            QDir().mkpath(path);
        }} << QString();
        QTest::newRow("a named pipe") << Replacement{[](const QString& path) {
            removeAnyKind(path);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }} << QString();
        QTest::newRow("a link to itself") << Replacement{[](const QString& path) {
            removeAnyKind(path);
            QVERIFY(QFile::link(path, path));
        }} << QString();
        QTest::newRow("no permission to read") << Replacement{[](const QString& path) {
            QFile(path).setPermissions(QFileDevice::WriteOwner);
        }} << whyNoUnreadable();
    }
    void theUsersActionsReportWhatCannotBeRead() {
        QFETCH(Replacement, replace);
        QFETCH(QString, skip);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        start();
        QCOMPARE(bed->window->alertList().rows().size(), 2);
        replace.run(profilePath());
        const QFileInfo before(profilePath());
        secondsPass(QTime(8, 29, 59), QTime(8, 30, 1), {});
        QVERIFY(fired.isEmpty());

        bed->window->findChild<QPushButton*>(QStringLiteral("CmdActualiser"))->click();
        QCOMPARE(bed->fake.dialogs.messages.size(), 1);
        QVERIFY(bed->fake.dialogs.messages[0].text.startsWith(QStringLiteral("Le profil « abime.dvk »")));
        QVERIFY(bed->window->alertList().rows().isEmpty());

        // The save keeps its row in the list, reports the failure, and leaves the file as it was.
        bed->window->alertEditor()->selectKind(ScheduleKind::AtEveryStart);
        auto* message = bed->window->findChild<QWidget*>(QStringLiteral("txtMessage"));
        message->setFocus();
        QTest::keyClicks(message, QStringLiteral("Nouvelle"));
        bed->window->findChild<QPushButton*>(QStringLiteral("cmdIlvaneSAVE"))->click();
        QCOMPARE(bed->fake.dialogs.messages.size(), 2);
        QVERIFY(
            bed->fake.dialogs.messages[1].text.startsWith(QStringLiteral("Une erreur est survenue :\r\n")));
        QCOMPARE(bed->window->alertList().rows().size(), 1);
        const QFileInfo after(profilePath());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.lastModified(), before.lastModified());

        // Quitting looks for today's alerts in the file: it cannot, and leaves all the same.
        QSignalSpy ended(bed->window.get(), &frmPrincipal::programEndRequested);
        bed->window->quitAskingFirst();
        QCOMPARE(ended.size(), 1);
        QFile(profilePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QTEST_MAIN(TestDamagedWhileRunning)
#include "tst_damagedwhilerunning.moc"
