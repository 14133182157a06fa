/*
 * Drives the options window's Profils page through an OptionsFixture whose dialogs and files are
 * fakes, checking that "Exporter…" writes a profile's alerts to an iCalendar file and "Importer…"
 * adds a calendar's entries to a profile. Each test builds a fresh fixture, writes its profiles
 * through startOnProfilesPage, queues the file names and answers the fake dialogs will return,
 * clicks a button, then inspects what the fakes recorded: the file questions asked, the messages
 * shown and the bytes of the profile and calendar files. Everything must be queued before the
 * click; with no file name queued the dialog counts as cancelled, as
 * cancellingTheDialogDoesNothing shows.
 */
#include "optionsfixture.h"

#include "calendar/calendarimport.h"
#include "options/filelistbox.h"
#include "platform/dialogs.h"
#include "store/alertlistmodel.h"

#include <QApplication>
#include <QLayout>

namespace {

// One alert on a date and one on a weekday; the calendar format accepts both, so exporting
// Travail.dvk leaves nothing out and reads back as exactly these two records, in this order.
const QList<AlertRow> workAlerts = {
    {QStringLiteral("01/01/27"), QStringLiteral("10:00"), QStringLiteral("Réunion d'équipe")},
    {QStringLiteral("lundis"), QStringLiteral("09:15"), QStringLiteral("Rapport de la semaine")},
};

// Path of a calendar shipped with the tests, under the data folder given by the ILVANE_TEST_DATA
// macro; fixture("phone-export.ics") gives that folder followed by "/calendar/phone-export.ics".
QString fixture(const QString& name) {
    return QStringLiteral(ILVANE_TEST_DATA "/calendar/") + name;
}

} // namespace

// The Profils page's "Importer…" and "Exporter…": a profile's alerts to a calendar file and back, the
// files chosen in the file dialog.
class ProfileCalendarsTest : public QObject {
    Q_OBJECT

    static void startOnProfilesPage(OptionsFixture& f) {
        // Marie.dvk, with its single alert, is the profile in use after start, so the alert list
        // begins with one row; tests that make no selection import into it.
        f.writeProfile(QStringLiteral("Marie.dvk"), {{QStringLiteral("02/02/27"), QStringLiteral("08:00"),
                                                      QStringLiteral("Appeler Paul")}});
        f.writeProfile(QStringLiteral("Travail.dvk"), workAlerts);
        // Both profiles are written before start so the page's list already holds them; a profile
        // written later needs the list's refresh before it can be selected.
        f.start();
        f.openPage(QStringLiteral("OptSession"));
    }
    static FileListBox* profileList(OptionsFixture& f) { return f.profileList(); }

    // Where every control of the page is, in the main window.
    static QMap<QString, QRect> placesOnPage(OptionsFixture& f) {
        // Only the page frame's direct children are measured, keyed by objectName#className, so
        // two controls sharing both would collapse into one entry.
        QWidget* page = f.control<QWidget>(QStringLiteral("FrameSession"));
        QMap<QString, QRect> places;
        for (QWidget* control : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Hidden controls are skipped, so after the three buttons are hidden the second
            // measure simply lacks them, matching the first once their entries are removed;
            // positions are mapped to the main window so that a shift of the page itself also
            // shows.
            if (control->isVisible())
                places[control->objectName() + QLatin1Char('#') + control->metaObject()->className()] =
                    QRect(control->mapTo(f.window.get(), QPoint(0, 0)), control->size());
        }
        // The page's and window's own rectangles are included so that a page or window that grew
        // or shrank also fails the comparison.
        places[QStringLiteral("page")] = QRect(page->mapTo(f.window.get(), QPoint(0, 0)), page->size());
        places[QStringLiteral("window")] = f.window->geometry();
        return places;
    }

private slots:
    // The calendar buttons take free room: with them or without them, every other control is where it was.
    void theButtonsMoveNothing() {
        OptionsFixture f;
        startOnProfilesPage(f);
        QWidget* importer = f.control<QWidget>(QStringLiteral("cmdImporter"));
        QWidget* exporter = f.control<QWidget>(QStringLiteral("cmdExporter"));
        QWidget* synchro = f.control<QWidget>(QStringLiteral("cmdSynchro"));
        QVERIFY(importer->isVisible() && exporter->isVisible() && synchro->isVisible());
        QMap<QString, QRect> with = placesOnPage(f);

        importer->hide();
        exporter->hide();
        synchro->hide();
        QWidget* page = f.control<QWidget>(QStringLiteral("FrameSession"));
        // The layout is redone and its pending LayoutRequest events delivered before measuring
        // again; otherwise the second measure would read the geometry from before the hide and
        // would pass whatever the layout did afterwards.
        page->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QMap<QString, QRect> without = placesOnPage(f);

        // The three buttons are the only entries allowed to differ; once they are removed the two
        // maps must be identical.
        with.remove(QStringLiteral("cmdImporter#QPushButton"));
        with.remove(QStringLiteral("cmdExporter#QPushButton"));
        with.remove(QStringLiteral("cmdSynchro#QPushButton"));
        QCOMPARE(with, without);
        // Eleven entries is nine visible controls plus the "page" and "window" keys, so a control
        // that appeared or vanished is also caught.
        QCOMPARE(without.size(), 11); // nine controls, the page and the window
    }

