#include "platform/themebell.h"

#include <canberra.h>

ThemeBell::ThemeBell(std::function<void()> fallback) : fallback_(std::move(fallback)) {
    // One context for the program's life: it holds the connection to the sound service.
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return;
    }
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Ilvane", CA_PROP_APPLICATION_ID,
                            "com.dorvak.Ilvane", CA_PROP_APPLICATION_ICON_NAME, "com.dorvak.Ilvane", nullptr);
}

ThemeBell::~ThemeBell() {
    if (context_)
        ca_context_destroy(context_);
}

bool ThemeBell::ring() {
    if (play())
        return true;
    if (fallback_)
        fallback_();
    return false;
}

bool ThemeBell::play() {
    if (!context_)
        return false;
    // Opened at the first bell, and again at the next one while it fails: the sound service may start
    // after the program, at the beginning of a session.
    if (!open_)
        open_ = ca_context_open(context_) == CA_SUCCESS;
    if (!open_)
        return false;
    // Asynchronous: the sound plays on while the popup comes up.
    return ca_context_play(context_, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Ilvane",
                           nullptr) == CA_SUCCESS;
}
