#pragma once

#include "mainwindow/frmprincipal.h"
#include "popup/alertpopuppresenter.h"
#include "popup/frmilvane.h"

#include <QTimer>

// Closes every alert popup by its first button as soon as it shows, so that a start-up over a profile
// holding start alerts runs through without a user.
inline void closeAlertPopupsAsTheyShow(frmPrincipal& window) {
    QObject::connect(&window.alertPopups(), &AlertPopupPresenter::popupShown, &window,
                     [](frmIlvane* popup) { QTimer::singleShot(0, popup, &frmIlvane::clickClose); });
}
