/*
 * Builds the fixed-size about dialog: a white window with a dark blue band across the top, a grid
 * of bell, banner and version, and a row with the maker's site link and OK. The constructor
 * creates and lays out every control, then records where the engraved rule goes; paintEvent only
 * draws that rule over the normal painting. The link goes through the Desktop passed in, which is
 * held by reference and so must outlive the dialog.
 */
#include "about/frmabout.h"

#include "look/controllook.h"

#include "about/makersite.h"
#include "about/programversion.h"
#include "look/pictures.h"
#include "platform/desktop.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

frmAbout::frmAbout(Desktop& desktop, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      desktop_(desktop) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("À propos de   I L V A N E"));
    // The palette is copied and changed, then set whole; setAutoFillBackground below is what makes
    // the white Window colour actually fill the dialog.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Black texts on the white ground, also under a dark desktop palette.
    ControlLook::setTextColour(this, Qt::black);
    setAutoFillBackground(true);

    auto* Label2 = new QLabel(QStringLiteral("Membre du groupe Velorin 2003"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(ControlLook::font(QStringLiteral("Tahoma"), 8.25, true));
    // Without auto-fill the blue Window colour set next would not be painted, and the band would
    // show the dialog's white.
    Label2->setAutoFillBackground(true);
    ControlLook::setColour(Label2, QPalette::Window, QColor(36, 64, 120));
    ControlLook::setColour(Label2, QPalette::WindowText, Qt::white);
    Label2->setMinimumHeight(20);

    auto* Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(Pictures::bell(32));
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Pictures::aboutBanner(200, 140));
    Image1->setAlignment(Qt::AlignCenter);

    auto* lblVersion = new QLabel(QStringLiteral("3.0.0"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setFont(ControlLook::font(QStringLiteral("Trebuchet MS"), 9, true));
    ControlLook::setColour(lblVersion, QPalette::WindowText, QColor(255, 0, 0));
    // The text shown is always the one from ProgramVersion; the literal given to the constructor
    // is replaced before the dialog is shown.
    lblVersion->setText(ProgramVersion::text());

    auto* Command1 = new QPushButton(MakerSite::Address, this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFlat(true);
    Command1->setCursor(Qt::PointingHandCursor);
    Command1->setAutoDefault(false);
    Command1->setToolTip(QStringLiteral("Ouvrir le site de Dorvak"));
    ControlLook::setColour(Command1, QPalette::ButtonText, QColor(0, 0, 200));
    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setMinimumWidth(80);

    auto* middle = new QGridLayout;
    middle->setContentsMargins(8, 4, 8, 0);
    middle->addWidget(Image2, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    middle->addWidget(Image1, 0, 1, Qt::AlignCenter);
    middle->addWidget(lblVersion, 0, 2, Qt::AlignCenter);
    // Only the banner's column stretches, so it takes all spare width while the bell and version
    // columns keep at least 40 pixels each.
    middle->setColumnStretch(1, 1);
    middle->setColumnMinimumWidth(0, 40);
    middle->setColumnMinimumWidth(2, 40);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 6, 8, 8);
    buttons->addWidget(Command1);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Label2);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    setFixedSize(317, 250);
    // This needs setFixedSize first, so that height() is already 250; the rule sits one pixel
    // above the button row's preferred height, e.g. a 37-pixel row puts it at 250 - 37 - 1 = 212,
    // with the white line at 213.
    ruleY_ = height() - buttons->sizeHint().height() - 1;

    // Giving this as the context ends the connection when the dialog is destroyed.
    connect(Command1, &QPushButton::clicked, this, [this] { desktop_.openDocument(MakerSite::Address); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

void frmAbout::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The engraved rule above the buttons: a shadow line and a white one under it.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // Both lines are inset 6 pixels at each end: at the fixed width of 317 they run from x = 6 to
    // x = 310.
    painter.drawLine(6, ruleY_, width() - 7, ruleY_);
    painter.setPen(QColor(236, 236, 236));
    painter.drawLine(6, ruleY_ + 1, width() - 7, ruleY_ + 1);
}
