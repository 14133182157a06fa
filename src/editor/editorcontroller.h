#pragma once

#include "platform/dialogs.h"
#include "platform/filesystem.h"
#include "store/chosenalert.h"

#include <QObject>
#include <QPersistentModelIndex>

#include <functional>
#include <optional>

struct AppContext;
struct EditorState;
class ProfileLock;
class AlertEditor;
class AlertListFrame;
class AlertListModel;
class ProfileFollower;
class QWidget;

// What the editor does with the alert list: opening the selected alert, saving the editor's alert (or
// replacing the opened one), deleting the selected alert, and the list's pointer events. Every change of
// the list rewrites the profile file from it.
class EditorController final : public QObject {
    Q_OBJECT
public:
    EditorController(AppContext& context, AlertListModel& alerts, AlertListFrame& list, AlertEditor& editor,
                     ProfileFollower& follower, QWidget* window);

    // "&Ouvrir" and a double click: the selected row into the editor, which switches to "Modifier".
    void openSelected();
    // The save button: a new row, or the opened alert replaced, and the profile rewritten.
    void save();
    // "&Supprimer" and a right-button release over the list: the selected row, after the confirmation.
    void deleteSelected();
    // A right-button press on "&Supprimer": the confirmation is switched back on, then the deletion.
    void deleteWithConfirmationBack();
    // A click on a row: its texts into the shared current record.
    void copySelectedRow();

    // Whether a deletion asks the user first (frmKill).
    enum class Confirmation { Ask, Skip };

    // The row that "Modifier" replaces, as the list has followed it; invalid when none was opened or the
    // list does not hold it now.
    const QPersistentModelIndex& openedRow() const { return opened_.index(); }

    static inline const QString NothingSelected = QStringLiteral("Aucune ilvane est sélectionnée");
    static inline const QString DeletedAlertGone = QStringLiteral(
        "Cette ilvane n'est plus dans le profil : un autre programme l'a modifiée ou supprimée "
        "entre-temps.\r\nRien n'a été supprimé.");
    // Asks before a save turns characters that the profile cannot hold into "?".
    static QString unstorableQuestion(const QStringList& characters);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a change under the profile's lock has to tell the user once the lock is let go: no window
    // opens while another writer waits for it.
    using Told = std::optional<Dialogs::Message>;

    // The save's work under the profile's lock.
    Told saveHolding(const ProfileLock& held, const EditorState& state);
    // The user's deletion: the confirmation when asked for, then the confirmed alert removed from the list
    // as the file holds it now (none when -1, nothing when it has gone meanwhile), and the rewrite.
    void deleteRow(int row, Confirmation confirmation);
    Told deleteHolding(const ProfileLock& held, const ChosenAlert& target);
    // Removes the row (none when -1), rewrites the file and ends the modification state; no row stays
    // selected, so that a further deletion never takes an alert the user did not choose.
    Done removeAndRewrite(const ProfileLock& held, int row);
    // Whether the user accepts that the characters the file cannot hold become "?"; true when there are none.
    bool acceptUnstorable(const QString& message);
    Done rewriteProfile(const ProfileLock& held);
    // Runs a change under the profile's lock, then tells what it has to.
    void underLock(const std::function<Told(const ProfileLock&)>& change);
    static Dialogs::Message writeFailure(const QString& error);

    AppContext& context_;
    AlertListModel& alerts_;
    AlertListFrame& list_;
    AlertEditor& editor_;
    ProfileFollower& follower_;
    QWidget* window_;
    ChosenAlert opened_;
};
