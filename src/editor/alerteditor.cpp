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

constexpr int MessageMaxLength = 300;

struct KindTexts {
    const char* name;
    QString caption;
    QString tooltip;
    bool captionLeft;
};

const std::array<KindTexts, 5>& kindTexts() {
    static const std::array<KindTexts, 5> texts{{
        {"Option1", QStringLiteral("A tous les démarrages"),
         QStringLiteral(" Créer un message qui s'affichera tous les jours, au démarrage de Windows "), false},
        {"Option2", QStringLiteral("A une date précise"),
         QStringLiteral(
             " Créer un message qui s'affichera au démarrage de Windows, à la date que vous voulez."),
         true},
        {"Option3", QStringLiteral("A une date et une heure précises"),
         QStringLiteral(" Créer un message qui s'affichera le jour et à l'heure prévus."), false},
        {"Option4", QStringLiteral("A une heure aujourd'hui"),
         QStringLiteral(" Créer un message qui s'affichera aujourd'hui à l'heure voulue "), true},
        {"Option5", QStringLiteral("Tous les"),
         QStringLiteral(
             " Créer un message qui s'affichera  les jours voulus à une heure précise ou au démarrage de "
             "Windows pour heure = 00:00 "),
         false},
    }};
    return texts;
}

// What selecting a kind does to the frames and the hint.
struct KindLayout {
    bool dateShown;
    bool timeShown;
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
    return {false, false, QStringLiteral("2]")};
}

QString hintOf(ScheduleKind kind, const QString& weekdayWord) {
    switch (kind) {
    case ScheduleKind::AtEveryStart:
        return QStringLiteral("Créer un message qui s'affichera tous les jours, au démarrage de Windows.");
    case ScheduleKind::OnDate:
        return QStringLiteral(
            "Créer un message qui s'affichera au démarrage de Windows, à la date que vous voulez.");
    case ScheduleKind::OnDateAndTime:
        return QStringLiteral("Créer un message qui s'affichera le jour et à l'heure prévus.");
    case ScheduleKind::TodayAt:
        return QStringLiteral("Créer un message qui s'affichera dans la journée à l'heure voulue.");
    case ScheduleKind::EveryWeekday:
        return QStringLiteral("Créer un message qui s'affichera tous les ") + weekdayWord +
               QStringLiteral(
                   " à une heure précise ou au démarrage de Windows si vous paramétrez l' heure à 00:00.");
    }
    return {};
}

QString tokenOfBox(int box) {
    return MessageContent::tokenOf(MessageContent::SystemActions.at(box));
}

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

void setCaptionColour(QRadioButton* button, const QColor& colour) {
    ControlLook::setColour(button, QPalette::WindowText, colour);
    ControlLook::setColour(button, QPalette::ButtonText, colour);
}

void retainSpaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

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

    cbJours_ = new QComboBox(frame);
    cbJours_->setObjectName(QStringLiteral("cbJours"));
    cbJours_->setAccessibleName(QStringLiteral("Jour"));
    cbJours_->setEditable(false);
    cbJours_->addItems(FrenchDates::weekdayWords());
    cbJours_->addItem(QStringLiteral("jours"));
    cbJours_->setCurrentIndex(-1);
    cbJours_->setMinimumContentsLength(9);
    connect(cbJours_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            selectKind(ScheduleKind::EveryWeekday);
    });
    // Choosing the word already shown still selects "Tous les".
    connect(cbJours_, &QComboBox::activated, this, [this](int) { selectKind(ScheduleKind::EveryWeekday); });

    auto* weekly = new QHBoxLayout;
    weekly->setSpacing(4);
    weekly->addWidget(Option_[4]);
    weekly->addWidget(cbJours_);
    weekly->addStretch(1);
    grid->addLayout(weekly, 4, 0);

    Label5_ = new QLabel(QStringLiteral("Label5"), frame);
    Label5_->setObjectName(QStringLiteral("Label5"));
    Label5_->setAlignment(Qt::AlignCenter);
    Label5_->setWordWrap(true);
    QFont small = Label5_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    Label5_->setFont(small);
    // Room for the longest hint, so that nothing below moves when the hint changes.
    Label5_->setFixedHeight(QFontMetrics(small).lineSpacing() * 3 + 2);
    Label5_->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
    grid->addWidget(Label5_, 5, 0);
    return frame;
}

