/*
 * Connects the editor's save button and the alert list's open, delete, click and double-click
 * signals to handlers, and filters the list's keys, pointer moves and right-button events. Opening
 * copies a row into the editor and remembers it as a ChosenAlert, so that a later save can replace
 * it wherever it stands by then. Saving and deleting both run through underLock. Under the
 * profile's lock, follower_.prepareChange first takes in outside changes, then the list model is
 * changed and the profile is rewritten from all its rows. Any message is shown only after the lock
 * is let go. removeAndRewrite ends the modification state by clearing opened_ and the list's
 * selection.
 */
#include "editor/editorcontroller.h"

#include "editor/alerteditor.h"
#include "editor/alertlistframe.h"
#include "editor/frmkill.h"
#include "editor/openingplan.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "store/alertdraft.h"
#include "store/alertlistmodel.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/blanks.h"
#include "store/profilefile.h"
#include "store/profilefollower.h"
#include "store/windows1252.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

// The QObject parent is the editor, so Qt deletes the controller together with the editor.
EditorController::EditorController(AppContext& context, AlertListModel& alerts, AlertListFrame& list,
                                   AlertEditor& editor, ProfileFollower& follower, QWidget* window)
    : QObject(&editor), context_(context), alerts_(alerts), list_(list), editor_(editor), follower_(follower),
      window_(window) {
    connect(editor_.saveButton(), &QPushButton::clicked, this, &EditorController::save);
    connect(list_.openButton(), &QPushButton::clicked, this, &EditorController::openSelected);
    connect(list_.deleteButton(), &QPushButton::clicked, this, &EditorController::deleteSelected);
    connect(list_.listView(), &QTreeView::doubleClicked, this, &EditorController::openSelected);
    connect(list_.listView(), &QTreeView::clicked, this, &EditorController::copySelectedRow);
    // Without mouse tracking the viewport would only get MouseMove while a button is held;
    // eventFilter needs every move to refresh the tooltip.
    list_.listView()->viewport()->setMouseTracking(true);
    // Three filters are installed: the viewport for pointer events, the view itself for keys, and
    // the delete button for its right-button press.
    list_.listView()->viewport()->installEventFilter(this);
    list_.listView()->installEventFilter(this);
    list_.deleteButton()->installEventFilter(this);
}

// Only Enter is consumed; every other event, including the ones acted on, goes on to the base
// filter and so still reaches its widget.
bool EditorController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_.listView() && event->type() == QEvent::KeyPress) {
        // Enter on the list is "&Ouvrir": the row under the keyboard's cursor, selected if it was not.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier other than the keypad one lets the key fall through, so Shift+Enter or
        // Ctrl+Enter keep the view's own handling while the numpad's Enter still opens.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            const QModelIndex current = list_.listView()->currentIndex();
            // openSelected works only on the selection, so a row that merely has keyboard focus is
            // selected first; with neither, openSelected shows the "nothing selected" warning.
            if (list_.selectedRow() < 0 && current.isValid())
                list_.selectRow(current.row());
            openSelected();
            // Returning true keeps the view from also acting on the Enter it has just served.
            return true;
        }
    }
    if (watched == list_.listView()->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            list_.refreshTooltip();
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            // After the release has reached the list, so that the confirmation opens on a quiet pointer.
            QTimer::singleShot(0, this, &EditorController::deleteSelected);
        }
    } else if (watched == list_.deleteButton() && event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // Deferred like the list's right click; deleteWithConfirmationBack clears
        // SkipDeleteConfirm, so this path always shows frmKill when a row is selected.
        QTimer::singleShot(0, this, &EditorController::deleteWithConfirmationBack);
    }
    return QObject::eventFilter(watched, event);
}

// --- Opening ---

void EditorController::openSelected() {
    // A row below zero means no selection; the warning is shown and the editor is left as it was.
    const int row = list_.selectedRow();
    if (row < 0) {
        context_.platform.dialogs.messageBox(
            {NothingSelected, QStringLiteral("Ilvane"), Dialogs::Icon::Warning});
        return;
    }
    // The editor is filled first, then the row is remembered, then the editor switches to
    // "Modifier"; saveHolding later reads isModifying and opened_ together.
    editor_.applyOpening(OpeningPlan::forRow(alerts_.row(row)));
    opened_ = ChosenAlert(alerts_, row);
    editor_.startModifying();
}

