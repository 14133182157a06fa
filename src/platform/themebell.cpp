#include "platform/themebell.h"

#include <canberra.h>
#include <dlfcn.h>

// The few functions of libcanberra the bell calls, found in the library once it is loaded. The header
// gives their types and the property names; nothing of the library is linked.
struct ThemeBell::Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;

    static std::unique_ptr<Canberra> load(const std::string& name);
};

namespace {

template <typename Function> bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

// The library's functions, or nothing when it is not installed or lacks one of them: then the bell falls
// back as it does when no sound service answers, without a word. Once loaded, the library stays until the
// program ends, as a linked one would: unloading it at the end gains nothing and would pull the code from
// under whatever its sound drivers left running.
std::unique_ptr<ThemeBell::Canberra> ThemeBell::Canberra::load(const std::string& name) {
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    auto canberra = std::make_unique<Canberra>();
    if (find(library, "ca_context_create", canberra->create) &&
        find(library, "ca_context_change_props", canberra->changeProps) &&
        find(library, "ca_context_open", canberra->open) &&
        find(library, "ca_context_play", canberra->play) &&
        find(library, "ca_context_destroy", canberra->destroy))
        return canberra;
    dlclose(library);
    return nullptr;
}

ThemeBell::ThemeBell(std::function<void()> fallback, std::string library)
    : fallback_(std::move(fallback)), library_(std::move(library)) {}

ThemeBell::~ThemeBell() {
    if (context_)
        canberra_->destroy(context_);
}

bool ThemeBell::ring() {
    if (play())
        return true;
    if (fallback_)
        fallback_();
    return false;
}

bool ThemeBell::makeContext() {
    if (context_)
        return true;
    // Loaded and made once, at the first bell: a library that is missing, or a context that cannot be
    // made, stays so for the program's life.
    if (loadTried_)
        return false;
    loadTried_ = true;
    canberra_ = Canberra::load(library_);
    if (!canberra_)
        return false;
    // One context for the program's life: it holds the connection to the sound service.
    if (canberra_->create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return false;
    }
    canberra_->changeProps(context_, CA_PROP_APPLICATION_NAME, "Ilvane", CA_PROP_APPLICATION_ID,
                           "com.dorvak.Ilvane", CA_PROP_APPLICATION_ICON_NAME, "com.dorvak.Ilvane", nullptr);
    return true;
}

void ThemeBell::prepare() {
    openContext();
}

bool ThemeBell::openContext() {
    if (!makeContext())
        return false;
    // Opened at the first bell, and again at the next one while it fails: the sound service may start
    // after the program, at the beginning of a session.
    if (!open_)
        open_ = canberra_->open(context_) == CA_SUCCESS;
    return open_;
}

bool ThemeBell::play() {
    if (!openContext())
        return false;
    // Asynchronous: the sound plays on while the popup comes up.
    return canberra_->play(context_, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Ilvane",
                           nullptr) == CA_SUCCESS;
}
