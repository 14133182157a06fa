#pragma once

#include <functional>
#include <memory>
#include <string>

struct ca_context;

// The bell of the desktop's sound theme (its event "bell"), played through libcanberra by the desktop's
// sound service. Playing never waits for the sound: it returns at once. When no sound service answers,
// the theme has no bell or libcanberra is not installed, the fallback rings instead (the X bell).
//
// libcanberra is loaded at the first bell, or when a bell is prepared, not with the program: the program
// waits in the tray all day and most of its starts never ring, so they should not pay for loading and
// binding the library.
class ThemeBell {
public:
    // The library's soname; tests name another one.
    static constexpr const char* LibraryName = "libcanberra.so.0";

    explicit ThemeBell(std::function<void()> fallback, std::string library = LibraryName);
    ~ThemeBell();
    ThemeBell(const ThemeBell&) = delete;
    ThemeBell& operator=(const ThemeBell&) = delete;

    // True when the sound service took the bell, false when the fallback rang.
    bool ring();
    // Loads the library and opens the sound service now, ringing nothing, so that the next ring does not
    // wait for them: a moment before an alert is due.
    void prepare();

private:
    struct Canberra;

    bool makeContext();
    bool openContext();
    bool play();

    std::function<void()> fallback_;
    std::string library_;
    std::unique_ptr<Canberra> canberra_;
    bool loadTried_ = false;
    ca_context* context_ = nullptr;
    bool open_ = false;
};
