/*
 * Builds the alert editor's panel and keeps its controls consistent with the chosen schedule kind
 * and content action. Five kind options, a weekday list, masked date and time boxes, and either a
 * message box or a launch panel with a path box and system-action boxes make up the inputs, which
 * `state()` gathers into one value and `applyOpening` fills from a plan. Kinds and actions each go
 * through a select/apply pair: selecting checks a button whose toggled signal runs apply, and runs
 * apply directly when that button is already checked. The path box and the system boxes drive each
 * other through their signals, and both write the chooser mode held in the shared context state.
 */
#include "editor/alerteditor.h"

#include "look/controllook.h"

#include "editor/choosermode.h"
#include "editor/clickablepicture.h"
#include "editor/frmcherche.h"
#include "editor/frmuseopt.h"
#include "look/pictures.h"
#include "platform/frenchdates.h"
#include "platform/platform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/messagecontent.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// Counted in the stored form, where each line break takes two characters (see messageText and
// limitMessageLength).
constexpr int MessageMaxLength = 300;

// One kind option's object name, caption and tooltip; captionLeft puts the caption left of the
// round button by laying the option out right to left.
struct KindTexts {
    const char* name;
    QString caption;
    QString tooltip;
    bool captionLeft;
};

// Built once on the first call; entry i is the option for ScheduleKind i, since buildKindFrame
// casts the index to the kind.
const std::array<KindTexts, 5>& kindTexts() {
    static const std::array<KindTexts, 5> texts{{
        {"Option1", QStringLiteral("A tous les démarrages"),
         QStringLiteral(" Créer un message qui s'affichera tous les jours, au démarrage de la session "), false},
        {"Option2", QStringLiteral("A une date précise"),
         QStringLiteral(
             " Créer un message qui s'affichera au démarrage de la session, à la date que vous voulez."),
         true},
        {"Option3", QStringLiteral("A une date et une heure précises"),
         QStringLiteral(" Créer un message qui s'affichera le jour et à l'heure prévus."), false},
        {"Option4", QStringLiteral("A une heure aujourd'hui"),
         QStringLiteral(" Créer un message qui s'affichera aujourd'hui à l'heure voulue "), true},
        {"Option5", QStringLiteral("Tous les"),
         QStringLiteral(
             " Créer un message qui s'affichera  les jours voulus à une heure précise ou au démarrage de "
             "la session pour heure = 00:00 "),
         false},
    }};
    return texts;
}

// What selecting a kind does to the frames and the hint.
struct KindLayout {
    bool dateShown;
    bool timeShown;
    // Title of the content frame: "2]" for the one kind that shows neither a date nor a time
    // frame, "3]" for the others, so the steps shown stay numbered in order.
    QString contentStep;
};

KindLayout layoutOf(ScheduleKind kind) {
    switch (kind) {
    case ScheduleKind::AtEveryStart:
        return {false, false, QStringLiteral("2]")};
    case ScheduleKind::OnDate:
        return {true, false, QStringLiteral("3]")};
    case ScheduleKind::OnDateAndTime:
        return {true, true, QStringLiteral("3]")};
    case ScheduleKind::TodayAt:
        return {false, true, QStringLiteral("3]")};
    case ScheduleKind::EveryWeekday:
        return {false, true, QStringLiteral("3]")};
    }
    // Reached only for a value outside the enumeration; it falls back to the first kind's layout.
    return {false, false, QStringLiteral("2]")};
}

// The weekly hint is built around the weekday list's current text, which is empty while no word is
// chosen.
QString hintOf(ScheduleKind kind, const QString& weekdayWord) {
    switch (kind) {
    case ScheduleKind::AtEveryStart:
        return QStringLiteral("Créer un message qui s'affichera tous les jours, au démarrage de la session.");
    case ScheduleKind::OnDate:
        return QStringLiteral(
            "Créer un message qui s'affichera au démarrage de la session, à la date que vous voulez.");
    case ScheduleKind::OnDateAndTime:
        return QStringLiteral("Créer un message qui s'affichera le jour et à l'heure prévus.");
    case ScheduleKind::TodayAt:
        return QStringLiteral("Créer un message qui s'affichera dans la journée à l'heure voulue.");
    case ScheduleKind::EveryWeekday:
        return QStringLiteral("Créer un message qui s'affichera tous les ") + weekdayWord +
               QStringLiteral(
                   " à une heure précise ou au démarrage de la session si vous paramétrez l' heure à 00:00.");
    }
    return {};
}

