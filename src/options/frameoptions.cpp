/*
 * Builds the options panel: a row of checkable picture tabs drives a stack of four pages. The
 * start and clock pages are built here, while the skin and profile pages come from their own
 * classes, fed by the SkinActions, ProfileActions and CalendarActions members. load fills the
 * widgets from OptionsSettings::read. OK runs store, which writes the start and clock choices
 * through OptionsSettings::store and then emits stored. The clock box emits dorClockStateChanged
 * on every change and again at OK. Tab indexes, page order and the Page values must agree, since
 * showPage uses the enum as the stack index.
 */
#include "options/frameoptions.h"

#include "look/controllook.h"

#include "look/picturebutton.h"
#include "look/pictures.h"
#include "options/optionssettings.h"
#include "options/profilepage.h"
#include "options/skinpage.h"
#include "options/startatlogin.h"
#include "store/appcontext.h"
#include "store/appstate.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The ordinary font, marked as set so that it does not inherit the frame's caption font.
QFont plainFont() {
    // Marking every property as resolved keeps this font as it is instead of filling its unset
    // properties from the group box's bold caption font.
    QFont font = QApplication::font();
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

// A centred picture owned by the given parent.
QLabel* pictureLabel(const QPixmap& picture, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(picture);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// skins_, profiles_ and calendars_ are built in the initializer list, so they exist before the
// skin and profile pages are given them below.
frameOptions::frameOptions(AppContext& context, OptionsHost& host,
                           std::function<CalendarWork&()> calendarWork, QWidget* parent)
    : QGroupBox(QStringLiteral("Options"), parent), context_(context), skins_(context, host),
      profiles_(context, host), calendars_(context, host, std::move(calendarWork)) {
    setObjectName(QStringLiteral("frameOptions"));
    setFont(ControlLook::font(QStringLiteral("Trebuchet MS"), 9.75, true));

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("optionsPages"));
    // The frame's font is its caption's; what it holds keeps the ordinary font.
    const QFont pageFont = plainFont();
    pages_->setFont(pageFont);
    // The order of addWidget sets the stack indexes 0 to 3, which must match DemPage,
    // DorClockPage, SkinPageIndex and SessionPage.
    pages_->addWidget(buildDemPage());
    pages_->addWidget(buildDorClockPage());
    skinPage_ = new SkinPage(skins_, pages_);
    pages_->addWidget(skinPage_);
    profilePage_ = new ProfilePage(profiles_, calendars_, host, pages_);
    pages_->addWidget(profilePage_);

    // The skinner button starts hidden; only showPage on the skin page brings it up, and only when
    // skinnerTooltip gives a value.
    skinnerButton_ = new PictureButton(QString(), Pictures::skinner(32), this);
    skinnerButton_->setObjectName(QStringLiteral("CmdIlvaneSkinner"));
    skinnerButton_->setToolTip(QStringLiteral("Ilvane Skinner"));
    // A picture without a caption: its name is said, whatever its tooltip tells later.
    skinnerButton_->setAccessibleName(QStringLiteral("Ilvane Skinner"));
    skinnerButton_->setFont(pageFont);
    skinnerButton_->setVisible(false);
    connect(skinnerButton_, &QPushButton::clicked, this, &frameOptions::startSkinner);

    // Stretch 1 in the bottom row gives this label all the width between the skinner button and
    // OK.
    auto* lnlInfoParam =
        new QLabel(QStringLiteral("Tout ces paramètres n'affecteront que cette session"), this);
    lnlInfoParam->setObjectName(QStringLiteral("lnlInfoParam"));
    ControlLook::setColour(lnlInfoParam, QPalette::WindowText, QColor(255, 0, 0));
    QFont boldPage = pageFont;
    boldPage.setBold(true);
    lnlInfoParam->setFont(boldPage);

    okButton_ = new QPushButton(QStringLiteral("Ok"), this);
    okButton_->setObjectName(QStringLiteral("cmdOK"));
    okButton_->setDefault(true);
    okButton_->setFont(pageFont);
    okButton_->setMinimumSize(110, 32);
    connect(okButton_, &QPushButton::clicked, this, &frameOptions::store);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(skinnerButton_);
    bottom->addWidget(lnlInfoParam, 1);
    bottom->addWidget(okButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 14, 10, 10);
    // buildTabs runs after pages_ exists, because checking the first tab fires its toggled
    // handler, which reads pages_.
    layout->addWidget(buildTabs());
    layout->addWidget(pages_, 1);
    layout->addLayout(bottom);
}

QWidget* frameOptions::buildTabs() {
    struct Tab {
        const char* name;
        QString text;
        QPixmap picture;
    };
    // Tab i shows page i, so this order must follow the Page enum.
    const Tab tabs[4] = {{"OptDem", QStringLiteral("Démarrage"), Pictures::startTab(24)},
                         {"OptDorClock", QStringLiteral("DorClock"), Pictures::clockTab(24)},
                         {"OptSkin", QStringLiteral("Skin"), Pictures::skinTab(24)},
                         {"OptSession", QStringLiteral("Profils"), Pictures::profilesTab(24)}};
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The button group is exclusive by default: checking one tab unchecks the others.
    auto* group = new QButtonGroup(row);
    const QFont tabFont = plainFont();
    for (int i = 0; i < 4; ++i) {
        auto* tab = new PictureButton(tabs[i].text, tabs[i].picture, row);
        tab->setObjectName(QString::fromLatin1(tabs[i].name));
        tab->setCheckable(true);
        tab->setFont(tabFont);
        tab->setFixedSize(113, 52);
        group->addButton(tab, i);
        layout->addWidget(tab);
        tabs_[i] = tab;
        // A click shows its page even when the tab was already checked, so the focus goes back to
        // OK.
        connect(tab, &QPushButton::clicked, this, [this, i] { showPage(Page(i)); });
        // A screen reader's action and a keyboard's arrow toggle the tab without a click: the tab that
        // becomes checked shows its page all the same.
        connect(tab, &QPushButton::toggled, this, [this, i](bool checked) {
            // When a click both toggles and clicks a tab, the index check keeps the page from
            // being shown twice.
            if (checked && pages_->currentIndex() != i)
                showPage(Page(i));
        });
    }
    layout->addStretch(1);
    // The stack already shows its first page, so checking the DemPage tab here triggers no
    // showPage call.
    tabs_[DemPage]->setChecked(true);
    return row;
}

QWidget* frameOptions::buildDemPage() {
    auto* page = new QGroupBox(QStringLiteral("Démarrage"), this);
    page->setObjectName(QStringLiteral("FrameDem"));
    startAtLoginBox_ = new QCheckBox(QStringLiteral("Lancer Ilvane au démarrage de cette session"), page);
    startAtLoginBox_->setObjectName(QStringLiteral("ChkLaunch"));
    // Checked until load replaces it with the stored choice.
    startAtLoginBox_->setChecked(true);

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(30);
    layout->addStretch(1);
    layout->addWidget(pictureLabel(Pictures::startPage(128), page));
    layout->addWidget(startAtLoginBox_);
    layout->addStretch(1);
    return page;
}

QWidget* frameOptions::buildDorClockPage() {
    auto* page = new QGroupBox(QStringLiteral("DorClock"), this);
    page->setObjectName(QStringLiteral("FrameDorClock"));

    // The box is checked before its toggled connection at the end of this method, so building
    // emits nothing, and the frequency frame starts enabled to match.
    clockBox_ = new QCheckBox(QStringLiteral("Activer DorClock"), page);
    clockBox_->setObjectName(QStringLiteral("chkDorClock"));
    clockBox_->setChecked(true);
    QFont bold = clockBox_->font();
    bold.setBold(true);
    clockBox_->setFont(bold);

    clockFrequencyFrame_ = new QGroupBox(QStringLiteral("Fréquence"), page);
    clockFrequencyFrame_->setObjectName(QStringLiteral("frameF"));
    // The two radio buttons share a parent, so Qt makes them exclusive: checking one unchecks the
    // other.
    hourlyOption_ = new QRadioButton(QStringLiteral("Heure"), clockFrequencyFrame_);
    hourlyOption_->setObjectName(QStringLiteral("optHeure"));
    hourlyOption_->setChecked(true);
    halfHourlyOption_ = new QRadioButton(QStringLiteral("Demi-heure"), clockFrequencyFrame_);
    halfHourlyOption_->setObjectName(QStringLiteral("optDemi"));
    auto* frequency = new QHBoxLayout(clockFrequencyFrame_);
    frequency->addWidget(hourlyOption_);
    frequency->addWidget(halfHourlyOption_);
    frequency->addStretch(1);

    clockInfoLabel_ =
        new QLabel(QStringLiteral("DorClock est un programme qui vous indique l'heure, en fonction de la "
                                  "fréquence choisie ci-dessus, sous forme d'une petite fenêtre qui "
                                  "apparait en bas à droite de votre écran."),
                   page);
    clockInfoLabel_->setObjectName(QStringLiteral("lblDorClockInfo"));
    clockInfoLabel_->setWordWrap(true);

    auto* left = new QVBoxLayout;
    left->addWidget(clockBox_);
    left->addWidget(clockFrequencyFrame_);
    left->addWidget(clockInfoLabel_);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(pictureLabel(Pictures::clock(72), page));
    right->addWidget(pictureLabel(Pictures::clockBubble(150, 100), page));
    right->addStretch(1);

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(24);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    connect(clockBox_, &QCheckBox::toggled, this, &frameOptions::dorClockChanged);
    return page;
}

void frameOptions::load() {
    // Reads every page's state at once; the start-at-login entry lets the settings decide whether
    // the box is checked.
    const OptionsSettings::Opening opening = OptionsSettings::read(context_, StartAtLogin::expectedEntry());

    // The skin tab is enabled only when the settings allow it, and the skin folder is listed only
    // then.
    tabs_[SkinPageIndex]->setEnabled(opening.skinTabEnabled);
    if (opening.skinTabEnabled)
        skinPage_->showFolder(opening.skinFolder);
    // When the settings name no current skin, the page keeps the text it already shows.
    skinPage_->showCurrentSkin(opening.skinNow.value_or(skinPage_->currentSkinText()));

    startAtLoginBox_->setChecked(opening.launchChecked);

    // Setting the box fires dorClockChanged only when the value actually changes.
    clockBox_->setChecked(opening.clock.on);
    (opening.clock.hourly ? hourlyOption_ : halfHourlyOption_)->setChecked(true);

    profilePage_->showFolder(opening.profileFolder);
    // The current profile is shown only when the settings hold one.
    if (opening.profil)
        profilePage_->showCurrentProfile(*opening.profil);
}

void frameOptions::showClockChoice(const OptionsSettings::ClockChoice& choice) {
    // Like any setChecked, this emits dorClockStateChanged only when the choice differs from the
    // box.
    clockBox_->setChecked(choice.on);
    (choice.hourly ? hourlyOption_ : halfHourlyOption_)->setChecked(true);
}

void frameOptions::selectPage(Page page) {
    // Checking the tab may already show the page through toggled. showPage is still called, so the
    // focus and the skinner button are set even when the tab was already checked.
    tabs_[page]->setChecked(true);
    showPage(page);
}

void frameOptions::showPage(Page page) {
    pages_->setCurrentIndex(page);
    okButton_->setFocus();
    // Every page change hides the skinner button; only the skin page shows it again, with a fresh
    // tooltip each time.
    skinnerButton_->setVisible(false);
    if (page != SkinPageIndex)
        return;
    if (const auto tooltip = skins_.skinnerTooltip()) {
        skinnerButton_->setToolTip(*tooltip);
        skinnerButton_->setVisible(true);
    }
}

bool frameOptions::dorClockChecked() const {
    return clockBox_->isChecked();
}

void frameOptions::setDorClockChecked(bool on) {
    clockBox_->setChecked(on);
}

void frameOptions::dorClockChanged(bool checked) {
    // The box switches the clock at once (the scheduler follows the signal), before OK stores the choice.
    clockFrequencyFrame_->setEnabled(checked);
    // The frequency frame and the explanation follow the box, greyed out while the clock is off.
    clockInfoLabel_->setEnabled(checked);
    emit dorClockStateChanged(checked);
}

void frameOptions::store() {
    OptionsSettings::Choices choices;
    choices.launch = startAtLoginBox_->isChecked();
    choices.dorClock = clockBox_->isChecked();
    // Both radio states are stored, although only one of them can be checked at a time.
    choices.hourly = hourlyOption_->isChecked();
    choices.halfHourly = halfHourlyOption_->isChecked();
    OptionsSettings::store(context_, choices, StartAtLogin::expectedEntry());
    // Emitted again even when the box did not change, so the tray and the scheduler follow what
    // was just stored.
    emit dorClockStateChanged(choices.dorClock);
    // Emitted last, once the settings are written, so the panel closes only after the store.
    emit stored();
}

void frameOptions::startSkinner() {
    // A missing editor stays missing for this run: its button is never enabled again.
    if (skins_.startSkinner() == SkinActions::SkinnerStart::Missing)
        skinnerButton_->setEnabled(false);
}

void frameOptions::keyPressEvent(QKeyEvent* event) {
    // OK is the panel's default button: Enter anywhere in the panel presses it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        okButton_->click();
        return;
    }
    // Every other key keeps the group box's usual handling.
    QGroupBox::keyPressEvent(event);
}
