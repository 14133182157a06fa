#pragma once

#include "editor/editorstate.h"
#include "store/alertrow.h"

#include <QDate>
#include <QList>
#include <QString>

#include <variant>

class FileSystem;

// What scripts may do to a profile: add an alert, list the alerts, remove one. The command line and the
// session-bus interface both come here, so that a script gets the same file whether the program runs or
// not. Every change reads the file as it is on disk now, changes its rows and rewrites it through the
// profile's crash-safe rewrite; the alerts it does not touch keep their bytes.
//
// An alert is given as its three texts: the date ("JJ/MM/AA", "Tous", a weekday word or "jours"), the
// time ("hh:mm" or "Start") and the record message (a message, or "Lancer:"/"Jouer:" followed by a path).
// What the editor refuses is refused with the editor's message; malformed texts are refused in French too.
class ScriptedAlerts {
public:
    // A row of the list, its texts trimmed, with its place in the profile counted from 1.
    struct Listed {
        int index = 0;
        AlertRow row;
    };
    // The outcome of a change: the place of the alert concerned, or why nothing changed.
    struct [[nodiscard]] Outcome {
        int index = 0;
        QString refusal;   // empty when the change was made
        bool busy = false; // another writer kept the profile: nothing was wrong with the change
        bool done() const { return refusal.isEmpty(); }
    };
    struct Listing {
        QList<Listed> alerts;
        QString refusal; // the profile could not be read
    };

    ScriptedAlerts(FileSystem& files, QString profilePath);

    // Adds the alert at the end of the profile; its place is the new count. `today` is the day of the
    // writing, as the editor's save knows it.
    Outcome add(const QString& date, const QString& time, const QString& message, const QDate& today) const;
    Listing list() const;
    // Removes the alert at `index` when it is still `expected` (compared as stored: cut to the fields'
    // widths and trimmed); another alert there, or none, is refused and nothing changes.
    Outcome remove(int index, const AlertRow& expected) const;

    // The editor state that the three texts stand for, or the refusal of a malformed text. Empty texts
    // give empty boxes, which the editor's own checks then refuse.
    static std::variant<EditorState, QString> editorState(const QString& date, const QString& time,
                                                          const QString& message);
    // A message as the editor keeps it: every line break as carriage return + line feed.
    static QString withEditorLineBreaks(const QString& message);

    // The editor's message box holds at most this many characters.
    static constexpr int MaxMessageLength = 300;

private:
    FileSystem& files_;
    QString path_;
};
