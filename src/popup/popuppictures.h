#pragma once

#include <QIcon>
#include <QPixmap>

// The pictures of the alert popup, drawn rather than stored: a golden alarm bell.
namespace PopupPictures {

QPixmap bell(int size);
QIcon programIcon();

} // namespace PopupPictures