QWidget* AlertEditor::buildDateTimeRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    Frame4_ = new QGroupBox(QStringLiteral("2] Choix de la date"), row);
    Frame4_->setObjectName(QStringLiteral("Frame4"));
    MaskEdBoxDate_ = maskedBox(QStringLiteral("MaskEdBoxDate"), MaskedBoxes::DateMask,
                               QStringLiteral("Date au format [JJ/MM/AA]"), Frame4_);
    MaskEdBoxDate_->setAccessibleName(QStringLiteral("Date"));
    auto* dateLayout = new QHBoxLayout(Frame4_);
    dateLayout->setContentsMargins(8, 2, 8, 6);
    dateLayout->addWidget(MaskEdBoxDate_, 0, Qt::AlignCenter);

    Frame6_ = new QGroupBox(QStringLiteral("2] Choix de l'heure"), row);
    Frame6_->setObjectName(QStringLiteral("Frame6"));
    MaskEdBox_ = maskedBox(QStringLiteral("MaskEdBox"), MaskedBoxes::TimeMask,
                           QStringLiteral("Heure au format [HH:MM]"), Frame6_);
    MaskEdBox_->setAccessibleName(QStringLiteral("Heure"));
    auto* timeLayout = new QHBoxLayout(Frame6_);
    timeLayout->setContentsMargins(8, 2, 8, 6);
    timeLayout->addWidget(MaskEdBox_, 0, Qt::AlignCenter);

    // The frames keep their places when hidden, so that nothing jumps while the user changes the kind.
    retainSpaceWhenHidden(Frame4_);
    retainSpaceWhenHidden(Frame6_);
    Frame4_->setVisible(false);
    Frame6_->setVisible(false);

    Image1_ = new QLabel(row);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setPixmap(Pictures::bell(32));
    Image1_->setFixedSize(32, 32);
    Image2_ = new ClickablePicture(row);
    Image2_->setObjectName(QStringLiteral("Image2"));
    Image2_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Image2_->setFixedSize(32, 32);
    Image2_->setCursor(Qt::WhatsThisCursor);
    Image2_->setAccessibleName(QStringLiteral("Ilvane est inactif"));
    Image2_->setVisible(false);
    connect(Image2_, &ClickablePicture::clicked, this, &AlertEditor::showInactiveNotice);

    auto* pictures = new QGridLayout;
    pictures->setContentsMargins(0, 0, 0, 0);
    pictures->addWidget(Image1_, 0, 0, Qt::AlignCenter);
    pictures->addWidget(Image2_, 0, 0, Qt::AlignCenter);

    layout->addWidget(Frame4_, 1);
    layout->addLayout(pictures);
    layout->addWidget(Frame6_, 1);
    return row;
}