// Box i stands for SystemActions[i], so the boxes must be created in that order for this token to
// match the box.
QString tokenOfBox(int box) {
    return MessageContent::tokenOf(MessageContent::SystemActions.at(box));
}

// Bold, centred and fixed in width; MaskedBoxAccessible places each character as if the text stood
// centred, so the alignment must stay centred.
QLineEdit* maskedBox(const QString& name, const QString& mask, const QString& tip, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setInputMask(mask);
    box->setToolTip(tip);
    box->setAlignment(Qt::AlignCenter);
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    box->setFixedWidth(90);
    return box;
}

// Colours both the WindowText and the ButtonText roles, so that the caption takes the colour
// whichever of the two draws it.
void setCaptionColour(QRadioButton* button, const QColor& colour) {
    ControlLook::setColour(button, QPalette::WindowText, colour);
    ControlLook::setColour(button, QPalette::ButtonText, colour);
}

// A hidden widget keeps its room in the layout, so its neighbours do not move when it is shown or
// hidden.
void retainSpaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

// Stacks the four parts top to bottom; only the content frame, with a stretch of 1, takes extra
// height.
AlertEditor::AlertEditor(AppContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("AlertEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(buildKindFrame());
    layout->addWidget(buildDateTimeRow());
    layout->addWidget(buildContentFrame(), 1);
    layout->addWidget(buildButtons());
}

QWidget* AlertEditor::buildKindFrame() {
    auto* frame = new QGroupBox(QStringLiteral("1] Types de message"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);

    // Exclusive group whose ids 0 to 4 equal the ScheduleKind values; each option runs applyKind
    // only when it becomes checked, so a change of kind runs it once, not also for the option that
    // lost the check.
    auto* group = new QButtonGroup(frame);
    for (int i = 0; i < 5; ++i) {
        const KindTexts& texts = kindTexts().at(i);
        auto* option = new QRadioButton(texts.caption, frame);
        option->setObjectName(QString::fromLatin1(texts.name));
        option->setToolTip(texts.tooltip);
        if (texts.captionLeft)
            option->setLayoutDirection(Qt::RightToLeft);
        group->addButton(option, i);
        Option_[i] = option;
        const auto kind = static_cast<ScheduleKind>(i);
        connect(option, &QRadioButton::toggled, this, [this, kind](bool checked) {
            if (checked)
                applyKind(kind);
        });
    }
    // One kind a line; the two kinds whose captions stand left of their buttons keep to the right.
    grid->addWidget(Option_[0], 0, 0, Qt::AlignLeft);
    grid->addWidget(Option_[1], 1, 0, Qt::AlignRight | Qt::AlignAbsolute);
    grid->addWidget(Option_[2], 2, 0, Qt::AlignLeft);
    grid->addWidget(Option_[3], 3, 0, Qt::AlignRight | Qt::AlignAbsolute);

    // Lists the weekday words, then "jours"; no entry is selected at first, so no kind is picked
    // by it and the weekly hint's word is empty until the user chooses.
    weekdayBox_ = new QComboBox(frame);
    weekdayBox_->setObjectName(QStringLiteral("cbJours"));
    weekdayBox_->setAccessibleName(QStringLiteral("Jour"));
    weekdayBox_->setEditable(false);
    weekdayBox_->addItems(FrenchDates::weekdayWords());
    weekdayBox_->addItem(QStringLiteral("jours"));
    weekdayBox_->setCurrentIndex(-1);
    weekdayBox_->setMinimumContentsLength(9);
    // Picking a word selects the weekly kind; an index of -1, as when the selection is cleared, is
    // ignored.
    connect(weekdayBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            selectKind(ScheduleKind::EveryWeekday);
    });
    // Choosing the word already shown still selects "Tous les".
    connect(weekdayBox_, &QComboBox::activated, this,
            [this](int) { selectKind(ScheduleKind::EveryWeekday); });

    auto* weekly = new QHBoxLayout;
    weekly->setSpacing(4);
    weekly->addWidget(Option_[4]);
    weekly->addWidget(weekdayBox_);
    weekly->addStretch(1);
    grid->addLayout(weekly, 4, 0);

    // Shows its object name until the first applyKind replaces it with the kind's hint.
    kindDescription_ = new QLabel(QStringLiteral("Label5"), frame);
    kindDescription_->setObjectName(QStringLiteral("Label5"));
    kindDescription_->setAlignment(Qt::AlignCenter);
    kindDescription_->setWordWrap(true);
    QFont small = kindDescription_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    kindDescription_->setFont(small);
    // Room for the longest hint, so that nothing below moves when the hint changes.
    kindDescription_->setFixedHeight(QFontMetrics(small).lineSpacing() * 3 + 2);
    kindDescription_->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
    grid->addWidget(kindDescription_, 5, 0);
    return frame;
}

QWidget* AlertEditor::buildDateTimeRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    dateFrame_ = new QGroupBox(QStringLiteral("2] Choix de la date"), row);
    dateFrame_->setObjectName(QStringLiteral("Frame4"));
    // The mask and its empty text come from MaskedBoxes; setDateText and setTimeText check a text
    // against them before writing it.
    dateBox_ = maskedBox(QStringLiteral("MaskEdBoxDate"), MaskedBoxes::DateMask,
                         QStringLiteral("Date au format [JJ/MM/AA]"), dateFrame_);
    dateBox_->setAccessibleName(QStringLiteral("Date"));
    auto* dateLayout = new QHBoxLayout(dateFrame_);
    dateLayout->setContentsMargins(8, 2, 8, 6);
    dateLayout->addWidget(dateBox_, 0, Qt::AlignCenter);

    timeFrame_ = new QGroupBox(QStringLiteral("2] Choix de l'heure"), row);
    timeFrame_->setObjectName(QStringLiteral("Frame6"));
    timeBox_ = maskedBox(QStringLiteral("MaskEdBox"), MaskedBoxes::TimeMask,
                         QStringLiteral("Heure au format [HH:MM]"), timeFrame_);
    timeBox_->setAccessibleName(QStringLiteral("Heure"));
    auto* timeLayout = new QHBoxLayout(timeFrame_);
    timeLayout->setContentsMargins(8, 2, 8, 6);
    timeLayout->addWidget(timeBox_, 0, Qt::AlignCenter);

    // The frames keep their places when hidden, so that nothing jumps while the user changes the kind.
    retainSpaceWhenHidden(dateFrame_);
    retainSpaceWhenHidden(timeFrame_);
    // Both stay hidden until a kind that needs them is applied; no kind is selected at start.
    dateFrame_->setVisible(false);
    timeFrame_->setVisible(false);

    // The bell and the question mark share one grid cell; setInactiveLook shows exactly one of
    // them, and only the question mark reacts to a click, opening the inactive notice.
    activePicture_ = new QLabel(row);
    activePicture_->setObjectName(QStringLiteral("Image1"));
    activePicture_->setPixmap(Pictures::bell(32));
    activePicture_->setFixedSize(32, 32);
    inactivePicture_ = new ClickablePicture(row);
    inactivePicture_->setObjectName(QStringLiteral("Image2"));
    inactivePicture_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    inactivePicture_->setFixedSize(32, 32);
    inactivePicture_->setCursor(Qt::WhatsThisCursor);
    inactivePicture_->setAccessibleName(QStringLiteral("Ilvane est inactif"));
    inactivePicture_->setVisible(false);
    connect(inactivePicture_, &ClickablePicture::clicked, this, &AlertEditor::showInactiveNotice);

    auto* pictures = new QGridLayout;
    pictures->setContentsMargins(0, 0, 0, 0);
    pictures->addWidget(activePicture_, 0, 0, Qt::AlignCenter);
    pictures->addWidget(inactivePicture_, 0, 0, Qt::AlignCenter);

    layout->addWidget(dateFrame_, 1);
    layout->addLayout(pictures);
    layout->addWidget(timeFrame_, 1);
    return row;
}