// Without a selection nothing is copied and the shared current record keeps its previous texts.
void EditorController::copySelectedRow() {
    const int row = list_.selectedRow();
    if (row < 0)
        return;
    const AlertRow& selected = alerts_.row(row);
    // The date, time and message are trimmed of blanks before they go into the shared record that
    // other windows read.
    context_.state.currentRecord = AlertRecord::fromTexts(
        Blanks::trim(selected.date), Blanks::trim(selected.time), Blanks::trim(selected.message));
}

// --- Saving ---

void EditorController::save() {
    // The editor's state is checked first; a refusal shows its reason as information and nothing
    // is locked or written.
    const EditorState state = editor_.state();
    if (const Done checked = AlertDraft::check(state); checked.refused()) {
        context_.platform.dialogs.messageBox(
            {checked.reason(), QStringLiteral("Ilvane"), Dialogs::Icon::Information});
        return;
    }
    // Declining to store the characters the profile cannot hold stops the save before the lock is
    // taken.
    if (!acceptUnstorable(AlertDraft::recordMessage(state)))
        return;
    // The lambda captures state by reference; underLock calls it before returning, so the
    // reference is still alive.
    underLock([&](const ProfileLock& held) { return saveHolding(held, state); });
}

EditorController::Told EditorController::saveHolding(const ProfileLock& held, const EditorState& state) {
    // Another program may have changed the file since the list was read: its alerts are taken in first.
    if (const Done prepared = follower_.prepareChange(); prepared.refused())
        return Dialogs::Message{prepared.reason(), QStringLiteral("Ilvane"), Dialogs::Icon::Warning};

    // The opened alert is replaced without confirmation, wherever it stands in the file now.
    const bool modifying = editor_.isModifying();
    // replaced is -1 when the editor is not modifying or when the opened alert is no longer in the
    // reloaded list; the save then adds a row.
    const int replaced = modifying ? opened_.rowIn(alerts_) : -1;
    // The file's count is a 16-bit number: a list that would outgrow it is refused before it changes.
    if (alerts_.rowCount() + (replaced >= 0 ? 0 : 1) > ProfileFile::MaxAlerts)
        return Dialogs::Message{
            QStringLiteral("Ce profil contient déjà %1 ilvanes, le plus grand nombre qu'il puisse contenir : "
                           "cette ilvane n'a pas été enregistrée.")
                .arg(ProfileFile::MaxAlerts),
            QStringLiteral("Ilvane"), Dialogs::Icon::Warning};

    // The new row always goes to the end, even for a replacement. Because it goes after every
    // existing row, the index replaced still points at the old alert when removeAndRewrite removes
    // it.
    alerts_.appendRow(AlertDraft::newRow(state, context_.platform.clock.now().date()));
    // The beep sounds before the rewrite, whether or not the write then succeeds.
    context_.platform.desktop.beep();
    // When modifying with replaced at -1, removeAndRewrite removes nothing but still ends the
    // modification state and clears the selection.
    const Done rewritten = modifying ? removeAndRewrite(held, replaced) : rewriteProfile(held);
    if (rewritten.refused())
        return writeFailure(rewritten.reason());
    // The editor's inputs are emptied only after a successful write, so a failed save leaves the
    // typed alert in place.
    editor_.emptyInputs();
    return std::nullopt;
}

// With no unstorable characters there is no question. Otherwise No is the default answer, so only
// an explicit Yes lets the save go on.
bool EditorController::acceptUnstorable(const QString& message) {
    const QStringList characters = Windows1252::unstorable(message);
    if (characters.isEmpty())
        return true;
    return context_.platform.dialogs.messageBox({unstorableQuestion(characters), QStringLiteral("Ilvane"),
                                                 Dialogs::Icon::Question, Dialogs::Buttons::YesNo,
                                                 Dialogs::Answer::No}) == Dialogs::Answer::Yes;
}

// The offending characters are listed separated by spaces, after a CRLF line break that matches
// the program's other messages.
QString EditorController::unstorableQuestion(const QStringList& characters) {
    return QStringLiteral("Le profil ne peut pas conserver ces caractères, qui y deviendront « ? » : %1\r\n"
                          "Enregistrer quand même ?")
        .arg(characters.join(QLatin1Char(' ')));
}

// --- Deleting ---

