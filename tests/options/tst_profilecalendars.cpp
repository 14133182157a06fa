#include "optionsfixture.h"

#include "calendar/calendarimport.h"
#include "options/filelistbox.h"
#include "store/alertlistmodel.h"

#include <QApplication>
#include <QLayout>

namespace {

const QList<AlertRow> workAlerts = {
    {QStringLiteral("01/01/27"), QStringLiteral("10:00"), QStringLiteral("Réunion d'équipe")},
    {QStringLiteral("lundis"), QStringLiteral("09:15"), QStringLiteral("Rapport de la semaine")},
};

QString fixture(const QString& name) {
    return QStringLiteral(ILVANE_TEST_DATA "/calendar/") + name;
}

} // namespace

// The Profils page's "Importer…" and "Exporter…": a profile's alerts to a calendar file and back, the
// files chosen in the file dialog.
class ProfileCalendarsTest : public QObject {
    Q_OBJECT

    static void startOnProfilesPage(OptionsFixture& f) {
        f.writeProfile(QStringLiteral("Marie.dvk"), {{QStringLiteral("02/02/27"), QStringLiteral("08:00"),
                                                      QStringLiteral("Appeler Paul")}});
        f.writeProfile(QStringLiteral("Travail.dvk"), workAlerts);
        f.start();
        f.openPage(QStringLiteral("OptSession"));
    }
    static FileListBox* profileList(OptionsFixture& f) { return f.profileList(); }

    // Where every control of the page is, in the main window.
    static QMap<QString, QRect> placesOnPage(OptionsFixture& f) {
        QWidget* page = f.control<QWidget>(QStringLiteral("FrameSession"));
        QMap<QString, QRect> places;
        for (QWidget* control : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (control->isVisible())
                places[control->objectName() + QLatin1Char('#') + control->metaObject()->className()] =
                    QRect(control->mapTo(f.window.get(), QPoint(0, 0)), control->size());
        }
        places[QStringLiteral("page")] = QRect(page->mapTo(f.window.get(), QPoint(0, 0)), page->size());
        places[QStringLiteral("window")] = f.window->geometry();
        return places;
    }

private slots:
    // The two buttons take free room: with them or without them, every other control is where it was.
    void theButtonsMoveNothing() {
        OptionsFixture f;
        startOnProfilesPage(f);
        QWidget* importer = f.control<QWidget>(QStringLiteral("cmdImporter"));
        QWidget* exporter = f.control<QWidget>(QStringLiteral("cmdExporter"));
        QVERIFY(importer->isVisible() && exporter->isVisible());
        QMap<QString, QRect> with = placesOnPage(f);

        importer->hide();
        exporter->hide();
        QWidget* page = f.control<QWidget>(QStringLiteral("FrameSession"));
        page->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QMap<QString, QRect> without = placesOnPage(f);

        with.remove(QStringLiteral("cmdImporter#QPushButton"));
        with.remove(QStringLiteral("cmdExporter#QPushButton"));
        QCOMPARE(with, without);
        QCOMPARE(without.size(), 11); // nine controls, the page and the window
    }

    // The selected profile is exported; what the file holds reads back as its alerts.
    void exportWritesTheSelectedProfile() {
        OptionsFixture f;
        startOnProfilesPage(f);
        profileList(f)->selectFileName(QStringLiteral("Travail.dvk"));
        const QString calendar = f.file(QStringLiteral("travail.ics"));
        f.fake.dialogs.fileNames.push_back(calendar);
        f.click(QStringLiteral("cmdExporter"));

        QCOMPARE(f.fake.dialogs.fileQuestions.size(), 1);
        QVERIFY2(f.fake.dialogs.fileQuestions[0].startsWith(
                     QStringLiteral("save|Exporter les ilvanes de « Travail.dvk »|")),
                 qPrintable(f.fake.dialogs.fileQuestions[0]));
        QVERIFY(f.fake.dialogs.fileQuestions[0].endsWith(
            QStringLiteral("/Travail.ics|Calendriers iCalendar (*.ics)")));
        const CalendarImport::Result read = CalendarImport::read(f.fake.files.readAll(calendar).data);
        QCOMPARE(read.refusals, QStringList());
        QCOMPARE(read.records, (QList<AlertRecord>{workAlerts[0].toRecord(), workAlerts[1].toRecord()}));
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(
            f.fake.dialogs.messages[0].text,
            QStringLiteral("2 ilvane(s) du profil « Travail.dvk » exportée(s) dans « %1 ».").arg(calendar));
        QCOMPARE(f.fake.dialogs.messages[0].icon, Dialogs::Icon::Information);
    }