QWidget* AlertEditor::buildContentFrame() {
    contentFrame_ = new QGroupBox(QStringLiteral("3]"), this);
    contentFrame_->setObjectName(QStringLiteral("FrmMessage"));
    auto* layout = new QVBoxLayout(contentFrame_);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->setSpacing(6);

    // Two checkable push buttons in an exclusive group act as a two-way switch between the message
    // and the file to launch.
    messageModeButton_ = new QPushButton(QStringLiteral("Message"), contentFrame_);
    messageModeButton_->setObjectName(QStringLiteral("optMessage"));
    launchModeButton_ = new QPushButton(QStringLiteral("Lancer un fichier"), contentFrame_);
    launchModeButton_->setObjectName(QStringLiteral("optProg"));
    auto* actions = new QButtonGroup(contentFrame_);
    for (QPushButton* option : {messageModeButton_, launchModeButton_}) {
        option->setCheckable(true);
        option->setAutoDefault(false);
        actions->addButton(option);
    }
    // The toggled handlers are connected only after this, so checking Message here does not run
    // applyAction; the launch panel is hidden by hand further down instead.
    messageModeButton_->setChecked(true);
    connect(messageModeButton_, &QPushButton::toggled, this, [this](bool checked) {
        if (checked)
            applyAction(ContentAction::Message);
    });
    connect(launchModeButton_, &QPushButton::toggled, this, [this](bool checked) {
        if (checked)
            applyAction(ContentAction::Launch);
    });
    auto* actionRow = new QHBoxLayout;
    actionRow->setSpacing(0);
    actionRow->addWidget(messageModeButton_, 1);
    actionRow->addWidget(launchModeButton_, 1);
    layout->addLayout(actionRow);

    messageBox_ = new QPlainTextEdit(contentFrame_);
    messageBox_->setObjectName(QStringLiteral("txtMessage"));
    messageBox_->setToolTip(QStringLiteral("Message de l'ilvane."));
    messageBox_->setAccessibleName(QStringLiteral("Message de l'ilvane"));
    messageBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    messageBox_->setTabChangesFocus(true);
    messageBox_->setAcceptDrops(true); // text dropped from other programs
    connect(messageBox_, &QPlainTextEdit::textChanged, this, &AlertEditor::limitMessageLength);

    launchPanel_ = new QWidget(contentFrame_);
    launchPanel_->setObjectName(QStringLiteral("launchPanel"));
    auto* launch = new QVBoxLayout(launchPanel_);
    launch->setContentsMargins(0, 0, 0, 0);
    launch->setSpacing(2);
    pathCaption_ = new QLabel(QStringLiteral("Chemin du programme :"), launchPanel_);
    pathCaption_->setObjectName(QStringLiteral("lblChemin"));
    pathBox_ = new QLineEdit(launchPanel_);
    pathBox_->setObjectName(QStringLiteral("txtExecuteProg"));
    pathBox_->setReadOnly(true);
    pathBox_->setAccessibleName(QStringLiteral("Fichier à lancer"));
    // Filled by the chooser and the boxes, never typed into: it looks it.
    QPalette readOnly = pathBox_->palette();
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
    pathBox_->setPalette(readOnly);
    // Every change of the path text, from the chooser, a system box or an opening, passes through
    // pathChanged, which ticks the box of a system token.
    connect(pathBox_, &QLineEdit::textChanged, this, &AlertEditor::pathChanged);
    browseButton_ = new QPushButton(QStringLiteral("Parcourir"), launchPanel_);
    browseButton_->setObjectName(QStringLiteral("cmdParcour"));
    browseButton_->setAutoDefault(false);
    connect(browseButton_, &QPushButton::clicked, this, &AlertEditor::browseForFile);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(pathBox_, 1);
    pathRow->addWidget(browseButton_);
    launch->addWidget(pathCaption_);
    launch->addLayout(pathRow);

    // One entry per system action, in the order of SystemActions, so entry i names the box for
    // action i.
    const std::array<std::pair<const char*, QString>, MessageContent::SystemActions.size()> boxes{{
        {"chkSDown", QStringLiteral("Arrêter l'ordinateur")},
        {"chkRedemarrer", QStringLiteral("Redemarrer")},
        {"ChkVeille", QStringLiteral("Mettre en Veille")},
        {"chkDeconect", QStringLiteral("Se déconnecter")},
    }};
    // The first three boxes sit under one zone that catches the clicks while they are disabled.
    auto* disabledArea = new QWidget(launchPanel_);
    QCheckBox* disconnectBox = nullptr;
    auto* disabledGrid = new QGridLayout(disabledArea);
    disabledGrid->setContentsMargins(0, 4, 0, 0);
    disabledGrid->setVerticalSpacing(2);
    for (int i = 0; i < int(boxes.size()); ++i) {
        auto* box = new QCheckBox(boxes.at(i).second, launchPanel_);
        box->setObjectName(QString::fromLatin1(boxes.at(i).first));
        systemBoxes_.at(i) = box;
        connect(box, &QCheckBox::toggled, this, [this, i](bool ticked) { systemBoxChanged(i, ticked); });
        // Each box but Disconnect goes into row i of the covered grid; the Disconnect box is added
        // below that area, so it stays usable when the others are disabled.
        if (MessageContent::SystemActions.at(i) != MessageContent::SystemAction::Disconnect)
            disabledGrid->addWidget(box, i, 0);
        else
            disconnectBox = box;
    }
    notSupportedZone_ = new NoticeZone(disabledArea);
    notSupportedZone_->setObjectName(QStringLiteral("NTZone"));
    notSupportedZone_->setVisible(false);
    connect(notSupportedZone_, &NoticeZone::clicked, this, &AlertEditor::showNotSupportedNotice);
    // Covers rows 0 to 2, the three boxes; hidden until disableNtSystemActions shows it and raises
    // it above them, so that a click on a disabled box reaches the zone and opens the notice.
    disabledGrid->addWidget(notSupportedZone_, 0, 0, 3, 1);
    launch->addWidget(disabledArea);
    launch->addWidget(disconnectBox);
    launch->addStretch(1);

    // The message and the launch controls share one place; exactly one of them is visible.
    auto* shared = new QGridLayout;
    shared->setContentsMargins(0, 0, 0, 0);
    shared->addWidget(messageBox_, 0, 0);
    shared->addWidget(launchPanel_, 0, 0);
    retainSpaceWhenHidden(messageBox_);
    retainSpaceWhenHidden(launchPanel_);
    // Starts hidden to match the Message button checked above.
    launchPanel_->setVisible(false);
    layout->addLayout(shared, 1);
    return contentFrame_;
}

