#pragma once

#include <QString>

// The five schedule kinds of the editor, in the order of their option buttons Option1 to Option5.
enum class ScheduleKind {
    AtEveryStart,  // "A tous les démarrages"
    OnDate,        // "A une date précise"
    OnDateAndTime, // "A une date et une heure précises"
    TodayAt,       // "A une heure aujourd'hui"
    EveryWeekday,  // "Tous les" with the word of cbJours
};

// What the alert does: show a message, or launch a file or a system action.
enum class ContentAction { Message, Launch };

// The masked date and time boxes. Their texts include the prompt characters, so an untouched box reads
// as its empty text and a partly typed one keeps its blanks: "1_/__/__".
namespace MaskedBoxes {

inline const QString EmptyDate = QStringLiteral("__/__/__");
inline const QString EmptyTime = QStringLiteral("__:__");
inline const QString DateMask = QStringLiteral("99/99/99;_");
inline const QString TimeMask = QStringLiteral("99:99;_");

// Whether a text can stand in a box as it is: the same length, the separators in place, a digit or the
// prompt character everywhere else. A box keeps its text when asked to take one that does not fit.
bool fitsDate(const QString& text);
bool fitsTime(const QString& text);

} // namespace MaskedBoxes

// The editor's state as saving reads it.
struct EditorState {
    ScheduleKind kind = ScheduleKind::AtEveryStart;
    QString dateText = MaskedBoxes::EmptyDate;
    QString timeText = MaskedBoxes::EmptyTime;
    QString weekdayWord; // the text of cbJours, empty until a word is chosen
    ContentAction action = ContentAction::Message;
    QString message; // line breaks as carriage return + line feed
    QString path;    // the path box: a file path or a system-action token
    QString chooserMode;
};