QWidget* AlertEditor::buildContentFrame() {
    FrmMessage_ = new QGroupBox(QStringLiteral("3]"), this);
    FrmMessage_->setObjectName(QStringLiteral("FrmMessage"));
    auto* layout = new QVBoxLayout(FrmMessage_);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->setSpacing(6);

    optMessage_ = new QPushButton(QStringLiteral("Message"), FrmMessage_);
    optMessage_->setObjectName(QStringLiteral("optMessage"));
    optProg_ = new QPushButton(QStringLiteral("Lancer un fichier"), FrmMessage_);
    optProg_->setObjectName(QStringLiteral("optProg"));
    auto* actions = new QButtonGroup(FrmMessage_);
    for (QPushButton* option : {optMessage_, optProg_}) {
        option->setCheckable(true);
        option->setAutoDefault(false);
        actions->addButton(option);
    }
    optMessage_->setChecked(true);
    connect(optMessage_, &QPushButton::toggled, this, [this](bool checked) {
        if (checked)
            applyAction(ContentAction::Message);
    });
    connect(optProg_, &QPushButton::toggled, this, [this](bool checked) {
        if (checked)
            applyAction(ContentAction::Launch);
    });
    auto* actionRow = new QHBoxLayout;
    actionRow->setSpacing(0);
    actionRow->addWidget(optMessage_, 1);
    actionRow->addWidget(optProg_, 1);
    layout->addLayout(actionRow);

    txtMessage_ = new QPlainTextEdit(FrmMessage_);
    txtMessage_->setObjectName(QStringLiteral("txtMessage"));
    txtMessage_->setToolTip(QStringLiteral("Message de l'ilvane."));
    txtMessage_->setAccessibleName(QStringLiteral("Message de l'ilvane"));
    txtMessage_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessage_->setTabChangesFocus(true);
    txtMessage_->setAcceptDrops(true); // text dropped from other programs
    connect(txtMessage_, &QPlainTextEdit::textChanged, this, &AlertEditor::limitMessageLength);

    launchPanel_ = new QWidget(FrmMessage_);
    launchPanel_->setObjectName(QStringLiteral("launchPanel"));
    auto* launch = new QVBoxLayout(launchPanel_);
    launch->setContentsMargins(0, 0, 0, 0);
    launch->setSpacing(2);
    lblChemin_ = new QLabel(QStringLiteral("Chemin du programme :"), launchPanel_);
    lblChemin_->setObjectName(QStringLiteral("lblChemin"));
    txtExecuteProg_ = new QLineEdit(launchPanel_);
    txtExecuteProg_->setObjectName(QStringLiteral("txtExecuteProg"));
    txtExecuteProg_->setReadOnly(true);
    txtExecuteProg_->setAccessibleName(QStringLiteral("Fichier à lancer"));
    // Filled by the chooser and the boxes, never typed into: it looks it.
    QPalette readOnly = txtExecuteProg_->palette();
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
    txtExecuteProg_->setPalette(readOnly);
    connect(txtExecuteProg_, &QLineEdit::textChanged, this, &AlertEditor::pathChanged);
    cmdParcour_ = new QPushButton(QStringLiteral("Parcourir"), launchPanel_);
    cmdParcour_->setObjectName(QStringLiteral("cmdParcour"));
    cmdParcour_->setAutoDefault(false);
    connect(cmdParcour_, &QPushButton::clicked, this, &AlertEditor::browseForFile);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(txtExecuteProg_, 1);
    pathRow->addWidget(cmdParcour_);
    launch->addWidget(lblChemin_);
    launch->addLayout(pathRow);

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
        if (MessageContent::SystemActions.at(i) != MessageContent::SystemAction::Disconnect)
            disabledGrid->addWidget(box, i, 0);
        else
            disconnectBox = box;
    }
    NTZone_ = new NoticeZone(disabledArea);
    NTZone_->setObjectName(QStringLiteral("NTZone"));
    NTZone_->setVisible(false);
    connect(NTZone_, &NoticeZone::clicked, this, &AlertEditor::showNotSupportedNotice);
    disabledGrid->addWidget(NTZone_, 0, 0, 3, 1);
    launch->addWidget(disabledArea);
    launch->addWidget(disconnectBox);
    launch->addStretch(1);

    // The message and the launch controls share one place; exactly one of them is visible.
    auto* shared = new QGridLayout;
    shared->setContentsMargins(0, 0, 0, 0);
    shared->addWidget(txtMessage_, 0, 0);
    shared->addWidget(launchPanel_, 0, 0);
    retainSpaceWhenHidden(txtMessage_);
    retainSpaceWhenHidden(launchPanel_);
    launchPanel_->setVisible(false);
    layout->addLayout(shared, 1);
    return FrmMessage_;
}

