#include "options/profilepage.h"

#include "look/controllook.h"

#include "look/pictures.h"
#include "options/calendaractions.h"
#include "options/filelistbox.h"
#include "options/pagebutton.h"
#include "options/profileactions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ProfilePage::ProfilePage(ProfileActions& actions, CalendarActions& calendars, QWidget* parent)
    : QGroupBox(QStringLiteral("Profils"), parent), actions_(actions), calendars_(calendars) {
    setObjectName(QStringLiteral("FrameSession"));

    auto* title = new QHBoxLayout;
    title->addStretch(1);
    auto* picture = new QLabel(this);
    picture->setPixmap(Pictures::person(24));
    title->addWidget(picture);
    auto* lnlProfil = new QLabel(
        QStringLiteral("Sélectionnez le profil Ilvane qui sera associé cette session Windows :"), this);
    lnlProfil->setObjectName(QStringLiteral("lnlProfil"));
    title->addWidget(lnlProfil);
    title->addStretch(1);

    FileSessions_ = new FileListBox(QStringLiteral("*.dvk"), this);
    FileSessions_->setObjectName(QStringLiteral("FileSessions"));
    FileSessions_->setFont(ControlLook::font(QStringLiteral("Verdana"), 9.75));
    FileSessions_->setMinimumSize(305, 150);

    auto* lblProfilActuel = new QLabel(QStringLiteral("Actuel :"), this);
    lblProfilActuel->setObjectName(QStringLiteral("lblProfilActuel"));
    lblSession_ = new QLabel(QStringLiteral("Aucun"), this);
    lblSession_->setObjectName(QStringLiteral("lblSession"));
    lblSession_->setTextFormat(Qt::PlainText);
    QFont bold = lblSession_->font();
    bold.setBold(true);
    lblSession_->setFont(bold);

    auto* current = new QHBoxLayout;
    current->addWidget(lblProfilActuel);
    current->addWidget(lblSession_, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(FileSessions_, 1);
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

    auto* right = new QVBoxLayout;
    right->addWidget(CmdAssocier);
    right->addWidget(cmdNewSession);
    right->addWidget(cmdSessionKill);
    right->addStretch(1);
    right->addWidget(cmdImporter);
    right->addWidget(cmdExporter);
    right->addWidget(cmdActuSessions);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(16);
    lists->addLayout(left, 1);
    lists->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addLayout(title);
    layout->addLayout(lists, 1);

    connect(CmdAssocier, &QPushButton::clicked, this, &ProfilePage::associate);
    connect(FileSessions_, &FileListBox::fileActivated, this, &ProfilePage::associate);
    connect(cmdNewSession, &QPushButton::clicked, this, &ProfilePage::createProfile);
    connect(cmdSessionKill, &QPushButton::clicked, this, &ProfilePage::deleteProfile);
    connect(cmdActuSessions, &QPushButton::clicked, FileSessions_, &FileListBox::refresh);
    connect(cmdImporter, &QPushButton::clicked, this,
            [this] { calendars_.importCalendar(FileSessions_->fileName()); });
    connect(cmdExporter, &QPushButton::clicked, this,
            [this] { calendars_.exportProfile(FileSessions_->fileName()); });
}

void ProfilePage::showFolder(const QString& folder) {
    FileSessions_->setFolder(folder);
}

void ProfilePage::showCurrentProfile(const QString& name) {
    lblSession_->setText(name);
}

void ProfilePage::createProfile() {
    if (actions_.createProfile())
        FileSessions_->refresh();
}

void ProfilePage::deleteProfile() {
    if (actions_.deleteProfile(FileSessions_->fileName()))
        FileSessions_->refresh();
}

void ProfilePage::associate() {
    if (const auto stored = actions_.associate(FileSessions_->fileName()))
        lblSession_->setText(*stored);
}
