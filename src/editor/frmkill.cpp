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
    txtDate_ = valueBox(QStringLiteral("txtDate"), Frame1);
    txtHeure_ = valueBox(QStringLiteral("txtHeure"), Frame1);
    txtMessage_ = new QPlainTextEdit(Frame1);
    txtMessage_->setObjectName(QStringLiteral("txtMessage"));
    txtMessage_->setReadOnly(true);
    txtMessage_->setFrameShape(QFrame::NoFrame);
    txtMessage_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessage_->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { color: rgb(128, 128, 0); font-weight: bold; background: transparent; }"));
    txtMessage_->setFixedHeight(72);
    Label4_ = caption(QStringLiteral("Label4"), QStringLiteral("Message :"), Frame1);
    Check1_ = new QCheckBox(QStringLiteral("Ne plus afficher cette fenêtre"), Frame1);
    Check1_->setObjectName(QStringLiteral("Check1"));
    Command1_ = new QPushButton(QStringLiteral("Oui"), Frame1);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setAutoDefault(false);
    Command2_ = new QPushButton(QStringLiteral("Non"), Frame1);
    Command2_->setObjectName(QStringLiteral("Command2"));
    Command2_->setDefault(true);
    QFont bold = Command2_->font();
    bold.setBold(true);
    Command2_->setFont(bold);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    auto* Label2 = caption(QStringLiteral("Label2"), QStringLiteral("Date :"), Frame1);
    auto* Label3 = caption(QStringLiteral("Label3"), QStringLiteral("Heure :"), Frame1);
    nameByCaption(txtDate_, Label2);
    nameByCaption(txtHeure_, Label3);
    form->addRow(Label2, txtDate_);
    form->addRow(Label3, txtHeure_);
    form->addRow(Label4_, txtMessage_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Check1_);
    buttons->addStretch(1);
    buttons->addWidget(Command1_);
    buttons->addWidget(Command2_);
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addLayout(form);
    frameLayout->addLayout(buttons);

    auto* head = new QHBoxLayout;
    head->addWidget(Image1, 0, Qt::AlignTop);
    head->addWidget(Label1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(Frame1);

    connect(Check1_, &QCheckBox::toggled, this, [this](bool ticked) { state_.SkipDeleteConfirm = ticked; });
    connect(Command1_, &QPushButton::clicked, this, [this] {
        state_.DeleteConfirmed = true;
        accept();
    });
    connect(Command2_, &QPushButton::clicked, this, [this] {
        state_.DeleteConfirmed = false;
        reject();
    });

    // Load: the row passes through the shared current record, and is shown from it.
    const DeletionPreview preview = DeletionPreview::forRow(row);
    Label4_->setText(preview.messageLabel);
    nameByCaption(txtMessage_, Label4_);
    state_.currentRecord = AlertRecord::fromTexts(preview.date, preview.time, preview.message);
    txtDate_->setText(Blanks::trimEnd(state_.currentRecord.DateField));
    txtHeure_->setText(Blanks::trimEnd(state_.currentRecord.TimeField));
    QString message = Blanks::trimEnd(state_.currentRecord.MessageField);
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtMessage_->setPlainText(message);

    Command2_->setFocus();
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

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
