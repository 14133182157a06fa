#pragma once

#include <functional>

#include "options/calendaractions.h"
#include "options/optionssettings.h"
#include "options/profileactions.h"
#include "options/skinactions.h"

#include <QGroupBox>

struct AppContext;
class CalendarWork;
class OptionsHost;
class PictureButton;
class ProfilePage;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class SkinPage;

// The options panel, shown by the main window in place of the editor: four pages behind four tabs
// (start at log-in, the clock popup, skins, profiles) and OK, which stores the first two. The Skin and
// Profils pages act at once through their own buttons.
class frameOptions final : public QGroupBox {
    Q_OBJECT
public:
    enum Page { DemPage = 0, DorClockPage = 1, SkinPageIndex = 2, SessionPage = 3 };

    // `calendarWork` reads and writes the calendar files of the Profils page.
    frameOptions(AppContext& context, OptionsHost& host, std::function<CalendarWork&()> calendarWork,
                 QWidget* parent = nullptr);

    // Reloads every page from the settings, whatever the user left in them.
    void load();
    // The clock's choice as the program holds it (OptionsSettings::readClockChoice at start, switched since
    // from the tray), nothing read: the box and the frequency buttons.
    void showClockChoice(const OptionsSettings::ClockChoice& choice);
    // Selects a tab and shows its page; the focus goes to OK.
    void selectPage(Page page);

    // Whether the clock popup comes up: the box's check mark, which the scheduler follows.
    bool dorClockChecked() const;
    // The tray's clock entry sets the box; everything that follows the box follows.
    void setDorClockChecked(bool on);

signals:
    // The tray's clock entry and the scheduler are to take this state: whenever chkDorClock changes, and
    // at OK.
    void dorClockStateChanged(bool checked);
    // OK stored the choices: the panel is to close.
    void stored();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildTabs();
    QWidget* buildDemPage();
    QWidget* buildDorClockPage();
    void showPage(Page page);
    void dorClockChanged(bool checked);
    void store();
    void startSkinner();

    AppContext& context_;
    SkinActions skins_;
    ProfileActions profiles_;
    CalendarActions calendars_;

    PictureButton* tabs_[4] = {};
    QStackedWidget* pages_ = nullptr;
    QCheckBox* startAtLoginBox_ = nullptr;
    QCheckBox* clockBox_ = nullptr;
    QGroupBox* clockFrequencyFrame_ = nullptr;
    QRadioButton* hourlyOption_ = nullptr;
    QRadioButton* halfHourlyOption_ = nullptr;
    QLabel* clockInfoLabel_ = nullptr;
    SkinPage* skinPage_ = nullptr;
    ProfilePage* profilePage_ = nullptr;
    QPushButton* okButton_ = nullptr;
    PictureButton* skinnerButton_ = nullptr;
};
