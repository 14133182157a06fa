/*
 * Lays out the Profils group box: a FileListBox of *.dvk files with the active profile's name
 * under it, and a column of buttons. The buttons pass the list's selected file name to
 * ProfileActions, CalendarActions or OptionsHost. The page keeps no profile state of its own. It
 * refreshes the list after a successful create or delete, and after associate it shows the name
 * read back from the settings. showFolder and showCurrentProfile let the owner set the folder and
 * the first name shown.
 */
#include "options/profilepage.h"

#include "look/controllook.h"

#include "look/pictures.h"
#include "options/calendaractions.h"
#include "options/filelistbox.h"
#include "options/optionshost.h"
#include "options/pagebutton.h"
#include "options/profileactions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ProfilePage::ProfilePage(ProfileActions& actions, CalendarActions& calendars, OptionsHost& host,
                         QWidget* parent)
    : QGroupBox(QStringLiteral("Profils"), parent), actions_(actions), calendars_(calendars) {
    setObjectName(QStringLiteral("FrameSession"));

    auto* title = new QHBoxLayout;
    title->addStretch(1);
    auto* picture = new QLabel(this);
    picture->setPixmap(Pictures::person(24));
    title->addWidget(picture);
    auto* lnlProfil = new QLabel(
        QStringLiteral("Sélectionnez le profil Ilvane qui sera associé cette session :"), this);
    lnlProfil->setObjectName(QStringLiteral("lnlProfil"));
    title->addWidget(lnlProfil);
    title->addStretch(1);

    // The filter matches ProfileActions::extension(), so profiles it creates appear here after a
    // refresh.
    profileList_ = new FileListBox(QStringLiteral("*.dvk"), this);
    profileList_->setObjectName(QStringLiteral("FileSessions"));
    profileList_->setFont(ControlLook::font(QStringLiteral("Verdana"), 9.75));
    profileList_->setMinimumSize(305, 150);

    auto* lblProfilActuel = new QLabel(QStringLiteral("Actuel :"), this);
    lblProfilActuel->setObjectName(QStringLiteral("lblProfilActuel"));
    activeProfileLabel_ = new QLabel(QStringLiteral("Aucun"), this);
    activeProfileLabel_->setObjectName(QStringLiteral("lblSession"));
    // Plain text, so a profile name with markup characters is shown literally.
    activeProfileLabel_->setTextFormat(Qt::PlainText);
    QFont bold = activeProfileLabel_->font();
    bold.setBold(true);
    activeProfileLabel_->setFont(bold);

    auto* current = new QHBoxLayout;
    current->addWidget(lblProfilActuel);
    current->addWidget(activeProfileLabel_, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(profileList_, 1);
    left->addLayout(current);

    auto* CmdAssocier = pageButton(QStringLiteral("CmdAssocier"), QStringLiteral("&Associer"), this);
    CmdAssocier->setIcon(QIcon(Pictures::ok(16)));
    CmdAssocier->setFont(bold);
    auto* cmdNewSession = pageButton(QStringLiteral("cmdNewSession"), QStringLiteral("&Nouveau"), this);
    auto* cmdSessionKill = pageButton(QStringLiteral("cmdSessionKill"), QStringLiteral("&Supprimer"), this);
    auto* cmdActuSessions =
        pageButton(QStringLiteral("cmdActuSessions"), QStringLiteral("A&ctualiser"), this);

    // The calendar buttons take room from the free space above the refresh button: every other control
    // keeps its place.
    auto* cmdImporter = pageButton(QStringLiteral("cmdImporter"), QStringLiteral("&Importer…"), this);
    cmdImporter->setToolTip(QStringLiteral("Ajoute au profil choisi (ou au profil actuel) les ilvanes d'un "
                                           "calendrier iCalendar (.ics)"));
    auto* cmdExporter = pageButton(QStringLiteral("cmdExporter"), QStringLiteral("E&xporter…"), this);
    cmdExporter->setToolTip(
        QStringLiteral("Enregistre les ilvanes du profil choisi (ou du profil actuel) dans "
                       "un calendrier iCalendar (.ics)"));

    auto* cmdSynchro = pageButton(QStringLiteral("cmdSynchro"), QStringLiteral("S&ynchronisation…"), this);
    cmdSynchro->setToolTip(
        QStringLiteral("Garde le profil choisi (ou le profil actuel) en accord avec un agenda "
                       "partagé (CalDAV)"));

    auto* right = new QVBoxLayout;
    right->addWidget(CmdAssocier);
    right->addWidget(cmdNewSession);
    right->addWidget(cmdSessionKill);
    // The stretch keeps the first three buttons at the top and pushes the calendar, sync and
    // refresh buttons to the bottom.
    right->addStretch(1);
    right->addWidget(cmdImporter);
    right->addWidget(cmdExporter);
    right->addWidget(cmdSynchro);
    right->addWidget(cmdActuSessions);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(16);
    // The list column takes the extra width; the button column keeps the width pageButton gives
    // it.
    lists->addLayout(left, 1);
    lists->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addLayout(title);
    layout->addLayout(lists, 1);

    connect(CmdAssocier, &QPushButton::clicked, this, &ProfilePage::associate);
    // Activating a file in the list associates it, the same as Associer.
    connect(profileList_, &FileListBox::fileActivated, this, &ProfilePage::associate);
    connect(cmdNewSession, &QPushButton::clicked, this, &ProfilePage::createProfile);
    connect(cmdSessionKill, &QPushButton::clicked, this, &ProfilePage::deleteProfile);
    connect(cmdActuSessions, &QPushButton::clicked, profileList_, &FileListBox::refresh);
    // The selection is read at click time, so each click passes the current file name, which may
    // be empty.
    connect(cmdImporter, &QPushButton::clicked, this,
            [this] { calendars_.importCalendar(profileList_->fileName()); });
    connect(cmdExporter, &QPushButton::clicked, this,
            [this] { calendars_.exportProfile(profileList_->fileName()); });
    connect(cmdSynchro, &QPushButton::clicked, this,
            [this, &host] { host.showSyncWindow(profileList_->fileName()); });
}

void ProfilePage::showFolder(const QString& folder) {
    profileList_->setFolder(folder);
}

void ProfilePage::showCurrentProfile(const QString& name) {
    activeProfileLabel_->setText(name);
}

// The list is refreshed only when a file was created; ProfileActions has already reported every
// failure.
void ProfilePage::createProfile() {
    if (actions_.createProfile())
        profileList_->refresh();
}

void ProfilePage::deleteProfile() {
    if (actions_.deleteProfile(profileList_->fileName()))
        profileList_->refresh();
}

// The label changes only when the name could be read back; otherwise it keeps its previous text.
void ProfilePage::associate() {
    if (const auto stored = actions_.associate(profileList_->fileName()))
        activeProfileLabel_->setText(*stored);
}
