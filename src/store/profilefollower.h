#pragma once

#include "platform/refusable.h"
#include "store/profilewatch.h"
#include "store/profilefile.h"

#include <QObject>
#include <QTimer>

struct AppContext;
class AlertListModel;

// Keeps the alert list in step with its profile file, which other programs may write too (a script, a
// second machine through a synchronised folder, a text editor). The list is the working copy from which
// every save and deletion rewrites the file; so before one, the list is brought up to the file's present
// alerts, and between them it follows the file's changes within moments, as "Actualiser" would, the
// selection and the opened alert kept where they still exist.
class ProfileFollower final : public QObject {
    Q_OBJECT
public:
    ProfileFollower(AppContext& context, AlertListModel& alerts, QObject* parent = nullptr);

    // Clears the list and fills it again from the active profile ("Actualiser", a profile associated).
    // A file that cannot be read, or that counts more alerts than the format holds, is reported.
    void reload();
    // The start-up filled the list from this reading; a profile counting too many alerts is reported.
    void filledFrom(const ProfileBytes& profile);
    // Before a save or a deletion, under the profile's lock: a file changed by another program is read
    // again into the list first, keeping places. Refused when the file must not be rewritten at all (it
    // counts more alerts than the format holds); the caller tells the user why, once it let go of the lock.
    Done prepareChange();
    // The program has just rewritten the file from the list; this is what it wrote.
    void rewritten(const ProfileVersion& written) { loaded_ = written; }
    // Follows the file at once, as a change seen on disk does after a short pause.
    void followNow();

    // How long after a change on disk the list follows: writers often touch a file several times.
    static constexpr int PauseMs = 200;

signals:
    // The list was filled afresh because the file changed.
    void followed();

private:
    QString path() const;
    // Takes in the rows of a reading after an outside change.
    void adopt(const ProfileBytes& profile);
    void reportTooMany();

    AppContext& context_;
    AlertListModel& alerts_;
    ProfileWatch watch_;
    QTimer pause_;
    ProfileVersion loaded_;    // the file as the list last matched it
    bool tooManyTold_ = false; // the present file's too large count has been reported
};
