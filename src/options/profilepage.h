#pragma once

#include <QGroupBox>

class CalendarActions;
class FileListBox;
class OptionsHost;
class ProfileActions;
class QLabel;

// The Profils page of the options: the profile files of the program's folder, a new one, the deletion of
// one, and the association of one with this user, which makes it the profile in use. Beside them, a
// profile's alerts go to a calendar file and come from one, and a profile is kept in step with a calendar
// server ("Synchronisation…").
class ProfilePage final : public QGroupBox {
    Q_OBJECT
public:
    ProfilePage(ProfileActions& actions, CalendarActions& calendars, OptionsHost& host,
                QWidget* parent = nullptr);

    // Points the list at the folder of the profiles.
    void showFolder(const QString& folder);
    // Shows the stored name of the profile in use.
    void showCurrentProfile(const QString& name);

private:
    void createProfile();
    void deleteProfile();
    void associate();

    ProfileActions& actions_;
    CalendarActions& calendars_;
    FileListBox* profileList_;
    QLabel* activeProfileLabel_;
};
