#pragma once

#include <functional>

struct ca_context;

// The bell of the desktop's sound theme (its event "bell"), played through libcanberra by the desktop's
// sound service. Playing never waits for the sound: it returns at once. When no sound service answers,
// or the theme has no bell, the fallback rings instead (the X bell).
class ThemeBell {
public:
    explicit ThemeBell(std::function<void()> fallback);
    ~ThemeBell();
    ThemeBell(const ThemeBell&) = delete;
    ThemeBell& operator=(const ThemeBell&) = delete;

    // True when the sound service took the bell, false when the fallback rang.
    bool ring();

private:
    bool play();

    std::function<void()> fallback_;
    ca_context* context_ = nullptr;
    bool open_ = false;
};