    // The selected profile is exported; what the file holds reads back as its alerts.
    void exportWritesTheSelectedProfile() {
        OptionsFixture f;
        startOnProfilesPage(f);
        // The selection, not the profile in use, decides which profile is exported.
        profileList(f)->selectFileName(QStringLiteral("Travail.dvk"));
        const QString calendar = f.file(QStringLiteral("travail.ics"));
        // The fake save dialog answers with this path.
        f.fake.dialogs.fileNames.push_back(calendar);
        f.click(QStringLiteral("cmdExporter"));

        // A file question is recorded as kind|title|suggested path|filter; only its start and end
        // are checked because the folder in the middle depends on the fixture. The suggested name
        // is the profile's base name with .ics, Travail.dvk giving Travail.ics.
        QCOMPARE(f.fake.dialogs.fileQuestions.size(), 1);
        QVERIFY2(f.fake.dialogs.fileQuestions[0].startsWith(
                     QStringLiteral("save|Exporter les ilvanes de « Travail.dvk »|")),
                 qPrintable(f.fake.dialogs.fileQuestions[0]));
        QVERIFY(f.fake.dialogs.fileQuestions[0].endsWith(
            QStringLiteral("/Travail.ics|Calendriers iCalendar (*.ics)")));
        // Reading the written file with the importer's own planner checks the round trip: nothing
        // left out and the same two records in the same order.
        const CalendarImport::Plan read =
            CalendarImport::plan(f.fake.files.readAll(calendar).value()).value();
        QCOMPARE(read.leftOut(), QStringList());
        QCOMPARE(read.records(), (QList<AlertRecord>{workAlerts[0].toRecord(), workAlerts[1].toRecord()}));
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(
            f.fake.dialogs.messages[0].text,
            QStringLiteral("2 ilvane(s) du profil « Travail.dvk » exportée(s) dans « %1 ».").arg(calendar));
        QCOMPARE(f.fake.dialogs.messages[0].icon, Dialogs::Icon::Information);
    }

    // An alert that no editor could have written stays out of the calendar, and the report names it.
    void theExportNamesWhatItLeavesOut() {
        OptionsFixture f;
        startOnProfilesPage(f);
        // The first alert has an impossible date and hour; the expected report names it by its
        // position (n° 1) and gives only the hour's reason, while the valid second alert is still
        // exported.
        f.writeProfile(
            QStringLiteral("Vieux.dvk"),
            {{QStringLiteral("31/02/04"), QStringLiteral("25:00"), QStringLiteral("Jamais")}, workAlerts[0]});
        // Vieux.dvk was written after start, so the list must re-read the folder before it can be
        // selected.
        profileList(f)->refresh();
        profileList(f)->selectFileName(QStringLiteral("Vieux.dvk"));
        const QString calendar = f.file(QStringLiteral("vieux.ics"));
        f.fake.dialogs.fileNames.push_back(calendar);
        f.click(QStringLiteral("cmdExporter"));

        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        // A partial export is reported with the Warning icon instead of Information, and its text
        // adds the left-out alerts under the usual count line.
        QCOMPARE(f.fake.dialogs.messages[0].icon, Dialogs::Icon::Warning);
        QCOMPARE(f.fake.dialogs.messages[0].text,
                 QStringLiteral(
                     "1 ilvane(s) du profil « Vieux.dvk » exportée(s) dans « %1 ».\r\n\r\n"
                     "1 ilvane(s) laissée(s) de côté, que l'éditeur d'Ilvane n'aurait pas pu écrire :\r\n"
                     "- Ilvane n° 1 « 31/02/04 | 25:00 | Jamais » : L'heure « 25:00 » n'est pas reconnue : "
                     "écrivez-la hh:mm (08:30), ou « Start » pour le démarrage.")
                     .arg(calendar));
        // The calendar holds only the valid alert, so a bad alert never keeps the good ones out.
        QCOMPARE(CalendarImport::plan(f.fake.files.readAll(calendar).value())->records(),
                 QList<AlertRecord>{workAlerts[0].toRecord()});
    }

