/*
 * Adds the snooze controls and the delayed-reminder note to an alert popup that is already built,
 * finding its designed controls by object name so the new ones match their look.
 */
#include "popup/popupsnooze.h"

#include "look/controllook.h"
#include "popup/frmilvane.h"
#include "popup/popupwidgets.h"
#include "scheduler/snoozes.h"

#include <QComboBox>
#include <QLabel>

namespace PopupSnooze {

namespace {

// The free space of the lower band between Command2 (ending at x 302) and Command1 (from x 389), in
// pixels of the popup's client area.
constexpr int Left = 305;
constexpr int Width = 80;

} // namespace

void offer(frmIlvane& popup, std::function<void(int minutes)> snooze) {
    // The snooze button takes the face colour of the popup's first button.
    const QColor face = popup.findChild<FlatButton*>(QStringLiteral("Command1"))->face();
    auto* button = new FlatButton(QStringLiteral("cmdRappel"), QStringLiteral("Rappeler dans"), face, &popup);
    button->setGeometry(Left, 152, Width, 19);
    button->setFont(ControlLook::font(QStringLiteral("Verdana"), 6.75));
    button->setAutoDefault(false);

    auto* delays = new QComboBox(&popup);
    delays->setObjectName(QStringLiteral("cboRappel"));
    delays->setGeometry(Left, 173, Width, 20);
    delays->setFont(ControlLook::font(QStringLiteral("Verdana"), 6.75));
    // Each choice keeps its minutes as item data, which the click reads back.
    for (const int minutes : Snoozes::DelayChoices)
        delays->addItem(QStringLiteral("%1 minutes").arg(minutes), minutes);

    // The popup owns both controls and is the connection's context, so what the lambda refers to
    // outlives the connection; the chosen delay is reported before the popup closes.
    QObject::connect(button, &QPushButton::clicked, &popup, [&popup, delays, snooze = std::move(snooze)] {
        snooze(delays->currentData().toInt());
        popup.clickClose();
    });
    button->show();
    delays->show();
}

void markDelayed(frmIlvane& popup) {
    const QLabel* designLabel = popup.findChild<QLabel*>(QStringLiteral("Label3"));
    auto* note = new QLabel(QString::fromUtf8(Note), &popup);
    note->setObjectName(QStringLiteral("lblRappelDiffere"));
    note->setGeometry(2, 66, 52, 28);
    note->setWordWrap(true);
    note->setFont(ControlLook::font(QStringLiteral("Verdana"), 6.75, true));
    // Without the design label, the note keeps its default palette.
    if (designLabel)
        note->setPalette(designLabel->palette());
    note->show();
}

} // namespace PopupSnooze