QWidget* AlertEditor::buildButtons() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    newButton_ = new QPushButton(QStringLiteral("&Nouveau"), row);
    newButton_->setObjectName(QStringLiteral("cmdNew"));
    newButton_->setToolTip(QStringLiteral(" Nouvelle ilvane"));
    newButton_->setAutoDefault(false);
    connect(newButton_, &QPushButton::clicked, this, &AlertEditor::startNewAlert);
    saveButton_ = new QPushButton(InitialSaveCaption, row);
    saveButton_->setObjectName(QStringLiteral("cmdIlvaneSAVE"));
    saveButton_->setToolTip(QStringLiteral(" Enregistrer votre ilvane "));
    saveButton_->setAutoDefault(false);
    QFont bold = saveButton_->font();
    bold.setBold(true);
    saveButton_->setFont(bold);
    layout->addWidget(newButton_, 1);
    layout->addWidget(saveButton_, 1);
    return row;
}

// --- Kinds ---

QRadioButton* AlertEditor::kindButton(ScheduleKind kind) const {
    // Relies on ScheduleKind values 0 to 4 being the option indices; at() throws for any other
    // value.
    return Option_.at(static_cast<int>(kind));
}

void AlertEditor::selectKind(ScheduleKind kind) {
    QRadioButton* button = kindButton(kind);
    if (button->isChecked())
        applyKind(kind); // a click on the selected option runs its handler all the same
    else
        button->setChecked(true); // runs applyKind through toggled
}

