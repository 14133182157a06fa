#include "editor/editorcontroller.h"

#include "editor/alertdraft.h"
#include "editor/alerteditor.h"
#include "editor/frmkill.h"
#include "editor/openingplan.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "store/alertlistframe.h"
#include "store/alertlistmodel.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/blanks.h"
#include "store/profilefile.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

EditorController::EditorController(AppContext& context, AlertListModel& alerts, AlertListFrame& list,
                                   AlertEditor& editor, QWidget* window)
    : QObject(&editor), context_(context), alerts_(alerts), list_(list), editor_(editor), window_(window) {
    connect(editor_.saveButton(), &QPushButton::clicked, this, &EditorController::save);
    connect(list_.openButton(), &QPushButton::clicked, this, &EditorController::openSelected);
    connect(list_.deleteButton(), &QPushButton::clicked, this, &EditorController::deleteSelected);
    connect(list_.listView(), &QTreeView::doubleClicked, this, &EditorController::openSelected);
    connect(list_.listView(), &QTreeView::clicked, this, &EditorController::copySelectedRow);
    list_.listView()->viewport()->setMouseTracking(true);
    list_.listView()->viewport()->installEventFilter(this);
    list_.deleteButton()->installEventFilter(this);
}

bool EditorController::eventFilter(QObject* watched, QEvent* event) {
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
        QTimer::singleShot(0, this, &EditorController::deleteWithConfirmationBack);
    }
    return QObject::eventFilter(watched, event);
}

// --- Opening ---

void EditorController::openSelected() {
    const int row = list_.selectedRow();
    if (row < 0) {
        context_.platform.dialogs.messageBox(
            {NothingSelected, QStringLiteral("Ilvane"), Dialogs::Icon::Warning});
        return;
    }
    editor_.applyOpening(OpeningPlan::forRow(alerts_.row(row)));
    opened_ = QPersistentModelIndex(alerts_.index(row, 0));
    editor_.setSaveCaption(AlertEditor::ModifyCaption);
}

void EditorController::copySelectedRow() {
    const int row = list_.selectedRow();
    if (row < 0)
        return;
    const AlertRow& selected = alerts_.row(row);
    context_.state.currentRecord = AlertRecord::fromTexts(
        Blanks::trim(selected.date), Blanks::trim(selected.time), Blanks::trim(selected.message));
}

// --- Saving ---

void EditorController::save() {
    const EditorState state = editor_.state();
    if (const auto failing = AlertDraft::firstFailingCheck(state)) {
        context_.platform.dialogs.messageBox(
            {*failing, QStringLiteral("Ilvane"), Dialogs::Icon::Information});
        return;
    }

    // The file's count is a 16-bit number: a list that would outgrow it is refused before it changes.
    const bool modifying = editor_.isModifying();
    const bool replacing = modifying && opened_.isValid();
    if (alerts_.rowCount() + (replacing ? 0 : 1) > ProfileFile::MaxAlerts) {
        context_.platform.dialogs.messageBox(
            {QStringLiteral(
                 "Ce profil contient déjà %1 ilvanes, le plus grand nombre qu'il puisse contenir : "
                 "cette ilvane n'a pas été enregistrée.")
                 .arg(ProfileFile::MaxAlerts),
             QStringLiteral("Ilvane"), Dialogs::Icon::Warning});
        return;
    }

    alerts_.appendRow(AlertDraft::newRow(state, context_.platform.clock.now().date()));
    context_.platform.desktop.beep();

    if (modifying) {
        // The opened alert is replaced without confirmation, wherever the selection stands now.
        const bool skip = context_.state.SkipDeleteConfirm;
        context_.state.SkipDeleteConfirm = true;
        deleteRow(opened_.isValid() ? opened_.row() : -1, false);
        context_.state.SkipDeleteConfirm = skip;
    }

    if (const FileError error = rewriteProfile()) {
        reportWriteFailure(*error);
        return;
    }
    editor_.emptyInputs();
}

// --- Deleting ---

void EditorController::deleteSelected() {
    deleteRow(list_.selectedRow(), true);
}

void EditorController::deleteWithConfirmationBack() {
    context_.state.SkipDeleteConfirm = false;
    deleteSelected();
}

bool EditorController::deleteRow(int row, bool reportFailure) {
    // Followed through the confirmation, while the program's timers run.
    const QPersistentModelIndex target =
        row >= 0 ? QPersistentModelIndex(alerts_.index(row, 0)) : QPersistentModelIndex();
    if (!context_.state.SkipDeleteConfirm) {
        const AlertRow* shown = target.isValid() ? &alerts_.row(target.row()) : nullptr;
        if (!frmKill::confirm(context_.state, shown, window_))
            return false;
    }
    if (target.isValid())
        alerts_.removeAlertRow(target.row());
    const FileError error = rewriteProfile();
    editor_.setSaveCaption(AlertEditor::AfterDeletionSaveCaption);
    opened_ = QPersistentModelIndex();
    if (error && reportFailure)
        reportWriteFailure(*error);
    return true;
}

FileError EditorController::rewriteProfile() {
    return ProfileFile(context_.platform.files, context_.state.profilePath())
        .RewriteProfileFromList(alerts_.rows());
}

void EditorController::reportWriteFailure(const QString& error) {
    context_.platform.dialogs.messageBox({QStringLiteral("Une erreur est survenue :\r\n") + error,
                                          QStringLiteral("Erreur"), Dialogs::Icon::Critical});
}
