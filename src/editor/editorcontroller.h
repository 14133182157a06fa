#pragma once

#include "platform/filesystem.h"

#include <QObject>
#include <QPersistentModelIndex>

struct AppContext;
class AlertEditor;
class AlertListFrame;
class AlertListModel;
class QWidget;

// What the editor does with the alert list: opening the selected alert, saving the editor's alert (or
// replacing the opened one), deleting the selected alert, and the list's pointer events. Every change of
// the list rewrites the profile file from it.
class EditorController final : public QObject {
    Q_OBJECT
public:
    EditorController(AppContext& context, AlertListModel& alerts, AlertListFrame& list, AlertEditor& editor,
                     QWidget* window);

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

    // The row that "Modifier" replaces; invalid when none was opened or it has gone since.
    const QPersistentModelIndex& openedRow() const { return opened_; }

    static inline const QString NothingSelected = QStringLiteral("Aucune ilvane est sélectionnée");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The deletion: confirmation unless switched off, removal of the row (none when -1), rewrite, end
    // of the modification state. Returns whether it went past the confirmation.
    bool deleteRow(int row, bool reportWriteFailure);
    FileError rewriteProfile();
    void reportWriteFailure(const QString& error);

    AppContext& context_;
    AlertListModel& alerts_;
    AlertListFrame& list_;
    AlertEditor& editor_;
    QWidget* window_;
    QPersistentModelIndex opened_;
};