QWidget* AlertEditor::buildButtons() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    cmdNew_ = new QPushButton(QStringLiteral("&Nouveau"), row);
    cmdNew_->setObjectName(QStringLiteral("cmdNew"));
    cmdNew_->setToolTip(QStringLiteral(" Nouvelle ilvane"));
    cmdNew_->setAutoDefault(false);
    connect(cmdNew_, &QPushButton::clicked, this, &AlertEditor::startNewAlert);
    cmdIlvaneSAVE_ = new QPushButton(InitialSaveCaption, row);
    cmdIlvaneSAVE_->setObjectName(QStringLiteral("cmdIlvaneSAVE"));
    cmdIlvaneSAVE_->setToolTip(QStringLiteral(" Enregistrer votre ilvane "));
    cmdIlvaneSAVE_->setAutoDefault(false);
    QFont bold = cmdIlvaneSAVE_->font();
    bold.setBold(true);
    cmdIlvaneSAVE_->setFont(bold);
    layout->addWidget(cmdNew_, 1);
    layout->addWidget(cmdIlvaneSAVE_, 1);
    return row;
}

// --- Kinds ---

QRadioButton* AlertEditor::kindButton(ScheduleKind kind) const {
    return Option_.at(static_cast<int>(kind));
}

void AlertEditor::selectKind(ScheduleKind kind) {
    QRadioButton* button = kindButton(kind);
    if (button->isChecked())
        applyKind(kind); // a click on the selected option runs its handler all the same
    else
        button->setChecked(true); // runs applyKind through toggled
}

void AlertEditor::applyKind(ScheduleKind kind) {
    kind_ = kind;
    const QColor highlight = palette().color(QPalette::Highlight);
    for (int i = 0; i < 5; ++i)
        setCaptionColour(Option_[i], static_cast<int>(kind) == i ? highlight : QColor(Qt::black));
    kindButton(kind)->setChecked(true);

    const KindLayout shown = layoutOf(kind);
    Frame4_->setVisible(shown.dateShown);
    Frame6_->setVisible(shown.timeShown);
    // A box whose frame is hidden holds its empty text: saving relies on it.
    if (!shown.dateShown)
        MaskEdBoxDate_->setText(MaskedBoxes::EmptyDate);
    if (!shown.timeShown)
        MaskEdBox_->setText(MaskedBoxes::EmptyTime);
    FrmMessage_->setTitle(shown.contentStep);
    Label5_->setText(hintOf(kind, cbJours_->currentText()));
}

void AlertEditor::chooseWeekday(const QString& word) {
    const int index = cbJours_->findText(word);
    if (index < 0)
        return;
    if (index == cbJours_->currentIndex())
        selectKind(ScheduleKind::EveryWeekday);
    else
        cbJours_->setCurrentIndex(index); // runs selectKind through currentIndexChanged
}

// --- Actions ---

void AlertEditor::selectAction(ContentAction action) {
    QPushButton* button = action == ContentAction::Message ? optMessage_ : optProg_;
    if (button->isChecked())
        applyAction(action);
    else
        button->setChecked(true);
}

void AlertEditor::applyAction(ContentAction action) {
    action_ = action;
    // Neither group loses its content while hidden.
    txtMessage_->setVisible(action == ContentAction::Message);
    launchPanel_->setVisible(action == ContentAction::Launch);
}

void AlertEditor::systemBoxChanged(int box, bool ticked) {
    QCheckBox* changed = systemBoxes_.at(box);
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
    frmCherche chooser(context_, window());
    if (chooser.exec() != QDialog::Accepted)
        return;
    setPathText(chooser.chosenPath());
    context_.state.ChooserMode = chooser.chosenMode();
}

