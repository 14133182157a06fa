/*
 * Builds the Skin group box: a title with a palette picture, a list of ".drs" files with their
 * folder's path beneath it, and a column of buttons above the active skin's name. Apply, from the
 * button or from activating a file in the list, sends the list's selected name to
 * SkinActions::storeSkin. Unless that is refused, it shows the stored value and starts the
 * preview. No skin goes through SkinActions::removeSkin and resets the label. The host fills the
 * list and the label through showFolder and showCurrentSkin. The page keeps no state besides its
 * widgets.
 */
#include "options/skinpage.h"

#include "look/controllook.h"

#include "look/pictures.h"
#include "options/clickablelabel.h"
#include "options/filelistbox.h"
#include "options/pagebutton.h"
#include "options/skinactions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SkinPage::SkinPage(SkinActions& actions, QWidget* parent)
    : QGroupBox(QStringLiteral("Skin"), parent), actions_(actions) {
    setObjectName(QStringLiteral("FrameSkin"));

    auto* title = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(Pictures::palette(24));
    title->addWidget(picture);
    auto* lblChoixSkin = new QLabel(QStringLiteral("Choisissez votre skin :"), this);
    lblChoixSkin->setObjectName(QStringLiteral("lblChoixSkin"));
    title->addWidget(lblChoixSkin, 1);

    // The list only offers files matching "*.drs". It is given its folder by showFolder.
    skinList_ = new FileListBox(QStringLiteral("*.drs"), this);
    skinList_->setObjectName(QStringLiteral("FileSkin"));
    skinList_->setFont(ControlLook::font(QStringLiteral("Verdana"), 8.25));
    skinList_->setMinimumSize(305, 170);

    skinFolderLabel_ = new ClickableLabel(this);
    skinFolderLabel_->setObjectName(QStringLiteral("lblDirSkin"));
    skinFolderLabel_->setToolTip(QStringLiteral("Ouvrir le dossier des skins"));
    // Plain text, so a folder path holding characters such as '<' or '&' is shown as written
    // rather than read as rich text. The same holds for skin names in the label below.
    skinFolderLabel_->setTextFormat(Qt::PlainText);

    auto* left = new QVBoxLayout;
    left->addLayout(title);
    left->addWidget(skinList_, 1);
    left->addWidget(skinFolderLabel_);

    auto* CmdSkinAppliquer =
        pageButton(QStringLiteral("CmdSkinAppliquer"), QStringLiteral("&Appliquer"), this);
    CmdSkinAppliquer->setIcon(QIcon(Pictures::ok(16)));
    QFont bold = CmdSkinAppliquer->font();
    bold.setBold(true);
    CmdSkinAppliquer->setFont(bold);
    auto* CmdSkinAucun = pageButton(QStringLiteral("CmdSkinAucun"), QStringLiteral("A&ucun Skin"), this);
    auto* cmdTelSkin =
        pageButton(QStringLiteral("cmdTelSkin"), QStringLiteral("Télécharger les skins"), this);
    cmdTelSkin->setIcon(QIcon(Pictures::download(16)));
    auto* CmdSkinRefresh = pageButton(QStringLiteral("CmdSkinRefresh"), QStringLiteral("A&ctualiser"), this);

    auto* lblSkinActu = new QLabel(QStringLiteral("Actuel :"), this);
    lblSkinActu->setObjectName(QStringLiteral("lblSkinActu"));
    activeSkinLabel_ = new QLabel(this);
    activeSkinLabel_->setObjectName(QStringLiteral("lblSkinNow"));
    activeSkinLabel_->setFrameShape(QFrame::Box);
    activeSkinLabel_->setFrameShadow(QFrame::Sunken);
    activeSkinLabel_->setAlignment(Qt::AlignCenter);
    activeSkinLabel_->setTextFormat(Qt::PlainText);
    activeSkinLabel_->setMinimumHeight(24);
    QFont nowFont = activeSkinLabel_->font();
    nowFont.setBold(true);
    activeSkinLabel_->setFont(nowFont);

    auto* right = new QVBoxLayout;
    // A gap as tall as the title row lines the first button up with the top of the list rather
    // than with the title.
    right->addSpacing(title->sizeHint().height());
    right->addWidget(CmdSkinAppliquer);
    right->addWidget(CmdSkinAucun);
    right->addWidget(cmdTelSkin);
    right->addStretch(1);
    right->addWidget(CmdSkinRefresh);
    right->addSpacing(8);
    right->addWidget(lblSkinActu);
    right->addWidget(activeSkinLabel_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(16);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // Both connections run the same apply, which takes no argument and reads skinList_->fileName()
    // itself.
    connect(CmdSkinAppliquer, &QPushButton::clicked, this, &SkinPage::apply);
    connect(skinList_, &FileListBox::fileActivated, this, &SkinPage::apply);
    connect(CmdSkinAucun, &QPushButton::clicked, this, &SkinPage::removeSkin);
    // Refresh only reloads the list; the active skin label is left as it is.
    connect(CmdSkinRefresh, &QPushButton::clicked, skinList_, &FileListBox::refresh);
    connect(cmdTelSkin, &QPushButton::clicked, this, [this] { actions_.download(); });
    // The folder opened is the one the list reports at click time, so it follows the last
    // showFolder call.
    connect(skinFolderLabel_, &ClickableLabel::clicked, this,
            [this] { actions_.openFolder(skinList_->folder()); });
}

void SkinPage::showFolder(const QString& folder) {
    skinList_->setFolder(folder);
    skinFolderLabel_->setText(folder);
}

void SkinPage::showCurrentSkin(const QString& name) {
    // An empty name shows noSkinText(), so after this call the label is never blank.
    activeSkinLabel_->setText(name.isEmpty() ? SkinActions::noSkinText() : name);
}

QString SkinPage::currentSkinText() const {
    // Returns the label as shown: "Aucun Skin" rather than an empty string when showCurrentSkin
    // got an empty name or removeSkin ran.
    return activeSkinLabel_->text();
}

void SkinPage::apply() {
    // An empty fileName() (nothing selected) is still passed on. storeSkin reports any refusal to
    // the user itself, so returning here needs no message.
    const Refusable<QString> stored = actions_.storeSkin(skinList_->fileName());
    if (stored.refused())
        return;
    // Shown as stored: an empty choice leaves the label empty until the panel opens again.
    activeSkinLabel_->setText(*stored);
    // The preview gets the trimmed stored value rather than the raw selection, so the label and
    // the popup show the same name.
    actions_.preview(*stored);
}

void SkinPage::removeSkin() {
    actions_.removeSkin();
    // removeSkin returns nothing, so the label switches to "Aucun Skin" whatever happened.
    activeSkinLabel_->setText(SkinActions::noSkinText());
}