    // Without a selection the profile in use takes the calendar's alerts, and the list shows them at once.
    void importAddsToTheProfileInUse() {
        OptionsFixture f;
        startOnProfilesPage(f);
        QCOMPARE(f.window->alertList().rowCount(), 1);
        f.fake.dialogs.fileNames.push_back(fixture(QStringLiteral("phone-export.ics")));
        f.click(QStringLiteral("cmdImporter"));

        QVERIFY(f.fake.dialogs.fileQuestions.value(0).startsWith(
            QStringLiteral("open|Importer un calendrier dans « Marie.dvk »|")));
        QCOMPARE(f.window->alertList().rowCount(), 3);
        const ProfileContents contents = ProfileFile(f.fake.files, f.file("Marie.dvk")).read();
        QCOMPARE(contents.records.size(), 3);
        QCOMPARE(contents.records[1], AlertRecord::fromTexts("10/07/26", "08:30", "Train pour Lyon"));
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].text,
                 QStringLiteral("2 ilvane(s) importée(s) dans le profil « Marie.dvk »."));
    }

    // A calendar with anything an alert cannot hold changes nothing, and the box says why.
    void aRefusedCalendarChangesNothing() {
        OptionsFixture f;
        startOnProfilesPage(f);
        profileList(f)->selectFileName(QStringLiteral("Travail.dvk"));
        const QByteArray before = f.fake.files.readAll(f.file("Travail.dvk")).data;
        f.fake.dialogs.fileNames.push_back(fixture(QStringLiteral("emoji.ics")));
        f.click(QStringLiteral("cmdImporter"));

        QCOMPARE(f.fake.files.readAll(f.file("Travail.dvk")).data, before);
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].title, QStringLiteral("Importation impossible"));
        QCOMPARE(f.fake.dialogs.messages[0].icon, Dialogs::Icon::Warning);
        QVERIFY2(f.fake.dialogs.messages[0].text.contains(QStringLiteral(
                     "\r\n- Événement n° 1 « Anniversaire de Léa 🎂 » : caractères hors de Windows-1252")),
                 qPrintable(f.fake.dialogs.messages[0].text));
    }

    // Launches come only from Ilvane's own records; the report says how many a calendar brought.
    void theReportCountsLaunches() {
        OptionsFixture f;
        startOnProfilesPage(f);
        f.writeProfile(
            QStringLiteral("Actions.dvk"),
            {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:{:ShutDown:}")},
             {QStringLiteral("lundis"), QStringLiteral("08:00"), QStringLiteral("Jouer:/tmp/a.ogg")},
             {QStringLiteral("lundis"), QStringLiteral("09:00"), QStringLiteral("Café")}});
        profileList(f)->refresh();
        profileList(f)->selectFileName(QStringLiteral("Actions.dvk"));
        const QString calendar = f.file(QStringLiteral("actions.ics"));
        f.fake.dialogs.fileNames.push_back(calendar);
        f.click(QStringLiteral("cmdExporter"));
        profileList(f)->selectFileName(QStringLiteral("Travail.dvk"));
        f.fake.dialogs.fileNames.push_back(calendar);
        f.click(QStringLiteral("cmdImporter"));

        QCOMPARE(f.fake.dialogs.messages.size(), 2);
        QCOMPARE(f.fake.dialogs.messages[1].text,
                 QStringLiteral("3 ilvane(s) importée(s) dans le profil « Travail.dvk ».\r\n"
                                "Dont 2 lancement(s) de fichier ou action(s) système."));
        QCOMPARE(ProfileFile(f.fake.files, f.file("Travail.dvk")).read().records.size(), 5);
        // Another profile than the one in use: the list keeps showing the profile in use.
        QCOMPARE(f.window->alertList().rowCount(), 1);
    }

    void cancellingTheDialogDoesNothing() {
        OptionsFixture f;
        startOnProfilesPage(f);
        const QByteArray before = f.fake.files.readAll(f.file("Marie.dvk")).data;
        f.click(QStringLiteral("cmdImporter"));
        f.click(QStringLiteral("cmdExporter"));
        QCOMPARE(f.fake.dialogs.fileQuestions.size(), 2);
        QVERIFY(f.fake.dialogs.messages.isEmpty());
        QCOMPARE(f.fake.files.readAll(f.file("Marie.dvk")).data, before);
    }
};

QTEST_MAIN(ProfileCalendarsTest)
#include "tst_profilecalendars.moc"
