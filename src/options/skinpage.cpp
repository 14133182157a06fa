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

    FileSkin_ = new FileListBox(QStringLiteral("*.drs"), this);
    FileSkin_->setObjectName(QStringLiteral("FileSkin"));
    FileSkin_->setFont(ControlLook::font(QStringLiteral("Verdana"), 8.25));
    FileSkin_->setMinimumSize(305, 170);

    lblDirSkin_ = new ClickableLabel(this);
    lblDirSkin_->setObjectName(QStringLiteral("lblDirSkin"));
    lblDirSkin_->setToolTip(QStringLiteral("Ouvrir le dossier des skins"));
    lblDirSkin_->setTextFormat(Qt::PlainText);

    auto* left = new QVBoxLayout;
    left->addLayout(title);
    left->addWidget(FileSkin_, 1);
    left->addWidget(lblDirSkin_);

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
    lblSkinNow_ = new QLabel(this);
    lblSkinNow_->setObjectName(QStringLiteral("lblSkinNow"));
    lblSkinNow_->setFrameShape(QFrame::Box);
    lblSkinNow_->setFrameShadow(QFrame::Sunken);
    lblSkinNow_->setAlignment(Qt::AlignCenter);
    lblSkinNow_->setTextFormat(Qt::PlainText);
    lblSkinNow_->setMinimumHeight(24);
    QFont nowFont = lblSkinNow_->font();
    nowFont.setBold(true);
    lblSkinNow_->setFont(nowFont);

    auto* right = new QVBoxLayout;
    right->addSpacing(title->sizeHint().height());
    right->addWidget(CmdSkinAppliquer);
    right->addWidget(CmdSkinAucun);
    right->addWidget(cmdTelSkin);
    right->addStretch(1);
    right->addWidget(CmdSkinRefresh);
    right->addSpacing(8);
    right->addWidget(lblSkinActu);
    right->addWidget(lblSkinNow_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(16);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    connect(CmdSkinAppliquer, &QPushButton::clicked, this, &SkinPage::apply);
    connect(FileSkin_, &FileListBox::fileActivated, this, &SkinPage::apply);
    connect(CmdSkinAucun, &QPushButton::clicked, this, &SkinPage::removeSkin);
    connect(CmdSkinRefresh, &QPushButton::clicked, FileSkin_, &FileListBox::refresh);
    connect(cmdTelSkin, &QPushButton::clicked, this, [this] { actions_.download(); });
    connect(lblDirSkin_, &ClickableLabel::clicked, this,
            [this] { actions_.openFolder(FileSkin_->folder()); });
}

void SkinPage::showFolder(const QString& folder) {
    FileSkin_->setFolder(folder);
    lblDirSkin_->setText(folder);
}

void SkinPage::showCurrentSkin(const QString& name) {
    lblSkinNow_->setText(name.isEmpty() ? SkinActions::noSkinText() : name);
}

QString SkinPage::currentSkinText() const {
    return lblSkinNow_->text();
}

void SkinPage::apply() {
    const auto stored = actions_.storeSkin(FileSkin_->fileName());
    if (!stored)
        return;
    // Shown as stored: an empty choice leaves the label empty until the panel opens again.
    lblSkinNow_->setText(*stored);
    actions_.preview(*stored);
}

void SkinPage::removeSkin() {
    actions_.removeSkin();
    lblSkinNow_->setText(SkinActions::noSkinText());
}
