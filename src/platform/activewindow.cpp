/*
 * Asks the X server, through the xcb connection Qt already holds, which window is active and
 * whether its window-manager state includes full screen. It then checks whether that window's
 * rectangle meets the given screen area. Every early exit answers false. Builds without xcb get a
 * version that always answers false. Every reply is freed through Reply.
 */
#include "platform/activewindow.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace ActiveWindow {

#if QT_CONFIG(xcb)

namespace {

// A reply of the X server, which the caller frees.
template <typename T> struct Reply : std::unique_ptr<T, decltype(&std::free)> {
    // xcb replies are allocated with malloc and must be released with free. The unique_ptr does
    // this when it leaves scope, early returns included.
    explicit Reply(T* reply) : std::unique_ptr<T, decltype(&std::free)>(reply, &std::free) {}
};

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const Reply reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The values of a window's property, as 32-bit items.
template <typename Item>
QList<Item> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    const Reply reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* items = static_cast<const Item*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, four per 32-bit item: 12 bytes give 3 items.
    return QList<Item>(items, items + xcb_get_property_value_length(reply.get()) / 4);
}

} // namespace

bool isFullScreenOn(const QRect& screen) {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // Only the first screen's root window is asked.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const QList<xcb_window_t> active =
        property<xcb_window_t>(connection, root, atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
        return false;
    const xcb_window_t window = active.first();
    const QList<xcb_atom_t> states =
        property<xcb_atom_t>(connection, window, atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM);
    if (!states.contains(atom(connection, "_NET_WM_STATE_FULLSCREEN")))
        return false;

    // Where it lies: a full-screen window on another screen leaves this one free.
    const Reply geometry(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    // The geometry's x and y are relative to the window's parent, so the window's origin is
    // translated into root coordinates.
    const Reply origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (!geometry || !origin)
        return false;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height).intersects(screen);
}

#else

bool isFullScreenOn(const QRect&) {
    return false;
}

#endif

} // namespace ActiveWindow
