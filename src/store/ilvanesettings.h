#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class SettingsStore;

// Every value the program keeps in the settings store, reached by name in this one place. Each reader
// says what an absent value means; reading an absent value gives nothing, and failed writes are the
// callers' to ignore or report.
class IlvaneSettings {
public:
    // Full paths, root first. Names compare without regard to case.
    static inline const QString UserKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\");
    static inline const QString MachineKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Dorvak\\Ilvane\\");
    static inline const QString ProfilPath = UserKey + QStringLiteral("Profil");
    static inline const QString SkinPath = UserKey + QStringLiteral("skin");
    static inline const QString DemPath = UserKey + QStringLiteral("Dem");
    static inline const QString DorClockPath = UserKey + QStringLiteral("DorClock");
    // Beside the values above: the last second the program evaluated, for the missed alerts.
    static inline const QString DerniereSecondePath = UserKey + QStringLiteral("DerniereSeconde");
    static inline const QString RunEntryPath =
        QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Ilvane");
    static inline const QString AdressePath = MachineKey + QStringLiteral("Adresse");
    static inline const QString VersionPath = MachineKey; // the key's default value
    static inline const QString SkinnerFolderPath =
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Dorvak\\IlvaneSkinner\\Adresse");
    static inline const QString SkinTypeDescriptionPath = QStringLiteral("HKEY_CLASSES_ROOT\\drsfile\\");
    static inline const QString SkinTypeIconPath =
        QStringLiteral("HKEY_CLASSES_ROOT\\drsfile\\DefaultIcon\\");
    static inline const QString SkinExtensionPath = QStringLiteral("HKEY_CLASSES_ROOT\\.drs\\");
    static inline const QString DesktopFolderPath =
        QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\shell "
                       "folders\\Desktop");
    static inline const QString DocumentsFolderPath =
        QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\explorer\\shell "
                       "folders\\Personal");

    explicit IlvaneSettings(SettingsStore& store) : store_(store) {}

    // The active profile's file name. Absent or empty: the start-up chooses the default name.
    std::optional<QString> profil() const;
    bool setProfil(const QString& fileName);

    // The active skin's file name in the skin folder. Absent or empty: no skin.
    std::optional<QString> skin() const;
    bool setSkin(const QString& fileName);
    bool removeSkin();

    // Start at log-in as "1" or "0". Absent: on.
    std::optional<QString> dem() const;
    bool setDem(bool on);
    // Whether a stored Dem reads as on: absent, "1", any other non-zero number, or "True".
    static bool demIsOn(const std::optional<QString>& value);

    // The clock popup: "1" or "0", then the minute "00" or "30" ("100", "130", "030"). Absent: on.
    std::optional<QString> dorClock() const;
    bool setDorClock(bool on, const QString& clockMinute);
    // Absent, or a trimmed value beginning with "1": on.
    static bool dorClockIsOn(const std::optional<QString>& value);
    // Characters 2 and 3 of the trimmed value; nothing when the value is absent or they are no minute
    // from "00" to "59" (a clock minute of "" or "x" would show the half-hour choice and never come).
    static std::optional<QString> dorClockMinute(const std::optional<QString>& value);

    // The last wall-clock reading the scheduler evaluated, as "yyyy-MM-dd hh:mm:ss". Absent, or not such
    // a text: nothing is known of the previous run (the program was inactive when it ended abruptly).
    std::optional<QDateTime> derniereSeconde() const;
    bool setDerniereSeconde(const QDateTime& reading);
    bool removeDerniereSeconde();

    // The program started at log-in (the autostart entry). Absent: not started.
    std::optional<QString> runEntry() const;
    bool setRunEntry(const QString& programPath);
    bool removeRunEntry();

    // Written at every start, never read by the program.
    bool setAdresse(const QString& folder);
    bool setVersion(const QString& version);
    // Registers the skin file type: description, icon, extension, in this order.
    void registerSkinFileType(const QString& iconValue);

    // The skin editor's folder, ending in a separator. Absent: the editor's button stays hidden.
    std::optional<QString> skinnerFolder() const;

    // The desktop's folders (kept by the desktop). Absent: the file chooser says the resource is missing.
    std::optional<QString> desktopFolder() const;
    std::optional<QString> documentsFolder() const;

private:
    SettingsStore& store_;
};
