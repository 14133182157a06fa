/*
 * Shows the program's dialogs modally through Qt, each parented to the active window and run with
 * exec(), so every call blocks until the user closes it. Message boxes get French buttons chosen
 * by the message's Buttons value. File dialogs get French labels from frenchLabels and share
 * chosenFile for the answer. Cancelling or closing gives Cancel, No or no value.
 */
#include "platform/qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// None, and any value the switch does not list, gives NoIcon.
QMessageBox::Icon toQt(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

Dialogs::Answer QtDialogs::messageBox(const Message& message) {
    // An empty title falls back on defaultTitle(); NoButton keeps Qt from adding buttons of its
    // own, so only the ones added below show.
    QMessageBox box(toQt(message.icon), message.title.isEmpty() ? defaultTitle() : message.title,
                    message.text, QMessageBox::NoButton, QApplication::activeWindow());
    // Plain text, so that a '<' in the message is shown as it is instead of being taken for
    // markup.
    box.setTextFormat(Qt::PlainText);
    if (message.buttons == Buttons::ImportCancel) {
        QPushButton* import = box.addButton(QStringLiteral("&Importer"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("&Annuler"), QMessageBox::RejectRole);
        box.setDefaultButton(message.defaultAnswer == Answer::Import ? import : cancel);
        // Escape clicks cancel, and any way of closing that is not a click on import gives Cancel.
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == import ? Answer::Import : Answer::Cancel;
    }
    if (message.buttons == Buttons::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
        box.setDefaultButton(message.defaultAnswer == Answer::Yes ? yes : no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? Answer::Yes : Answer::No;
    }
    // Any other Buttons value shows a single OK button, and the answer is Ok however the box was
    // closed.
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return Answer::Ok;
}

std::optional<QString> QtDialogs::inputBox(const QString& prompt, const QString& title,
                                           const QString& defaultText) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title.isEmpty() ? defaultTitle() : title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annuler"));
    // Cancelling gives no value, which differs from an accepted empty text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

namespace {
// The desktop's own dialog speaks the desktop's language; Qt's, used where the desktop has none, gets
// French texts like the rest of the program.
void frenchLabels(QFileDialog& dialog, const QString& accept) {
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Dossier :"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nom du fichier :"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Type de fichier :"));
    dialog.setLabelText(QFileDialog::Accept, accept);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Annuler"));
}

// The file chosen in the dialog, once it is closed by its accepting button.
std::optional<QString> chosenFile(QFileDialog& dialog) {
    // A dialog that is accepted with no file selected counts as cancelled too.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
} // namespace

std::optional<QString> QtDialogs::openFileName(const QString& title, const QString& folder,
                                               const QString& filter) {
    QFileDialog dialog(QApplication::activeWindow(), title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile: only a file that exists can be accepted.
    dialog.setFileMode(QFileDialog::ExistingFile);
    frenchLabels(dialog, QStringLiteral("&Ouvrir"));
    return chosenFile(dialog);
}

std::optional<QString> QtDialogs::saveFileName(const QString& title, const QString& suggestedPath,
                                               const QString& filter, const QString& suffix) {
    QFileDialog dialog(QApplication::activeWindow(), title, suggestedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt appends the suffix to a typed name that has none: with the suffix "txt", a typed "notes"
    // comes back as "notes.txt".
    dialog.setDefaultSuffix(suffix);
    frenchLabels(dialog, QStringLiteral("&Enregistrer"));
    return chosenFile(dialog);
}
