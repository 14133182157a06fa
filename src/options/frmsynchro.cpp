/*
 * Builds the sync dialog for one profile and drives SyncActions from it. The constructor lays out
 * the address, user and password fields, the last-result box and four buttons, then calls
 * showState to fill them from actions_.state(). synchronize sends changed connection details to
 * actions_.apply before running runSync. runSync, stopSyncing and apply finish through callbacks
 * that may arrive after the dialog is gone, so each captures a QPointer and returns early once it
 * is null. setBusy disables the inputs while a request is outstanding, and showState runs again
 * when the request ends, so the controls then show what SyncActions reports.
 */
#include "options/frmsynchro.h"

#include "options/syncactions.h"
#include "platform/dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

frmSynchro::frmSynchro(SyncActions& actions, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), actions_(actions), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmSynchro"));
    // The profile name is read once, at construction; the title does not follow later changes.
    setWindowTitle(QStringLiteral("Synchronisation du profil « %1 »").arg(actions_.profileName()));

    addressBox_ = new QLineEdit(this);
    addressBox_->setObjectName(QStringLiteral("txtAdresse"));
    addressBox_->setPlaceholderText(QStringLiteral("https://… (l'agenda, ou le serveur)"));
    addressBox_->setMinimumWidth(380);
    userBox_ = new QLineEdit(this);
    userBox_->setObjectName(QStringLiteral("txtUtilisateur"));
    userBox_->setPlaceholderText(QStringLiteral("aucun"));
    passwordBox_ = new QLineEdit(this);
    passwordBox_->setObjectName(QStringLiteral("txtMotDePasse"));
    // The box is never filled from stored state: showState clears it each time it runs.
    passwordBox_->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Adresse de l'agenda :"), addressBox_);
    form->addRow(QStringLiteral("Nom d'utilisateur :"), userBox_);
    form->addRow(QStringLiteral("Mot de passe :"), passwordBox_);

    resultBox_ = new QPlainTextEdit(this);
    resultBox_->setObjectName(QStringLiteral("txtResultat"));
    resultBox_->setReadOnly(true);
    resultBox_->setMinimumHeight(150);
    auto* resultTitle = new QLabel(QStringLiteral("Dernier résultat :"), this);
    resultTitle->setBuddy(resultBox_);

    syncButton_ = new QPushButton(QStringLiteral("&Synchroniser maintenant"), this);
    syncButton_->setObjectName(QStringLiteral("cmdSynchroniser"));
    // As the default button, Enter in any field triggers synchronize.
    syncButton_->setDefault(true);
    stopButton_ = new QPushButton(QStringLiteral("&Ne plus synchroniser"), this);
    stopButton_->setObjectName(QStringLiteral("cmdNePlusSynchroniser"));
    restoreButton_ = new QPushButton(QStringLiteral("&Rétablir les versions écartées"), this);
    restoreButton_->setObjectName(QStringLiteral("cmdRetablir"));
    restoreButton_->setToolTip(
        QStringLiteral("Remet dans le profil, comme nouvelles ilvanes, les versions de cet ordinateur qu'un "
                       "conflit a écartées"));
    closeButton_ = new QPushButton(QStringLiteral("&Fermer"), this);
    closeButton_->setObjectName(QStringLiteral("cmdFermer"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(syncButton_);
    buttons->addWidget(stopButton_);
    buttons->addWidget(restoreButton_);
    // The stretch keeps Fermer apart on the right, away from the three action buttons.
    buttons->addStretch(1);
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(resultTitle);
    // Stretch factor 1 gives the result box any extra height when the dialog is enlarged.
    layout->addWidget(resultBox_, 1);
    layout->addLayout(buttons);

    connect(syncButton_, &QPushButton::clicked, this, &frmSynchro::synchronize);
    connect(stopButton_, &QPushButton::clicked, this, &frmSynchro::stopSyncing);
    connect(restoreButton_, &QPushButton::clicked, this, &frmSynchro::restore);
    // Fermer only accepts the dialog and calls nothing on actions_.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
    // Fills the fields from the saved state before the dialog is first shown.
    showState();
}

// With no saved state (nullopt), the address and user are emptied, Ne plus synchroniser is
// disabled and the restore button is hidden. describe is still called and receives the nullopt.
// The keychain hint appears only when a saved, non-empty user exists.
void frmSynchro::showState() {
    const std::optional<SyncState> state = actions_.state();
    addressBox_->setText(state ? state->address : QString());
    userBox_->setText(state ? state->user : QString());
    passwordBox_->clear();
    passwordBox_->setPlaceholderText(
        state && !state->user.isEmpty() ? QStringLiteral("gardé dans le trousseau du bureau") : QString());
    resultBox_->setPlainText(actions_.describe(state));
    stopButton_->setEnabled(state.has_value());
    // The button is visible only when a state exists and its kept list is not empty.
    restoreButton_->setVisible(state && !state->kept.isEmpty());
}

// closeButton_ is left out of the list, so the dialog can still be closed while a request runs. On
// false, the result text is not restored here; every caller runs showState right after.
void frmSynchro::setBusy(bool busy) {
    for (QWidget* control : {static_cast<QWidget*>(addressBox_), static_cast<QWidget*>(userBox_),
                             static_cast<QWidget*>(passwordBox_), static_cast<QWidget*>(syncButton_),
                             static_cast<QWidget*>(stopButton_), static_cast<QWidget*>(restoreButton_)})
        control->setEnabled(!busy);
    if (busy)
        resultBox_->setPlainText(QStringLiteral("Synchronisation en cours…"));
}

void frmSynchro::synchronize() {
    const std::optional<SyncState> state = actions_.state();
    const QString address = addressBox_->text().trimmed();
    const QString user = userBox_->text().trimmed();
    const bool changed =
        !state || state->address != address || state->user != user || !passwordBox_->text().isEmpty();
    if (!changed)
        return runSync(false);
    setBusy(true);
    // address and user are captured by value, so the callback keeps the typed text even after the
    // fields are reset.
    QPointer<frmSynchro> window(this);
    // The password is passed untrimmed, unlike the address and the user.
    actions_.apply(address, user, passwordBox_->text(),
                   [window, address, user](const Refusable<QUrl>& found) {
                       if (!window)
                           return;
                       if (found.refused()) {
                           // What the user typed stays, to be corrected.
                           window->setBusy(false);
                           // showState resets every field to the saved state and empties the
                           // password, so only the address and the user are written back below.
                           window->showState();
                           window->addressBox_->setText(address);
                           window->userBox_->setText(user);
                           window->dialogs_.messageBox(
                               {found.reason(), QStringLiteral("Synchronisation"), Dialogs::Icon::Warning});
                           return;
                       }
                       // runSync sets busy again itself; the controls stay disabled between the
                       // two requests because setBusy(false) is not called here.
                       window->runSync(false);
                   });
}

// The first attempt passes false. When SyncActions refuses with the Confirmation cause, the user
// is asked, with Non as the default; Oui reruns with true. Any other outcome gets no message box:
// the dialog just reloads through showState.
void frmSynchro::runSync(bool allowManyDeletions) {
    setBusy(true);
    QPointer<frmSynchro> window(this);
    actions_.syncNow(
        [window](const Refusable<SyncResult>& result) {
            if (!window)
                return;
            window->setBusy(false);
            window->showState();
            if (result.refused() && result.refusal().cause == Refusal::Cause::Confirmation) {
                const Dialogs::Answer answer = window->dialogs_.messageBox(
                    {result.reason() + QStringLiteral("\r\n\r\nSupprimer quand même ?"),
                     QStringLiteral("Synchronisation"), Dialogs::Icon::Question, Dialogs::Buttons::YesNo,
                     Dialogs::Answer::No});
                // window is checked again because the modal question runs an event loop, and the
                // dialog may be destroyed during it.
                if (window && answer == Dialogs::Answer::Yes)
                    window->runSync(true);
            }
        },
        allowManyDeletions);
}

// Stops syncing for this profile through actions_.stop. The dialog reloads first, and a refusal is
// then shown as an error.
void frmSynchro::stopSyncing() {
    setBusy(true);
    QPointer<frmSynchro> window(this);
    actions_.stop([window](const Done& stopped) {
        if (!window)
            return;
        window->setBusy(false);
        window->showState();
        if (stopped.refused())
            window->dialogs_.messageBox(
                {stopped.reason(), QStringLiteral("Erreur"), Dialogs::Icon::Critical});
    });
}

// Runs synchronously, without setBusy. showState runs on both outcomes, so the restore button's
// visibility follows the kept list as it is afterwards.
void frmSynchro::restore() {
    if (const Done restored = actions_.restoreSetAside(); restored.refused())
        dialogs_.messageBox({restored.reason(), QStringLiteral("Erreur"), Dialogs::Icon::Critical});
    showState();
}