// Colours the chosen option's caption with the palette's highlight and every other one black, then
// shows the frames and the hint for the kind.
void AlertEditor::applyKind(ScheduleKind kind) {
    kind_ = kind;
    const QColor highlight = palette().color(QPalette::Highlight);
    for (int i = 0; i < 5; ++i)
        setCaptionColour(Option_[i], static_cast<int>(kind) == i ? highlight : QColor(Qt::black));
    kindButton(kind)->setChecked(true);

    const KindLayout shown = layoutOf(kind);
    dateFrame_->setVisible(shown.dateShown);
    timeFrame_->setVisible(shown.timeShown);
    // A box whose frame is hidden holds its empty text: saving relies on it.
    if (!shown.dateShown)
        dateBox_->setText(MaskedBoxes::EmptyDate);
    if (!shown.timeShown)
        timeBox_->setText(MaskedBoxes::EmptyTime);
    contentFrame_->setTitle(shown.contentStep);
    // The hint reads the weekday list's current text; chooseWeekday changes the index before the
    // kind is selected, so the hint already carries the new word.
    kindDescription_->setText(hintOf(kind, weekdayBox_->currentText()));
}

// A word not in the list is ignored; choosing the word already current emits no index change, so
// the kind is then selected directly.
void AlertEditor::chooseWeekday(const QString& word) {
    const int index = weekdayBox_->findText(word);
    if (index < 0)
        return;
    if (index == weekdayBox_->currentIndex())
        selectKind(ScheduleKind::EveryWeekday);
    else
        weekdayBox_->setCurrentIndex(index); // runs selectKind through currentIndexChanged
}

