#include "about/frmhelp.h"

#include "look/controllook.h"

#include "about/helptext.h"
#include "about/makersite.h"
#include "look/picturebutton.h"
#include "look/pictures.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/filesystem.h"
#include "platform/platform.h"
#include "store/appcontext.h"
#include "store/appstate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

frmHelp::frmHelp(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      context_(context) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Dorvak     -     Aide"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* Label13 = new QLabel(QStringLiteral("COMMENT UTILISER ILVANE"), this);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setAlignment(Qt::AlignCenter);
    Label13->setFont(ControlLook::font(QStringLiteral("Trebuchet MS"), 9.75, true));

    Text1_ = new QPlainTextEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setReadOnly(true);
    Text1_->setPlainText(HelpText::text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1_->setFocusPolicy(Qt::NoFocus);
    Text1_->setTabStopDistance(24);
    Text1_->setFont(ControlLook::font(QStringLiteral("Verdana"), 8.25));
    QPalette white = Text1_->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    Text1_->setPalette(white);
    Text1_->viewport()->setCursor(Qt::ArrowCursor);
    Text1_->viewport()->setMouseTracking(true);
    Text1_->viewport()->installEventFilter(this);

    cmdHelp_ = new PictureButton(QStringLiteral("Wizard"), Pictures::wizard(28), this);
    cmdHelp_->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp_->setToolTip(QStringLiteral("Lancer l'assistant (si téléchargé)"));
    Label1_ = new QLabel(this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setAlignment(Qt::AlignCenter);
    Label1_->setWordWrap(true);
    Label1_->setTextFormat(Qt::PlainText);
    ControlLook::setColour(Label1_, QPalette::WindowText, QColor(255, 0, 0));
    QFont bold = Label1_->font();
    bold.setBold(true);
    Label1_->setFont(bold);
    auto* cmdUpDate = new PictureButton(QStringLiteral("Mise à jour"), Pictures::download(28), this);
    cmdUpDate->setObjectName(QStringLiteral("cmdUpDate"));
    cmdUpDate->setToolTip(QStringLiteral("Télécharger la nouvelle version"));
    Command1_ = new PictureButton(QStringLiteral("Ok"), Pictures::ok(28), this);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setFont(bold);
    Command1_->setDefault(true);
    for (QPushButton* button : {cmdHelp_, static_cast<QPushButton*>(cmdUpDate), Command1_})
        button->setFixedSize(80, 60);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp_);
    buttons->addWidget(Label1_, 1);
    buttons->addWidget(cmdUpDate);
    buttons->addWidget(Command1_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(Label13);
    layout->addWidget(Text1_, 1);
    layout->addLayout(buttons);
    setFixedSize(474, 484);

    // The assistant can only be started when it has been downloaded beside the program's data.
    if (!context_.platform.files.exists(context_.state.AppFolder + wizardFileName())) {
        cmdHelp_->setEnabled(false);
        Label1_->setText(QStringLiteral("Téléchargez l'assistant sur ") + MakerSite::Address);
    }

    connect(cmdHelp_, &QPushButton::clicked, this, &frmHelp::startWizard);
    connect(cmdUpDate, &QPushButton::clicked, this,
            [this] { context_.platform.desktop.openDocument(MakerSite::page(MakerSite::ProgramArchive)); });
    connect(Command1_, &QPushButton::clicked, this, &QDialog::close);
    Command1_->setFocus();
}

void frmHelp::startWizard() {
    // The path is quoted so that a folder with blanks stays one argument.
    const QString commandLine =
        QLatin1Char('"') + context_.state.AppFolder + wizardFileName() + QStringLiteral("\" /a");
    if (const FileError error =
            context_.platform.desktop.runCommandLine(commandLine, Desktop::WindowMode::NormalWithFocus)) {
        context_.platform.dialogs.messageBox(
            {QStringLiteral("Impossible de lancer l'assistant :\r\n") + *error, Dialogs::defaultTitle(),
             Dialogs::Icon::Critical});
        return;
    }
    close();
    emit wizardStarted();
}

bool frmHelp::eventFilter(QObject* watched, QEvent* event) {
    // The text never keeps the focus: Enter always closes the window.
    if (watched == Text1_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            Command1_->setFocus();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
