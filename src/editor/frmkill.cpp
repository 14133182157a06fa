/*
 * Builds a modal confirmation dialog for deleting one alert, whose answer travels through AppState
 * rather than the dialog's result. The constructor clears DeleteConfirmed and shows the row's
 * date, time and message, passing them through DeletionPreview and the shared currentRecord. Oui
 * and Non set DeleteConfirmed and close the dialog, while the checkbox writes SkipDeleteConfirm as
 * soon as it is toggled. done makes any other way of closing leave false. confirm runs the dialog
 * and reads the answer, and without a row it returns false and shows nothing.
 */
#include "editor/frmkill.h"

#include "editor/deletionpreview.h"
#include "store/appstate.h"
#include "store/blanks.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Read-only, frameless, centred value boxes with bold green text on a transparent ground.
QLineEdit* valueBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFrame(false);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(
        QStringLiteral("QLineEdit { color: rgb(0, 128, 0); font-weight: bold; background: transparent; }"));
    return box;
}

QLabel* caption(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A value is named by its caption, without the colon: "Date :" names "Date".
void nameByCaption(QWidget* value, const QLabel* caption) {
    // For example, "Heure :" loses its colon to give "Heure ", and trimming leaves "Heure".
    QString name = caption->text();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    value->setAccessibleName(name.trimmed());
}

} // namespace

frmKill::frmKill(AppState& state, const AlertRow& row, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), state_(state) {
    setObjectName(QStringLiteral("frmKill"));
    setWindowTitle(QStringLiteral("Confirmation"));
    setModal(true);
    // Clears the previous deletion's answer, so that only this window's choice is read.
    state_.DeleteConfirmed.reset();

    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto* Label1 =
        new QLabel(QStringLiteral("Etes-vous sûr de vouloir supprimer le message suivant ?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));

    auto* Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    dateBox_ = valueBox(QStringLiteral("txtDate"), Frame1);
    timeBox_ = valueBox(QStringLiteral("txtHeure"), Frame1);
    messageBox_ = new QPlainTextEdit(Frame1);
    messageBox_->setObjectName(QStringLiteral("txtMessage"));
    messageBox_->setReadOnly(true);
    messageBox_->setFrameShape(QFrame::NoFrame);
    // The scroll bar is always shown, so a long message visibly scrolls within the fixed 72-pixel
    // height.
    messageBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    messageBox_->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { color: rgb(128, 128, 0); font-weight: bold; background: transparent; }"));
    messageBox_->setFixedHeight(72);
    messageCaption_ = caption(QStringLiteral("Label4"), QStringLiteral("Message :"), Frame1);
    skipConfirmationBox_ = new QCheckBox(QStringLiteral("Ne plus afficher cette fenêtre"), Frame1);
    skipConfirmationBox_->setObjectName(QStringLiteral("Check1"));
    yesButton_ = new QPushButton(QStringLiteral("Oui"), Frame1);
    yesButton_->setObjectName(QStringLiteral("Command1"));
    yesButton_->setAutoDefault(false);
    noButton_ = new QPushButton(QStringLiteral("Non"), Frame1);
    noButton_->setObjectName(QStringLiteral("Command2"));
    // Non is the default button, bold and given focus, so Enter or a hurried keypress answers no.
    noButton_->setDefault(true);
    QFont bold = noButton_->font();
    bold.setBold(true);
    noButton_->setFont(bold);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    auto* Label2 = caption(QStringLiteral("Label2"), QStringLiteral("Date :"), Frame1);
    auto* Label3 = caption(QStringLiteral("Label3"), QStringLiteral("Heure :"), Frame1);
    nameByCaption(dateBox_, Label2);
    nameByCaption(timeBox_, Label3);
    form->addRow(Label2, dateBox_);
    form->addRow(Label3, timeBox_);
    form->addRow(messageCaption_, messageBox_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(skipConfirmationBox_);
    buttons->addStretch(1);
    buttons->addWidget(yesButton_);
    buttons->addWidget(noButton_);
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addLayout(form);
    frameLayout->addLayout(buttons);

    auto* head = new QHBoxLayout;
    head->addWidget(Image1, 0, Qt::AlignTop);
    head->addWidget(Label1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(Frame1);

    // The skip flag changes as soon as the box is ticked, even if the user then answers Non.
    connect(skipConfirmationBox_, &QCheckBox::toggled, this,
            [this](bool ticked) { state_.SkipDeleteConfirm = ticked; });
    connect(yesButton_, &QPushButton::clicked, this, [this] {
        state_.DeleteConfirmed = true;
        accept();
    });
    connect(noButton_, &QPushButton::clicked, this, [this] {
        state_.DeleteConfirmed = false;
        reject();
    });

    // Load: the row passes through the shared current record, and is shown from it.
    const DeletionPreview preview = DeletionPreview::forRow(row);
    messageCaption_->setText(preview.messageLabel);
    nameByCaption(messageBox_, messageCaption_);
    // The shared current record is overwritten with this row; the boxes then show its fields with
    // trailing blanks removed.
    state_.currentRecord = AlertRecord::fromTexts(preview.date, preview.time, preview.message);
    dateBox_->setText(Blanks::trimEnd(state_.currentRecord.DateField));
    timeBox_->setText(Blanks::trimEnd(state_.currentRecord.TimeField));
    QString message = Blanks::trimEnd(state_.currentRecord.MessageField);
    // The stored message uses CRLF line ends, which become single newlines for the plain text box.
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    messageBox_->setPlainText(message);

    noButton_->setFocus();
    // The size follows the content but is at least 400 pixels wide, and the user cannot resize the
    // window.
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

// exec blocks until the window closes; a missing answer counts as no.
bool frmKill::confirm(AppState& state, const AlertRow* row, QWidget* parent) {
    if (!row) {
        state.DeleteConfirmed = false;
        return false;
    }
    frmKill window(state, *row, parent);
    window.exec();
    return state.DeleteConfirmed.value_or(false);
}

void frmKill::done(int result) {
    // However the window closes, it never leaves the answer empty.
    if (!state_.DeleteConfirmed)
        state_.DeleteConfirmed = false;
    QDialog::done(result);
}
