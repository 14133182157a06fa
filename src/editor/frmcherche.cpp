/*
 * Builds a modal dialog for picking a file for a launch alert. Every move through the dialog goes
 * through showFolder: the volume box, the folder tree, the three shortcuts and a change of file
 * kind. showFolder reads a ChooserFolder listing with the current pattern_ and, only when the read
 * succeeds, replaces listing_ and refills the tree, the file list and the volume box. Selecting a
 * file writes its full path into the path box. confirm takes whatever that box holds, typed or
 * picked, derives a mode from it and accepts. pattern_ and listing_ are the state the handlers
 * share, and a change of pattern reads the shown folder again.
 */
#include "editor/frmcherche.h"

#include "look/controllook.h"

#include "editor/accessiblecontrols.h"
#include "editor/choosermode.h"
#include "editor/clickablepicture.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/ilvanesettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each folder tree item keeps its absolute path under this role; folderActivated reads it back to
// change folder.
constexpr int PathRole = Qt::UserRole;

QLabel* titleLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Bold 8.25-point captions in a fixed blue.
    label->setFont(ControlLook::font(QStringLiteral("MS Sans Serif"), 8.25, true));
    label->setStyleSheet(QStringLiteral("color: rgb(67, 121, 160);"));
    return label;
}

ClickablePicture* shortcut(const QString& name, const QString& tip, QStyle::StandardPixmap picture,
                           QWidget* parent) {
    // A 32 by 32 clickable picture, with a pointing-hand cursor and a tooltip, built from one of
    // the style's standard icons.
    auto* label = new ClickablePicture(parent);
    label->setObjectName(name);
    label->setToolTip(tip);
    // The style's pictures may be smaller than the place: they are drawn at its size.
    const QPixmap pixmap = parent->style()->standardIcon(picture).pixmap(32, 32);
    // pixmap(32, 32) may return a smaller image, so it is scaled up to fill the place, keeping its
    // aspect ratio.
    label->setPixmap(pixmap.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setFixedSize(32, 32);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// The mounted volumes, "/" first.
QStringList volumeRoots() {
    // Volumes that are invalid or not ready are skipped, and a root mounted twice is listed once.
    // "/" is removed and put back at the front so that it appears once even if it was not
    // reported. For example, {"/mnt/b", "/", "/mnt/a"} becomes {"/", "/mnt/a", "/mnt/b"}.
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots.append(volume.rootPath());
    roots.removeAll(QStringLiteral("/"));
    roots.sort();
    roots.prepend(QStringLiteral("/"));
    return roots;
}

} // namespace

frmCherche::frmCherche(AppContext& context, QWidget* parent, std::optional<bool> mediaPlayerAvailable)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), context_(context) {
    setObjectName(QStringLiteral("frmCherche"));
    setWindowTitle(QStringLiteral("Selectionnez votre fichier"));
    setModal(true);
    AccessibleControls::install();
    buildWindow();

    // Load: without a media player only programs can be chosen; the lists start at the root.
    if (!mediaPlayerAvailable.value_or(mediaPlayerInstalled())) {
        mediaOption_->setVisible(false);
        // The programs option is already checked and no folder is shown yet, so this only sets
        // pattern_ without reading.
        chooseProgramPattern();
    }
    // The volumes are listed before the first folder is shown, so that showFolder can match its
    // volume in the box.
    refillDrives();
    // The root folder that cannot be listed leaves the lists empty; the user picks another place.
    (void)showFolder(QStringLiteral("/"));
}