    // Without a selection the profile in use takes the calendar's alerts, and the list shows them at once.
    void importAddsToTheProfileInUse() {
        OptionsFixture f;
        startOnProfilesPage(f);
        // One row: Marie.dvk's single alert.
        QCOMPARE(f.window->alertList().rowCount(), 1);
        // No selection is made, so the calendar goes into the profile in use, Marie.dvk.
        f.fake.dialogs.fileNames.push_back(fixture(QStringLiteral("phone-export.ics")));
        f.click(QStringLiteral("cmdImporter"));

        QVERIFY(f.fake.dialogs.fileQuestions.value(0).startsWith(
            QStringLiteral("open|Importer un calendrier dans « Marie.dvk »|")));
        // The list grows from 1 to 3 rows without reopening anything, and the file on disk holds
        // the same three records.
        QCOMPARE(f.window->alertList().rowCount(), 3);
        const ProfileContents contents = ProfileFile(f.fake.files, f.file("Marie.dvk")).read().value();
        QCOMPARE(contents.records.size(), 3);
        QCOMPARE(contents.records[1], AlertRecord::fromTexts("10/07/26", "08:30", "Train pour Lyon"));
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].text,
                 QStringLiteral("2 ilvane(s) importée(s) dans le profil « Marie.dvk »."));
    }

    // The entries left out are shown before anything is written: "Annuler" keeps the profile as it was,
    // "Importer" adds the others.
    void leftOutEntriesAreShownFirst_data() {
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<int>("alerts");
        // Cancel keeps Travail.dvk at its 2 alerts; Import adds the calendar's 3 usable entries,
        // giving 5.
        QTest::newRow("Annuler") << Dialogs::Answer::Cancel << 2;
        QTest::newRow("Importer") << Dialogs::Answer::Import << 5;
    }
    void leftOutEntriesAreShownFirst() {
        QFETCH(Dialogs::Answer, answer);
        QFETCH(int, alerts);
        OptionsFixture f;
        startOnProfilesPage(f);
        profileList(f)->selectFileName(QStringLiteral("Travail.dvk"));
        f.fake.dialogs.fileNames.push_back(fixture(QStringLiteral("google-export.ics")));
        f.fake.dialogs.answers.push_back(answer);
        // Starts true so the test also fails if no message is ever shown; the hook reads the
        // profile from disk while the first message (the question) is on screen and flags any
        // change from its 2 alerts.
        bool writtenWhileAsked = true;
        f.fake.dialogs.onMessage = [&](const Dialogs::Message&) {
            if (f.fake.dialogs.messages.size() == 1)
                writtenWhileAsked =
                    ProfileFile(f.fake.files, f.file("Travail.dvk")).read()->records.size() != 2;
        };
        f.click(QStringLiteral("cmdImporter"));

        QVERIFY(!writtenWhileAsked);
        const Dialogs::Message& asked = f.fake.dialogs.messages.value(0);
        // The question offers Import and Cancel with Import as default; it lists the 2 entries
        // left out with their reasons, and "3 autre(s)" counts what would be imported.
        QCOMPARE(asked.buttons, Dialogs::Buttons::ImportCancel);
        QCOMPARE(asked.defaultAnswer, Dialogs::Answer::Import);
        QCOMPARE(asked.title, QStringLiteral("Importer un calendrier"));
        QCOMPARE(asked.text,
                 QStringLiteral(
                     "2 entrée(s) de ce calendrier ne peuvent pas devenir des ilvanes et seront laissées "
                     "de côté :\r\n"
                     "\r\n- « Cours de yoga » (tous les mardis à 18:30) : une répétition limitée à 10 fois"
                     "\r\n- « Anniversaire de Paul » (à partir du 14/03/27) : une répétition annuelle"
                     "\r\n\r\nImporter les 3 autre(s) dans le profil « Travail.dvk » ?"));
        // After the answer the profile holds 2 records (cancelled) or 5 (imported).
        QCOMPARE(ProfileFile(f.fake.files, f.file("Travail.dvk")).read()->records.size(), alerts);
        // Only an import shows a second message, with the counts of imported and left-out entries;
        // a cancel shows nothing more.
        if (answer == Dialogs::Answer::Import)
            QCOMPARE(f.fake.dialogs.messages.value(1).text,
                     QStringLiteral("3 ilvane(s) importée(s) dans le profil « Travail.dvk ».\r\n"
                                    "2 entrée(s) laissée(s) de côté."));
        else
            QCOMPARE(f.fake.dialogs.messages.size(), 1);
    }

    // A calendar of which nothing can be imported changes nothing, and the box says why; a long list
    // shows its first reasons and how many more there are.
    void nothingUsableChangesNothing() {
        OptionsFixture f;
        startOnProfilesPage(f);
        profileList(f)->selectFileName(QStringLiteral("Travail.dvk"));
        // The profile's exact bytes are kept to prove it was not even rewritten.
        const QByteArray before = f.fake.files.readAll(f.file("Travail.dvk")).value();
        // Fifteen VTODO entries with only a UID and a summary; none has a date or a time, so none
        // can become an alert.
        QByteArray calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
        for (int i = 1; i <= 15; ++i)
            calendar += "BEGIN:VTODO\r\nUID:" + QByteArray::number(i) + "\r\nSUMMARY:Tâche " +
                        QByteArray::number(i) + "\r\nEND:VTODO\r\n";
        calendar += "END:VCALENDAR\r\n";
        QVERIFY(f.fake.files.writeAtomically(f.file("taches.ics"), calendar));
        f.fake.dialogs.fileNames.push_back(f.file("taches.ics"));
        f.click(QStringLiteral("cmdImporter"));

        QCOMPARE(f.fake.files.readAll(f.file("Travail.dvk")).value(), before);
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].title, QStringLiteral("Importation impossible"));
        QCOMPARE(f.fake.dialogs.messages[0].icon, Dialogs::Icon::Warning);
        const QString text = f.fake.dialogs.messages[0].text;
        QVERIFY2(text.startsWith(
                     QStringLiteral("Rien n'a été importé : aucune entrée de ce calendrier ne peut devenir "
                                    "une ilvane.\r\n\r\n- « Tâche 1 » : ni date ni heure\r\n")),
                 qPrintable(text));
        // The box lists the reasons for Tâche 1 to Tâche 12 and sums up the other 15 − 12 = 3 as
        // "… et 3 autre(s)".
        QVERIFY2(text.endsWith(QStringLiteral("\r\n- « Tâche 12 » : ni date ni heure\r\n… et 3 autre(s).")),
                 qPrintable(text));
    }

    // A calendar refused whole (here nested far deeper than any calendar) changes nothing either.
    void aCalendarRefusedWholeChangesNothing() {
        OptionsFixture f;
        startOnProfilesPage(f);
        const QByteArray before = f.fake.files.readAll(f.file("Marie.dvk")).value();
        // Sixty thousand nested VEVENT openings with no end; the file is refused whole for nesting
        // past 8 levels.
        QVERIFY(f.fake.files.writeAtomically(
            f.file("profond.ics"), "BEGIN:VCALENDAR\r\n" + QByteArray("BEGIN:VEVENT\r\n").repeated(60000)));
        f.fake.dialogs.fileNames.push_back(f.file("profond.ics"));
        f.click(QStringLiteral("cmdImporter"));

        // No selection, so the target would have been Marie.dvk; it stays byte for byte as it was.
        QCOMPARE(f.fake.files.readAll(f.file("Marie.dvk")).value(), before);
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].text,
                 QStringLiteral(
                     "Rien n'a été importé : le fichier imbrique des éléments sur plus de 8 niveaux, ce "
                     "qu'aucun calendrier ne fait."));
    }

    // Launches come only from Ilvane's own records, and only when the user says so: the question names
    // each one, as plain text, before anything is written, and "Non" is its default.
    void launchesAreAskedAbout_data() {
        QTest::addColumn<QList<Dialogs::Answer>>("answers");
        QTest::addColumn<int>("alerts");
        // With no answer queued the fake takes the default, which must be No, so this row and
        // "Non" both keep 2 alerts while "Oui" gives 2 + 3 = 5.
        QTest::newRow("the default answer") << QList<Dialogs::Answer>{} << 2;
        QTest::newRow("Non") << QList<Dialogs::Answer>{Dialogs::Answer::No} << 2;
        QTest::newRow("Oui") << QList<Dialogs::Answer>{Dialogs::Answer::Yes} << 5;
    }
    void launchesAreAskedAbout() {
        QFETCH(QList<Dialogs::Answer>, answers);
        QFETCH(int, alerts);
        OptionsFixture f;
        startOnProfilesPage(f);
        // Two launching alerts (a shutdown and a file to play whose path holds markup) and one
        // plain alert; the markup checks that the question shows the path as plain text.
        f.writeProfile(
            QStringLiteral("Actions.dvk"),
            {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:{:ShutDown:}")},
             {QStringLiteral("lundis"), QStringLiteral("08:00"), QStringLiteral("Jouer:/tmp/<b>a</b>.ogg")},
             {QStringLiteral("lundis"), QStringLiteral("09:00"), QStringLiteral("Café")}});
        profileList(f)->refresh();
        profileList(f)->selectFileName(QStringLiteral("Actions.dvk"));
        const QString calendar = f.file(QStringLiteral("actions.ics"));
        f.fake.dialogs.fileNames.push_back(calendar);
        // Exporting Actions.dvk first produces a calendar carrying Ilvane's own launch records,
        // which is then imported into Travail.dvk.
        f.click(QStringLiteral("cmdExporter"));
        profileList(f)->selectFileName(QStringLiteral("Travail.dvk"));
        f.fake.dialogs.fileNames.push_back(calendar);
        for (Dialogs::Answer answer : answers)
            f.fake.dialogs.answers.push_back(answer);
        // The export's report is cleared so that messages[0] is the import's question.
        f.fake.dialogs.messages.clear();
        f.click(QStringLiteral("cmdImporter"));

        const Dialogs::Message& asked = f.fake.dialogs.messages.value(0);
        // Yes and No with No as default, under the Question icon, so pressing Enter imports no
        // launches.
        QCOMPARE(asked.buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(asked.defaultAnswer, Dialogs::Answer::No);
        QCOMPARE(asked.icon, Dialogs::Icon::Question);
        QCOMPARE(
            asked.text,
            QStringLiteral("Ce calendrier ajouterait au profil « Travail.dvk » 2 ilvane(s) qui lancent un "
                           "programme, ouvrent un fichier ou agissent sur l'ordinateur :\r\n"
                           "\r\n- Tous | Start : Arrêt de l'ordinateur"
                           "\r\n- lundis | 08:00 : Lecture de /tmp/<b>a</b>.ogg"
                           "\r\n\r\nN'acceptez que si ce calendrier vient de votre propre exportation. "
                           "Importer ces lancements ?"));
        // All three records arrive together or none: the plain alert is not imported when launches
        // are refused.
        QCOMPARE(ProfileFile(f.fake.files, f.file("Travail.dvk")).read()->records.size(), alerts);
        // A second message, the import report, follows only after Oui.
        QCOMPARE(f.fake.dialogs.messages.size(), alerts == 5 ? 2 : 1);
        // Another profile than the one in use: the list keeps showing the profile in use.
        QCOMPARE(f.window->alertList().rowCount(), 1);
    }

    // No file name is queued, so both file dialogs count as cancelled: each is asked once, no
    // message follows and the profile is unchanged.
    void cancellingTheDialogDoesNothing() {
        OptionsFixture f;
        startOnProfilesPage(f);
        const QByteArray before = f.fake.files.readAll(f.file("Marie.dvk")).value();
        f.click(QStringLiteral("cmdImporter"));
        f.click(QStringLiteral("cmdExporter"));
        QCOMPARE(f.fake.dialogs.fileQuestions.size(), 2);
        QVERIFY(f.fake.dialogs.messages.isEmpty());
        QCOMPARE(f.fake.files.readAll(f.file("Marie.dvk")).value(), before);
    }
};

QTEST_MAIN(ProfileCalendarsTest)
#include "tst_profilecalendars.moc"
