/*
 * Prepares a row for the deletion confirmation. The date, time and message are trimmed. A launch
 * message then loses its prefix and gets the label for its kind; any other message keeps the
 * default "Message :" label.
 */
#include "editor/deletionpreview.h"

#include "store/blanks.h"
#include "store/messagecontent.h"

DeletionPreview DeletionPreview::forRow(const AlertRow& row) {
    DeletionPreview preview;
    preview.date = Blanks::trim(row.date);
    preview.time = Blanks::trim(row.time);
    preview.message = Blanks::trim(row.message);
    // The trimming comes first, so leading blanks do not hide the prefix. The program prefix is
    // checked before the media prefix. For a message that is ProgramPrefix followed by "calc", the
    // result is "Programme :" and "calc".
    if (preview.message.startsWith(MessageContent::ProgramPrefix)) {
        preview.messageLabel = QStringLiteral("Programme :");
        preview.message = preview.message.mid(MessageContent::ProgramPrefix.size());
    } else if (preview.message.startsWith(MessageContent::MediaPrefix)) {
        preview.messageLabel = QStringLiteral("Média :");
        preview.message = preview.message.mid(MessageContent::MediaPrefix.size());
    }
    return preview;
}
