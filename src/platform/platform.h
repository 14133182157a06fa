#pragma once

class Clock;
class SettingsStore;
class SystemInfo;
class Desktop;
class Dialogs;
class FileSystem;
class PowerActions;
class WallClockWatch;

// The operating-system services, handed to every part that needs one. The program builds it from the
// Linux implementations; tests build it from fakes.
struct Platform {
    Clock& clock;
    WallClockWatch& wallClockWatch; // the jumps of `clock`
    SettingsStore& settings;
    SystemInfo& system;
    Desktop& desktop;
    Dialogs& dialogs;
    FileSystem& files;
    PowerActions& power;
};