bool frmCherche::mediaPlayerInstalled() {
    // Looks only for xdg-open on the executable search path.
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

void frmCherche::buildWindow() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 6, 6);
    root->setSpacing(4);

    // Top: the volume list and the three shortcuts.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch(1);
    auto* Label1 = titleLabel(QStringLiteral("Label1"), QStringLiteral("Lecteur :"), this);
    top->addWidget(Label1);
    driveBox_ = new QComboBox(this);
    // The caption labels the box for a screen reader (it has no shortcut letter: nothing else changes).
    Label1->setBuddy(driveBox_);
    driveBox_->setObjectName(QStringLiteral("Drive1"));
    driveBox_->setAccessibleName(QStringLiteral("Lecteur"));
    driveBox_->setFixedWidth(150);
    // Black on its light designed ground, also under a dark desktop palette.
    driveBox_->setStyleSheet(QStringLiteral("QComboBox { background: rgb(218, 228, 237); color: black; }"));
    // activated fires only on the user's choice, not when showFolder sets the current index, so
    // following a folder never triggers a second read.
    connect(driveBox_, &QComboBox::activated, this, &frmCherche::driveChosen);
    top->addWidget(driveBox_);
    top->addSpacing(12);

    auto* Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // A fixed 217 by 40 strip; the shortcuts inside it are placed by move at x 8, 88 and 168, not
    // by a layout.
    Picture1->setFixedSize(217, 40);
    Picture1->setAutoFillBackground(true);
    ControlLook::setColour(Picture1, QPalette::Window, QColor(170, 205, 219));
    programFolderShortcut_ =
        shortcut(QStringLiteral("Ilvane"), QStringLiteral(" Afficher le dossier du programme Ilvane "),
                 QStyle::SP_DirOpenIcon, Picture1);
    desktopShortcut_ = shortcut(QStringLiteral("Desktop"), QStringLiteral(" Afficher le bureau "),
                                QStyle::SP_DesktopIcon, Picture1);
    documentsShortcut_ = shortcut(QStringLiteral("Mydocs"), QStringLiteral(" Afficher Mes Documents"),
                                  QStyle::SP_DirHomeIcon, Picture1);
    programFolderShortcut_->move(8, 4);
    desktopShortcut_->move(88, 4);
    documentsShortcut_->move(168, 4);
    connect(programFolderShortcut_, &ClickablePicture::clicked, this, &frmCherche::showProgramFolder);
    connect(desktopShortcut_, &ClickablePicture::clicked, this, &frmCherche::showDesktop);
    connect(documentsShortcut_, &ClickablePicture::clicked, this, &frmCherche::showDocuments);
    top->addWidget(Picture1);
    root->addLayout(top);

    // Middle: folders and files.
    auto* lists = new QHBoxLayout;
    lists->setSpacing(0);
    folderTree_ = new QTreeWidget(this);
    folderTree_->setObjectName(QStringLiteral("Dir1"));
    folderTree_->setAccessibleName(QStringLiteral("Dossiers"));
    folderTree_->setHeaderHidden(true);
    folderTree_->setRootIsDecorated(false);
    folderTree_->setIndentation(12);
    folderTree_->setFixedWidth(193);
    folderTree_->setStyleSheet(
        QStringLiteral("QTreeWidget { background: rgb(218, 228, 237); color: rgb(0, 0, 192); }"));
    // itemActivated, usually a double click or Enter, opens the item's folder.
    connect(folderTree_, &QTreeWidget::itemActivated, this, &frmCherche::folderActivated);
    fileList_ = new QListWidget(this);
    fileList_->setObjectName(QStringLiteral("File1"));
    fileList_->setAccessibleName(QStringLiteral("Fichiers"));
    fileList_->setStyleSheet(QStringLiteral("QListWidget { color: rgb(0, 0, 128); }"));
    connect(fileList_, &QListWidget::itemClicked, this, &frmCherche::fileClicked);
    // This also fills the path when the user moves through the files with the keyboard. current is
    // null when the list is cleared, and then the path is left unchanged.
    connect(fileList_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
        if (current)
            fileClicked(current);
    });
    // A double click fills the path first, so that confirm takes this file.
    connect(fileList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        fileClicked(item);
        confirm();
    });
    lists->addWidget(folderTree_);
    lists->addWidget(fileList_, 1);
    root->addLayout(lists, 1);

    // Bottom: the kind of file, the path, the buttons.
    auto* bottom = new QGridLayout;
    bottom->setContentsMargins(8, 0, 0, 0);
    bottom->setHorizontalSpacing(8);
    programsOption_ = new QRadioButton(QStringLiteral("Programme (*.exe)"), this);
    programsOption_->setObjectName(QStringLiteral("OptProgr"));
    // Checked at start to match the default pattern_.
    programsOption_->setChecked(true);
    mediaOption_ = new QRadioButton(QStringLiteral("Média (mp3,wav,avi ...)"), this);
    mediaOption_->setObjectName(QStringLiteral("OptMusic"));
    // toggled fires for the button turned on and for the one turned off; only the one turned on
    // acts, so a switch reads the folder once.
    connect(programsOption_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseProgramPattern();
    });
    connect(mediaOption_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseMediaPattern();
    });
    auto* patterns = new QHBoxLayout;
    patterns->addStretch(1);
    patterns->addWidget(programsOption_);
    patterns->addSpacing(12);
    patterns->addWidget(mediaOption_);
    patterns->addStretch(1);
    pathBox_ = new QLineEdit(this);
    pathBox_->setObjectName(QStringLiteral("Text1"));
    pathBox_->setAccessibleName(QStringLiteral("Chemin du fichier"));
    okButton_ = new QPushButton(QStringLiteral("&OK"), this);
    okButton_->setObjectName(QStringLiteral("Command1"));
    // OK is the default button and Annuler is not auto-default, so Enter in the path box confirms.
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &frmCherche::confirm);
    cancelButton_ = new QPushButton(QStringLiteral("&Annuler"), this);
    cancelButton_->setObjectName(QStringLiteral("Command2"));
    cancelButton_->setAutoDefault(false);
    connect(cancelButton_, &QPushButton::clicked, this, &frmCherche::reject);
    for (QPushButton* button : {okButton_, cancelButton_})
        button->setFixedWidth(80);

    // Column 0 holds the file kinds, the caption and the path; column 1 holds OK on the first row
    // and Annuler on the third.
    bottom->addLayout(patterns, 0, 0);
    bottom->addWidget(titleLabel(QStringLiteral("Label2"), QStringLiteral("Chemin du fichier :"), this), 1,
                      0);
    bottom->addWidget(pathBox_, 2, 0);
    bottom->addWidget(okButton_, 0, 1);
    bottom->addWidget(cancelButton_, 2, 1);
    root->addLayout(bottom);

    // The dialog has a fixed 560 by 360 size.
    setFixedSize(560, 360);
}

