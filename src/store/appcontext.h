#pragma once

struct Platform;
struct AppState;

// What every window and controller is handed: the system's services and the program-wide values.
struct AppContext {
    Platform& platform;
    AppState& state;
};