void EditorController::deleteSelected() {
    // selectedRow may be -1; deleteRow then has no target, and with confirmation asked for it
    // shows nothing and deletes nothing.
    deleteRow(list_.selectedRow(), context_.state.SkipDeleteConfirm ? Confirmation::Skip : Confirmation::Ask);
}

void EditorController::deleteWithConfirmationBack() {
    // Clearing the flag before deleting makes the confirmation appear again; its checkbox can set
    // the flag back.
    context_.state.SkipDeleteConfirm = false;
    deleteSelected();
}

void EditorController::deleteRow(int row, Confirmation confirmation) {
    // Followed through the confirmation and through a fresh reading of the file, while the program's
    // timers run: the confirmed alert, wherever it stands then, or nothing when it has gone.
    const ChosenAlert target = row >= 0 ? ChosenAlert(alerts_, row) : ChosenAlert();
    if (confirmation == Confirmation::Ask) {
        // The row shown in frmKill is looked up again at that point. If it has gone, a null row
        // makes frmKill::confirm refuse without opening a window.
        const int shownRow = target.rowIn(alerts_);
        const std::optional<AlertRow> shown =
            shownRow >= 0 ? std::optional(alerts_.row(shownRow)) : std::nullopt;
        if (!frmKill::confirm(context_.state, shown ? &*shown : nullptr, window_))
            return;
    }
    // With Skip and no selection the target is unset, and deleteHolding does not treat that as a
    // vanished alert.
    underLock([&](const ProfileLock& held) { return deleteHolding(held, target); });
}

// prepareChange may reload the list, so the target's row is looked up only after it.
EditorController::Told EditorController::deleteHolding(const ProfileLock& held, const ChosenAlert& target) {
    if (const Done prepared = follower_.prepareChange(); prepared.refused())
        return Dialogs::Message{prepared.reason(), QStringLiteral("Ilvane"), Dialogs::Icon::Warning};
    const int row = target.rowIn(alerts_);
    // A target that was set but is missing after the reload means another program removed or
    // changed it; the user is told and the file is left untouched.
    if (target.isSet() && row < 0)
        return Dialogs::Message{DeletedAlertGone, QStringLiteral("Ilvane"), Dialogs::Icon::Information};
    if (const Done rewritten = removeAndRewrite(held, row); rewritten.refused())
        return writeFailure(rewritten.reason());
    return std::nullopt;
}

// The steps run in order: remove, clear the selection, rewrite, then reset the save caption and
// opened_. The last two happen even when the rewrite is refused.
Done EditorController::removeAndRewrite(const ProfileLock& held, int row) {
    if (row >= 0)
        alerts_.removeAlertRow(row);
    list_.clearSelection();
    Done rewritten = rewriteProfile(held);
    editor_.setSaveCaption(AlertEditor::AfterDeletionSaveCaption);
    opened_ = ChosenAlert();
    return rewritten;
}

// The file is rewritten from every row of the model, not just the changed one.
Done EditorController::rewriteProfile(const ProfileLock& held) {
    ProfileVersion written;
    Done rewritten = ProfileFile(context_.platform.files, context_.state.profilePath())
                         .RewriteProfileFromList(held, alerts_.rows(), &written);
    // The follower is given the written version only when the write succeeded.
    if (rewritten)
        follower_.rewritten(written);
    return rewritten;
}

// The inner block ends the lifetime of held before any message box opens, as Told requires, so
// another writer is not kept waiting on a dialog.
void EditorController::underLock(const std::function<Told(const ProfileLock&)>& change) {
    Told told;
    {
        const Refusable<ProfileLock> held =
            ProfileLock::take(context_.platform.files, context_.state.profilePath());
        // When the lock cannot be taken, the change never runs, and its refusal becomes a warning
        // shown after the block.
        told = held ? change(*held)
                    : Told(Dialogs::Message{held.reason(), QStringLiteral("Ilvane"), Dialogs::Icon::Warning});
    }
    if (told)
        context_.platform.dialogs.messageBox(*told);
}

// The system's error text is placed on its own line under a fixed French heading, with a critical
// icon and the title "Erreur".
Dialogs::Message EditorController::writeFailure(const QString& error) {
    return {QStringLiteral("Une erreur est survenue :\r\n") + error, QStringLiteral("Erreur"),
            Dialogs::Icon::Critical};
}
