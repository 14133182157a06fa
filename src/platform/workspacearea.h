#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <optional>

// The free area of a screen as a tiling desktop tells it: sway (and i3, which speaks the same IPC) gives
// the rectangle of each workspace, beside the bars (swaybar, waybar) that reserve an edge. Through
// XWayland under sway no _NET_WORKAREA is published, so the screen's free area that Qt reports is the
// whole screen, bar included; the workspace shown on the screen gives the real one.
namespace WorkspaceArea {

// The compositor's IPC socket from the session's environment ($SWAYSOCK, else $I3SOCK); empty elsewhere.
QString socketPath();

// The area of the visible workspace that covers most of `screen`, from a GET_WORKSPACES reply (a JSON
// array), cut to the screen; nothing when no visible workspace lies on it or the reply is not readable.
std::optional<QRect> fromWorkspaces(const QByteArray& reply, const QRect& screen);

// Asks the compositor at `socketPath` for its workspaces and answers as fromWorkspaces; nothing when it
// does not answer within `timeoutMs`.
std::optional<QRect> ask(const QString& socketPath, const QRect& screen, int timeoutMs = 500);

// One IPC message: the magic "i3-ipc", the payload's length and the message type (native byte order),
// then the payload.
QByteArray message(quint32 type, const QByteArray& payload = {});

} // namespace WorkspaceArea