// --- Actions ---

void AlertEditor::selectAction(ContentAction action) {
    // Same pattern as selectKind: a button already checked emits no toggled, so applyAction is
    // called directly.
    QPushButton* button = action == ContentAction::Message ? messageModeButton_ : launchModeButton_;
    if (button->isChecked())
        applyAction(action);
    else
        button->setChecked(true);
}

void AlertEditor::applyAction(ContentAction action) {
    action_ = action;
    // Neither group loses its content while hidden.
    messageBox_->setVisible(action == ContentAction::Message);
    launchPanel_->setVisible(action == ContentAction::Launch);
}

// Ticking a box writes its token into the path box and unticks the others; each untick runs this
// again with ticked false, which returns at once because the newly ticked box is still checked, so
// the path keeps the new token. Unticking the last ticked box empties the path.
void AlertEditor::systemBoxChanged(int box, bool ticked) {
    QCheckBox* changed = systemBoxes_.at(box);
    // A disabled box takes no clicks, so this is reached when code toggles the disabled shutdown
    // box, for instance when a path holds its token; either direction shows the notice.
    if (MessageContent::SystemActions.at(box) == MessageContent::SystemAction::ShutDown &&
        !changed->isEnabled())
        showNotSupportedNotice();
    if (ticked) {
        setPathText(tokenOfBox(box));
        context_.state.ChooserMode = ChooserModes::Exe;
        for (int other = 0; other < int(systemBoxes_.size()); ++other)
            if (other != box)
                systemBoxes_[other]->setChecked(false);
        return;
    }
    for (int other = 0; other < int(systemBoxes_.size()); ++other)
        if (other != box && systemBoxes_[other]->isChecked())
            return;
    setPathText(QString());
}

