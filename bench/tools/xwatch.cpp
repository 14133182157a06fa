// ilvane-xwatch: reports, with wall-clock timestamps to the microsecond, when top-level windows are mapped
// on the X server and when a window docks into a tray (it leaves the root window for another parent).
// Optionally it starts a program itself, so that the program's start is timed on the same clock.
//
//   ilvane-xwatch [--seconds N] [-- program arguments...]
//
// Lines on standard output, one per event, each starting with the microseconds since the epoch:
//   <us> ready                       the watch is in place
//   <us> launched <pid>              the program was started (just before its exec)
//   <us> map <window> <pid> <title>  a top-level window was mapped
//   <us> dock <window> <pid>         a window was reparented away from the root (into a tray)
//   <us> exited <pid> <status>       the started program ended
// The timestamps are taken when the X server's event is read, which trails the server by well under a
// millisecond on a local display.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long nowUs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

struct Atoms {
    xcb_atom_t pid, netName, utf8;
};

long windowPid(xcb_connection_t* c, const Atoms& atoms, xcb_window_t w) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atoms.pid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    long pid = -1;
    if (reply && xcb_get_property_value_length(reply) >= 4)
        pid = long(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
    std::free(reply);
    return pid;
}

std::string textProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 256), nullptr);
    std::string text;
    if (reply && reply->type != XCB_ATOM_NONE)
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    for (char& ch : text)
        if (ch == '\n' || ch == '\r')
            ch = ' ';
    return text;
}

std::string windowTitle(xcb_connection_t* c, const Atoms& atoms, xcb_window_t w) {
    std::string title = textProperty(c, w, atoms.netName, atoms.utf8);
    if (title.empty())
        title = textProperty(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    return title;
}

pid_t launch(char** argv) {
    const long long at = nowUs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        std::fprintf(stderr, "ilvane-xwatch: cannot start %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    std::printf("%lld launched %d\n", at, int(pid));
    std::fflush(stdout);
    return pid;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 0;
    char** program = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--") == 0 && i + 1 < argc) {
            program = argv + i + 1;
            break;
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N] [-- program arguments...]\n", argv[0]);
            return 2;
        }
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "ilvane-xwatch: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Atoms atoms{atom(c, "_NET_WM_PID"), atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING")};
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    std::printf("%lld ready\n", nowUs());
    std::fflush(stdout);

    pid_t child = program ? launch(program) : 0;
    const long long deadline = seconds > 0 ? nowUs() + (long long)(seconds * 1e6) : 0;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        if (child > 0) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::printf("%lld exited %d %d\n", nowUs(), int(child), status);
                std::fflush(stdout);
                child = 0;
            }
        }
        int timeoutMs = child > 0 ? 200 : -1;
        if (deadline) {
            const long long left = (deadline - nowUs()) / 1000;
            if (left <= 0)
                break;
            timeoutMs = timeoutMs < 0 ? int(left) : std::min<int>(timeoutMs, int(left));
        }
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c))
                break;
            poll(&fd, 1, timeoutMs);
            continue;
        }
        const long long at = nowUs();
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (map->event == root) {
                const long pid = windowPid(c, atoms, map->window);
                std::printf("%lld map 0x%x %ld %s\n", at, map->window, pid,
                            windowTitle(c, atoms, map->window).c_str());
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            if (reparent->event == root && reparent->parent != root)
                std::printf("%lld dock 0x%x %ld\n", at, reparent->window,
                            windowPid(c, atoms, reparent->window));
            break;
        }
        default:
            break;
        }
        std::fflush(stdout);
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