// --- Browsing ---

void frmCherche::refillDrives() {
    driveBox_->clear();
    for (const QString& root : volumeRoots())
        driveBox_->addItem(root, root);
}

// listing_ is replaced only after a successful read, so a refusal leaves the tree, the file list
// and the volume box as they were.
Done frmCherche::showFolder(const QString& path) {
    Refusable<ChooserFolder> listing = ChooserFolder::read(path, pattern_);
    if (listing.refused())
        return listing.refusal();
    listing_ = std::move(listing).value();
    refillFolders();
    refillFiles();
    // The volume list follows the folder, as its drive would.
    const QString volume = QStorageInfo(listing_.folder).rootPath();
    int index = driveBox_->findData(volume);
    if (index < 0 && !volume.isEmpty()) {
        driveBox_->addItem(volume, volume);
        index = driveBox_->count() - 1;
    }
    driveBox_->setCurrentIndex(index);
    return {};
}

// The tree is rebuilt from listing_ alone, so calling this again restores the tree after the user
// moved in it.
void frmCherche::refillFolders() {
    folderTree_->clear();
    // The folder's ancestors from the root down, open, and under the folder its sub-folders.
    QStringList chain;
    // Walks up with cdUp and prepends each level. For "/home/u/docs" the chain becomes ["/",
    // "/home", "/home/u", "/home/u/docs"]. The walk stops at the root or when a level above cannot
    // be entered.
    for (QDir dir(listing_.folder);;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    QTreeWidgetItem* parent = nullptr;
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const QString& folder : chain) {
        // The file name of "/" is empty, so the root is labelled "/" itself.
        const QString name = folder == QStringLiteral("/") ? folder : QFileInfo(folder).fileName();
        auto* item = parent ? new QTreeWidgetItem(parent, {name}) : new QTreeWidgetItem(folderTree_, {name});
        item->setIcon(0, open);
        item->setData(0, PathRole, folder);
        parent = item;
    }
    // The sub-folders hang under the last chain item, which is the shown folder; the chain always
    // has at least one entry, so that parent is never null.
    for (const QString& sub : listing_.folders) {
        auto* item = new QTreeWidgetItem(parent, {sub});
        item->setIcon(0, closed);
        item->setData(0, PathRole, ChooserFolder::join(listing_.folder, sub));
    }
    folderTree_->expandAll();
    // The shown folder becomes the tree's current item.
    folderTree_->setCurrentItem(parent);
}