void AlertEditor::startNewAlert() {
    selectKind(ScheduleKind::AtEveryStart);
    setSaveCaption(NewAlertSaveCaption);
    MaskEdBoxDate_->setText(MaskedBoxes::EmptyDate);
    MaskEdBox_->setText(MaskedBoxes::EmptyTime);
    txtMessage_->clear();
}

// --- Texts ---

bool AlertEditor::setDateText(const QString& text) {
    if (!MaskedBoxes::fitsDate(text))
        return false;
    MaskEdBoxDate_->setText(text);
    return true;
}

bool AlertEditor::setTimeText(const QString& text) {
    if (!MaskedBoxes::fitsTime(text))
        return false;
    MaskEdBox_->setText(text);
    return true;
}

void AlertEditor::setPathText(const QString& text) {
    txtExecuteProg_->setText(text);
}

void AlertEditor::setMessageText(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtMessage_->setPlainText(plain);
}

QString AlertEditor::dateText() const {
    return MaskEdBoxDate_->displayText();
}
QString AlertEditor::timeText() const {
    return MaskEdBox_->displayText();
}
QString AlertEditor::weekdayWord() const {
    return cbJours_->currentText();
}
QString AlertEditor::pathText() const {
    return txtExecuteProg_->text();
}

QString AlertEditor::messageText() const {
    QString text = txtMessage_->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void AlertEditor::limitMessageLength() {
    if (limitingMessage_ || messageText().size() <= MessageMaxLength)
        return;
    // At most 300 characters, a line break counting as two (carriage return and line feed).
    const QString plain = txtMessage_->toPlainText();
    int length = 0;
    qsizetype keep = 0;
    for (; keep < plain.size(); ++keep) {
        const int width = plain[keep] == QLatin1Char('\n') ? 2 : 1;
        if (length + width > MessageMaxLength)
            break;
        length += width;
    }
    limitingMessage_ = true;
    txtMessage_->setPlainText(plain.left(keep));
    txtMessage_->moveCursor(QTextCursor::End);
    limitingMessage_ = false;
}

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
    setDateText(plan.dateBox);
    setTimeText(plan.timeBox);
    selectKind(plan.kind);
    if (plan.weekdayWord)
        chooseWeekday(*plan.weekdayWord);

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
    if (plan.chooserMode)
        context_.state.ChooserMode = *plan.chooserMode;
    setPathText(plan.text);
    // The path box's own rule ticks the box of a system action; this covers a path that did not change.
    for (int box = 0; box < int(systemBoxes_.size()); ++box)
        if (tokenOfBox(box) == plan.text)
            systemBoxes_[box]->setChecked(true);
}

void AlertEditor::emptyInputs() {
    MaskEdBoxDate_->setText(MaskedBoxes::EmptyDate);
    MaskEdBox_->setText(MaskedBoxes::EmptyTime);
    txtMessage_->clear();
    if (txtMessage_->isVisible())
        txtMessage_->setFocus();
}

QString AlertEditor::saveCaption() const {
    return cmdIlvaneSAVE_->text();
}

void AlertEditor::setSaveCaption(const QString& caption) {
    cmdIlvaneSAVE_->setText(caption);
    modifying_ = false;
}

void AlertEditor::startModifying() {
    cmdIlvaneSAVE_->setText(ModifyCaption);
    modifying_ = true;
}

// --- Notices ---

void AlertEditor::disableNtSystemActions() {
    for (int box = 0; box < int(systemBoxes_.size()); ++box)
        if (MessageContent::SystemActions.at(box) != MessageContent::SystemAction::Disconnect)
            systemBoxes_.at(box)->setEnabled(false);
    NTZone_->setVisible(true);
    NTZone_->raise();
}

void AlertEditor::setInactiveLook(bool inactive) {
    Image1_->setVisible(!inactive);
    Image2_->setVisible(inactive);
}

bool AlertEditor::inactiveLook() const {
    return !Image2_->isHidden();
}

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
