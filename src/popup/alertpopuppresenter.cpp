#include "popup/alertpopuppresenter.h"

#include "platform/desktop.h"
#include "platform/platform.h"
#include "popup/frmilvane.h"
#include "popup/popupsnooze.h"
#include "popup/popuptexts.h"
#include "store/appcontext.h"
#include "store/appstate.h"

#include <QMetaMethod>

AlertPopupPresenter::AlertPopupPresenter(AppContext& context, QObject* parent)
    : QObject(parent), context_(context) {}

AlertPopupPresenter::~AlertPopupPresenter() = default;

void AlertPopupPresenter::prepareNext() {
    if (programEnding_)
        return;
    // The beep that comes before the popup, ready too: its library and sound service, at the first alert.
    context_.platform.desktop.prepareBeep();
    prepared_ = frmIlvane::prepare(context_);
}

bool AlertPopupPresenter::alertPopupOpen() const {
    return frmIlvane::openCount() > 0;
}

void AlertPopupPresenter::ShowAlertPopup(const DueAlert& alert) {
    if (programEnding_)
        return;
    std::unique_ptr<frmIlvane> popup = std::move(prepared_);
    if (popup)
        popup->load(alert.record);
    else
        popup = std::make_unique<frmIlvane>(context_, alert.record);
    if (alert.hideCommand2)
        popup->hideCommand2();
    if (alert.cancelCaption)
        popup->offerCancel();
    // A message may come again later; a file or a system action never does.
    if (isSignalConnected(QMetaMethod::fromSignal(&AlertPopupPresenter::snoozeRequested)) &&
        popup->mode() == PopupLoad::Mode::Message) {
        PopupSnooze::offer(
            *popup, [this, record = popup->alert()](int minutes) { emit snoozeRequested(record, minutes); });
    }
    if (alert.snoozed)
        PopupSnooze::markDelayed(*popup);
    context_.platform.desktop.beep();
    run(*popup);
}

void AlertPopupPresenter::showForCurrentRecord() {
    if (programEnding_)
        return;
    frmIlvane popup(context_, context_.state.currentRecord);
    run(popup);
}

void AlertPopupPresenter::run(frmIlvane& popup) {
    connect(&popup, &frmIlvane::trayWindowRequested, this, &AlertPopupPresenter::trayWindowRequested);
    connect(&popup, &frmIlvane::programEndRequested, this, [this] {
        programEnding_ = true;
        emit programEndRequested();
    });
    emit popupShown(&popup);
    popup.exec();
    // Still on screen: its loop was left because the program is quitting.
    if (popup.isVisible())
        programEnding_ = true;
}