void frmCherche::refillFiles() {
    fileList_->clear();
    fileList_->addItems(listing_.files);
}

void frmCherche::driveChosen(int index) {
    const QString root = driveBox_->itemData(index).toString();
    // On a failed read the error is reported and the box is set back to the volume of the folder
    // still shown.
    if (const Done shown = showFolder(root); shown.refused()) {
        reportError(shown.reason());
        // The lists keep their folder; the volume list goes back to it.
        driveBox_->setCurrentIndex(driveBox_->findData(QStorageInfo(listing_.folder).rootPath()));
    }
}

void frmCherche::folderActivated(QTreeWidgetItem* item) {
    if (item)
        changeFolder(item->data(0, PathRole).toString());
}

void frmCherche::changeFolder(const QString& path) {
    // On failure refillFolders rebuilds the tree from the unchanged listing_, so the tree's
    // current item returns to the shown folder.
    if (const Done shown = showFolder(path); shown.refused()) {
        reportError(shown.reason());
        refillFolders();
    }
}

void frmCherche::fileClicked(QListWidgetItem* item) {
    // The clicked name is joined to the shown folder to give the full path.
    if (item)
        pathBox_->setText(ChooserFolder::join(listing_.folder, item->text()));
}

void frmCherche::chooseProgramPattern() {
    // When called from code with the button unchecked, setChecked emits toggled, which calls this
    // method again with the button checked; the early return keeps the folder from being read
    // twice.
    if (!programsOption_->isChecked()) {
        programsOption_->setChecked(true); // comes back here through toggled
        return;
    }
    pattern_ = ChooserFolder::Pattern::Programs;
    // The folder shown is filtered again; if it went meanwhile, the lists keep what they show.
    if (!listing_.folder.isEmpty())
        (void)showFolder(listing_.folder);
}

void frmCherche::chooseMediaPattern() {
    if (!mediaOption_->isChecked()) {
        mediaOption_->setChecked(true); // comes back here through toggled
        return;
    }
    pattern_ = ChooserFolder::Pattern::Media;
    // Same rule as for programs: the shown folder, if any, is read again with the media pattern,
    // and a failed read keeps the old lists.
    if (!listing_.folder.isEmpty())
        (void)showFolder(listing_.folder);
}

// --- Shortcuts ---

void frmCherche::showShortcut(const std::optional<QString>& folder) {
    // The same "Ressource indisponible." error covers three cases: a folder that is not known, one
    // that is empty, and one that cannot be read.
    if (!folder || folder->isEmpty() || showFolder(*folder).refused())
        context_.platform.dialogs.messageBox(
            {QStringLiteral("Ressource indisponible."), QStringLiteral("Erreur"), Dialogs::Icon::Critical});
}

void frmCherche::showProgramFolder() {
    // AppFolder is optional; when it is not set, the error is shown.
    showShortcut(context_.state.AppFolder);
}

void frmCherche::showDesktop() {
    showShortcut(IlvaneSettings(context_.platform.settings).desktopFolder());
}

void frmCherche::showDocuments() {
    // The busy cursor covers both the documents lookup and the read, and is removed afterwards
    // whatever the outcome.
    setCursor(Qt::BusyCursor);
    showShortcut(IlvaneSettings(context_.platform.settings).documentsFolder());
    unsetCursor();
}

// --- Closing ---

void frmCherche::confirm() {
    // The path is taken as typed or picked, and an empty path is still accepted.
    chosenPath_ = pathBox_->text();
    const QFileInfo file(chosenPath_);
    // The flag is true only for a non-empty path naming an existing executable file. ChooserModes
    // turns the path and this flag into the mode that chosenMode returns.
    chosenMode_ = ChooserModes::forChosenPath(chosenPath_,
                                              !chosenPath_.isEmpty() && file.isFile() && file.isExecutable());
    accept();
}

// Shown as a critical message titled "Erreur".
void frmCherche::reportError(const QString& text) {
    context_.platform.dialogs.messageBox({text, QStringLiteral("Erreur"), Dialogs::Icon::Critical});
}
