/*
 * Builds the help window: the read-only usage text, a button to start the assistant, a button to
 * open the program's download page, and OK. The constructor enables the assistant button only when
 * the assistant's file exists in the application folder, and otherwise shows where to get it.
 * startWizard runs that file and closes the window only on success, then emits wizardStarted. The
 * event filter on the text's viewport keeps the keyboard focus on OK. The window deletes itself
 * when closed, and the AppContext it holds by reference must outlive it.
 */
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
    // Every path out, OK, the close button or a started assistant, goes through close(), which
    // with this attribute schedules the deletion.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* Label13 = new QLabel(QStringLiteral("COMMENT UTILISER ILVANE"), this);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setAlignment(Qt::AlignCenter);
    Label13->setFont(ControlLook::font(QStringLiteral("Trebuchet MS"), 9.75, true));

    helpText_ = new QPlainTextEdit(this);
    helpText_->setObjectName(QStringLiteral("Text1"));
    helpText_->setReadOnly(true);
    // Carriage return and line feed pairs are turned into single line feeds before the text is
    // shown.
    helpText_->setPlainText(HelpText::text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    helpText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    helpText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // NoFocus keeps Tab and clicks from giving the text the focus; the event filter below covers
    // the mouse.
    helpText_->setFocusPolicy(Qt::NoFocus);
    helpText_->setTabStopDistance(24);
    helpText_->setFont(ControlLook::font(QStringLiteral("Verdana"), 8.25));
    QPalette white = helpText_->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    helpText_->setPalette(white);
    helpText_->viewport()->setCursor(Qt::ArrowCursor);
    // Without mouse tracking the viewport gets move events only while a button is held, so the
    // filter would see far fewer of them.
    helpText_->viewport()->setMouseTracking(true);
    helpText_->viewport()->installEventFilter(this);

    wizardButton_ = new PictureButton(QStringLiteral("Wizard"), Pictures::wizard(28), this);
    wizardButton_->setObjectName(QStringLiteral("cmdHelp"));
    wizardButton_->setToolTip(QStringLiteral("Lancer l'assistant (si téléchargé)"));
    downloadLabel_ = new QLabel(this);
    downloadLabel_->setObjectName(QStringLiteral("Label1"));
    downloadLabel_->setAlignment(Qt::AlignCenter);
    downloadLabel_->setWordWrap(true);
    downloadLabel_->setTextFormat(Qt::PlainText);
    ControlLook::setColour(downloadLabel_, QPalette::WindowText, QColor(255, 0, 0));
    QFont bold = downloadLabel_->font();
    bold.setBold(true);
    downloadLabel_->setFont(bold);
    auto* cmdUpDate = new PictureButton(QStringLiteral("Mise à jour"), Pictures::download(28), this);
    cmdUpDate->setObjectName(QStringLiteral("cmdUpDate"));
    cmdUpDate->setToolTip(QStringLiteral("Télécharger la nouvelle version"));
    okButton_ = new PictureButton(QStringLiteral("Ok"), Pictures::ok(28), this);
    okButton_->setObjectName(QStringLiteral("Command1"));
    okButton_->setFont(bold);
    okButton_->setDefault(true);
    // The cast gives the braced list a single element type, so all three buttons get the same 80
    // by 60 size.
    for (QPushButton* button : {wizardButton_, static_cast<QPushButton*>(cmdUpDate), okButton_})
        button->setFixedSize(80, 60);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(wizardButton_);
    buttons->addWidget(downloadLabel_, 1);
    buttons->addWidget(cmdUpDate);
    buttons->addWidget(okButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(Label13);
    layout->addWidget(helpText_, 1);
    layout->addLayout(buttons);
    setFixedSize(474, 484);

    // The assistant can only be started when it has been downloaded beside the program's data.
    if (!context_.platform.files.exists(context_.state.AppFolder + wizardFileName())) {
        wizardButton_->setEnabled(false);
        // The label takes the stretch in the button row, so this notice fills the space between
        // the assistant and update buttons.
        downloadLabel_->setText(QStringLiteral("Téléchargez l'assistant sur ") + MakerSite::Address);
    }

    connect(wizardButton_, &QPushButton::clicked, this, &frmHelp::startWizard);
    connect(cmdUpDate, &QPushButton::clicked, this,
            [this] { context_.platform.desktop.openDocument(MakerSite::page(MakerSite::ProgramArchive)); });
    connect(okButton_, &QPushButton::clicked, this, &QDialog::close);
    okButton_->setFocus();
}

void frmHelp::startWizard() {
    // The path is quoted so that a folder with blanks stays one argument.
    const QString commandLine =
        QLatin1Char('"') + context_.state.AppFolder + wizardFileName() + QStringLiteral("\" /a");
    // The "/a" argument follows the closing quote. A refusal leaves the window open and shows its
    // reason in a critical message box.
    if (const Done started =
            context_.platform.desktop.runCommandLine(commandLine, Desktop::WindowMode::NormalWithFocus);
        started.refused()) {
        context_.platform.dialogs.messageBox(
            {QStringLiteral("Impossible de lancer l'assistant :\r\n") + started.reason(),
             Dialogs::defaultTitle(), Dialogs::Icon::Critical});
        return;
    }
    // Deletion is deferred by WA_DeleteOnClose, so the signal emitted after close() still comes
    // from a live object.
    close();
    emit wizardStarted();
}

bool frmHelp::eventFilter(QObject* watched, QEvent* event) {
    // The text never keeps the focus: Enter always closes the window.
    if (watched == helpText_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // Only the focus moves: the event is not consumed, so clicking and selecting in the
            // text keep working.
            okButton_->setFocus();
            break;
        default:
            break;
        }
    }
    // Events on other objects, and every viewport event, go on to the base class filter unchanged.
    return QDialog::eventFilter(watched, event);
}