// Text that is no system token, such as a chosen file path, ticks and unticks nothing. The
// matching box is ticked before the others are unticked: unticking first would leave no box ticked
// for a moment, and systemBoxChanged would then empty the path box.
void AlertEditor::pathChanged(const QString& text) {
    const MessageContent::SystemAction action = MessageContent::actionOfToken(text);
    if (action == MessageContent::SystemAction::None)
        return;
    for (int box = 0; box < int(systemBoxes_.size()); ++box)
        if (tokenOfBox(box) == text)
            systemBoxes_[box]->setChecked(true);
    for (int box = 0; box < int(systemBoxes_.size()); ++box)
        if (tokenOfBox(box) != text)
            systemBoxes_[box]->setChecked(false);
    context_.state.ChooserMode = ChooserModes::Exe;
}

void AlertEditor::browseForFile() {
    // Unticking the ticked box empties the path box: a file replaces the system action.
    for (QCheckBox* box : systemBoxes_)
        box->setChecked(false);
    // Modal; on cancel the path is left as the unticking above made it, which is empty when a box
    // had been ticked.
    frmCherche chooser(context_, window());
    if (chooser.exec() != QDialog::Accepted)
        return;
    setPathText(chooser.chosenPath());
    context_.state.ChooserMode = chooser.chosenMode();
}

// Only the kind, the caption, the boxes and the message change; the content action, the path and
// the system boxes stay as they were.
void AlertEditor::startNewAlert() {
    selectKind(ScheduleKind::AtEveryStart);
    // setSaveCaption also ends modifying.
    setSaveCaption(NewAlertSaveCaption);
    dateBox_->setText(MaskedBoxes::EmptyDate);
    timeBox_->setText(MaskedBoxes::EmptyTime);
    messageBox_->clear();
}

// --- Texts ---

bool AlertEditor::setDateText(const QString& text) {
    // A text the mask would not hold is refused and the box keeps its text; the result tells the
    // caller which happened.
    if (!MaskedBoxes::fitsDate(text))
        return false;
    dateBox_->setText(text);
    return true;
}

bool AlertEditor::setTimeText(const QString& text) {
    if (!MaskedBoxes::fitsTime(text))
        return false;
    timeBox_->setText(text);
    return true;
}

void AlertEditor::setPathText(const QString& text) {
    pathBox_->setText(text);
}

// Stored messages use CR LF; the edit box works with line feeds, and messageText turns them back.
void AlertEditor::setMessageText(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    messageBox_->setPlainText(plain);
}

// The shown text, placeholders included, so that a box can be compared with the empty texts from
// MaskedBoxes.
QString AlertEditor::dateText() const {
    return dateBox_->displayText();
}
QString AlertEditor::timeText() const {
    return timeBox_->displayText();
}
QString AlertEditor::weekdayWord() const {
    return weekdayBox_->currentText();
}
QString AlertEditor::pathText() const {
    return pathBox_->text();
}

