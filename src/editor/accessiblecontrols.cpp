#include "editor/accessiblecontrols.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

const char* const PressableProperty = "ilvanePressable";

// The main window: a window, named by its caption.
class MainWindowAccessible final : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

// A box with an input mask: its text is the text shown, placeholders included, so that a screen reader
// reads what a sighted user sees. The cursor and the selection are the box's own.
// What assistive software writes into it (voice control, automated checks) goes through the box's own
// editing, as typed keys do: the mask puts digits into digit places and keeps the separators, and the box
// reports the change as an edit. Offsets are in the shown text.
class MaskedBoxAccessible final : public QAccessibleWidget,
                                  public QAccessibleTextInterface,
                                  public QAccessibleEditableTextInterface {
public:
    explicit MaskedBoxAccessible(QLineEdit* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return box()->displayText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !box()->isReadOnly();
        s.readOnly = box()->isReadOnly();
        s.selectableText = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = int(box()->selectionStart());
        *endOffset = *startOffset + int(box()->selectionLength());
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            box()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        if (startOffset > endOffset)
            return {};
        return box()->displayText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->displayText().size()); }
    QRect characterRect(int offset) const override {
        const QString shown = box()->displayText();
        if (offset < 0 || offset >= shown.size())
            return {};
        // The text stands centred in the box.
        const QFontMetrics metrics(box()->font());
        const QRect inside = box()->contentsRect();
        const int left = inside.left() + (inside.width() - metrics.horizontalAdvance(shown)) / 2 +
                         metrics.horizontalAdvance(shown.left(offset));
        const QRect local(left, inside.top() + (inside.height() - metrics.height()) / 2,
                          metrics.horizontalAdvance(shown.at(offset)), metrics.height());
        return QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override {
        // An empty range deletes nothing; the Delete key would take the character after the cursor.
        if (selectForTyping(startOffset, endOffset) && box()->hasSelectedText())
            box()->del(); // the selection becomes placeholders, the separators stay
    }
    void insertText(int offset, const QString& text) override {
        if (selectForTyping(offset, offset))
            box()->insert(text); // over the characters from the offset on, as typing in a mask does
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (selectForTyping(startOffset, endOffset))
            box()->insert(text);
    }

private:
    QLineEdit* box() const { return static_cast<QLineEdit*>(widget()); }

    // Selects the range about to be written over, as the user would before typing. False, the box left
    // alone, where the user could not type: the box is read-only, disabled, or hidden with its frame (a
    // hidden box holds its empty text, and saving relies on it), or the range is not in the shown text.
    // An end of -1 is the end of the text.
    bool selectForTyping(int startOffset, int endOffset) {
        if (box()->isReadOnly() || !box()->isEnabled() || !box()->isVisibleTo(box()->window()))
            return false;
        const int count = characterCount();
        if (endOffset == -1)
            endOffset = count;
        if (startOffset < 0 || startOffset > endOffset || endOffset > count)
            return false;
        box()->setSelection(startOffset, endOffset - startOffset);
        return true;
    }
};

// A picture or a title that acts on a click: a button whose press action is the key that clicks it.
class PressableAccessible final : public QAccessibleWidget {
public:
    explicit PressableAccessible(QWidget* control) : QAccessibleWidget(control, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // Its own words, not those of the frame around it.
        QString name = widget()->accessibleName();
        if (auto* label = qobject_cast<QLabel*>(widget()); label && name.isEmpty())
            name = label->text();
        if (name.isEmpty())
            name = widget()->toolTip().trimmed();
        return name;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& actionName) override {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (!widget()->isEnabled())
            return;
        // Later, from the event loop: what the press opens may be modal, and the screen reader waits for
        // the action's answer.
        QTimer::singleShot(0, widget(), [control = QPointer<QWidget>(widget())] {
            if (!control)
                return;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(control, &press);
            if (!control)
                return;
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(control, &release);
        });
    }
};

QAccessibleInterface* describe(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("frmPrincipal"))
        return new MainWindowAccessible(widget);
    if (widget->property(PressableProperty).toBool())
        return new PressableAccessible(widget);
    if (className == QLatin1String("QLineEdit")) {
        auto* box = static_cast<QLineEdit*>(widget);
        if (!box->inputMask().isEmpty() && box->echoMode() == QLineEdit::Normal)
            return new MaskedBoxAccessible(box);
    }
    return nullptr;
}

} // namespace

namespace AccessibleControls {

void install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(describe);
}

void markPressable(QWidget* control) {
    install();
    control->setProperty(PressableProperty, true);
    // A description made before the mark (a label's, while it was styled) gives way to the button.
    QAccessibleInterface* described = QAccessible::queryAccessibleInterface(control);
    if (described && described->role() != QAccessible::Button)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(described));
}

} // namespace AccessibleControls
