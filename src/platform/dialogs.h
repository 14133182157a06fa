#pragma once

#include <QString>

#include <optional>

// Message boxes and input boxes. Tests preset the answers instead of clicking.
class Dialogs {
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, YesNo, ImportCancel };
    enum class Answer { Ok, Yes, No, Import, Cancel };

    // The text is shown as plain text, whatever it holds: a file name or a calendar's summary written as
    // markup is shown as written.
    struct Message {
        QString text;
        QString title;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        Answer defaultAnswer = Answer::Ok; // for Yes/No and Importer/Annuler: the button that Enter presses
    };

    virtual ~Dialogs() = default;
    // Shows the box modally; returns the button pressed (closing a Yes/No box by its frame answers No, an
    // Importer/Annuler box Cancel).
    virtual Answer messageBox(const Message& message) = 0;
    // Asks for a text; nothing when cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText = {}) = 0;

    // The desktop's file dialog, asking for a file to read (`folder`: where it opens) or a file to write
    // (`suggestedPath`: the folder and name it proposes; `suffix` is added to a name typed without one).
    // `filter` lists the files shown, as "Calendriers (*.ics)". Nothing when cancelled.
    virtual std::optional<QString> openFileName(const QString& title, const QString& folder,
                                                const QString& filter) = 0;
    virtual std::optional<QString> saveFileName(const QString& title, const QString& suggestedPath,
                                                const QString& filter, const QString& suffix) = 0;

    // The title of a box when none is given.
    static QString defaultTitle() { return QStringLiteral("Ilvane"); }
};