// Each line feed becomes CR LF, so a line break costs two characters towards the 300 limit.
QString AlertEditor::messageText() const {
    QString text = messageBox_->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// The flag guards against the setPlainText below, which emits textChanged again. For example, 299
// letters and a line break cost 301, so the loop stops at the break and keeps 299 characters; the
// cursor then goes to the end.
void AlertEditor::limitMessageLength() {
    if (limitingMessage_ || messageText().size() <= MessageMaxLength)
        return;
    // At most 300 characters, a line break counting as two (carriage return and line feed).
    const QString plain = messageBox_->toPlainText();
    int length = 0;
    qsizetype keep = 0;
    for (; keep < plain.size(); ++keep) {
        const int width = plain[keep] == QLatin1Char('\n') ? 2 : 1;
        if (length + width > MessageMaxLength)
            break;
        length += width;
    }
    limitingMessage_ = true;
    messageBox_->setPlainText(plain.left(keep));
    messageBox_->moveCursor(QTextCursor::End);
    limitingMessage_ = false;
}

// The chooser mode comes from the shared context state, not from a control of this editor.
EditorState AlertEditor::state() const {
    EditorState state;
    state.kind = kind_;
    state.dateText = dateText();
    state.timeText = timeText();
    state.weekdayWord = weekdayWord();
    state.action = action_;
    state.message = messageText();
    state.path = pathText();
    state.chooserMode = context_.state.ChooserMode;
    return state;
}

// --- Opening and saving ---

void AlertEditor::applyOpening(const OpeningPlan& plan) {
    // Texts go into the boxes before the kind is selected; a text that does not fit its mask is
    // skipped and the box keeps its text. selectKind then empties the box of each frame the kind
    // hides, so a date given with a time-only kind is wiped.
    setDateText(plan.dateBox);
    setTimeText(plan.timeBox);
    selectKind(plan.kind);
    if (plan.weekdayWord)
        chooseWeekday(*plan.weekdayWord);

    // The action switches before its content is written; the other action's content stays as it
    // was.
    selectAction(plan.action);
    if (plan.action == ContentAction::Message) {
        setMessageText(plan.text);
        return;
    }
    // A file replaces a system action ticked before, as it does when browsing: no box may stay ticked
    // over a file path, where unticking it would empty the path box.
    if (MessageContent::actionOfToken(plan.text) == MessageContent::SystemAction::None)
        for (QCheckBox* box : systemBoxes_)
            box->setChecked(false);
    // Set before the path, because a system token in the path makes pathChanged set the mode to
    // Exe, which then prevails.
    if (plan.chooserMode)
        context_.state.ChooserMode = *plan.chooserMode;
    setPathText(plan.text);
    // The path box's own rule ticks the box of a system action; this covers a path that did not change.
    for (int box = 0; box < int(systemBoxes_.size()); ++box)
        if (tokenOfBox(box) == plan.text)
            systemBoxes_[box]->setChecked(true);
}

// Focus goes to the message box only when it is the content shown.
void AlertEditor::emptyInputs() {
    dateBox_->setText(MaskedBoxes::EmptyDate);
    timeBox_->setText(MaskedBoxes::EmptyTime);
    messageBox_->clear();
    if (messageBox_->isVisible())
        messageBox_->setFocus();
}

QString AlertEditor::saveCaption() const {
    return saveButton_->text();
}

// Any caption set here ends modifying; in this file only startModifying sets it.
void AlertEditor::setSaveCaption(const QString& caption) {
    saveButton_->setText(caption);
    modifying_ = false;
}

void AlertEditor::startModifying() {
    saveButton_->setText(ModifyCaption);
    modifying_ = true;
}

// --- Notices ---

void AlertEditor::disableNtSystemActions() {
    for (int box = 0; box < int(systemBoxes_.size()); ++box)
        if (MessageContent::SystemActions.at(box) != MessageContent::SystemAction::Disconnect)
            systemBoxes_.at(box)->setEnabled(false);
    notSupportedZone_->setVisible(true);
    notSupportedZone_->raise();
}

void AlertEditor::setInactiveLook(bool inactive) {
    activePicture_->setVisible(!inactive);
    inactivePicture_->setVisible(inactive);
}

// Reads isHidden rather than isVisible, so the answer holds even while the window itself is not
// shown.
bool AlertEditor::inactiveLook() const {
    return !inactivePicture_->isHidden();
}

// The notice with its default settings; showInactiveNotice changes its font size, label position,
// text and timer before showing it.
void AlertEditor::showNotSupportedNotice() {
    FrmUseOpt notice(context_.platform.clock, window());
    notice.exec();
}

void AlertEditor::showInactiveNotice() {
    FrmUseOpt notice(context_.platform.clock, window());
    notice.setLabelFontSize(10);
    notice.setLabelTop(30); // 450 twips
    notice.setLabelText(InactiveNotice);
    notice.setTimerInterval(2000);
    notice.exec();
}
