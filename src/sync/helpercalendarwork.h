#pragma once

#include "sync/calendarwork.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The calendar work done by the program's helper, `ilvane-calendar`, one short-lived process for each
// operation: the answer is one line of JSON on its standard output (CalendarWorkProtocol). The password
// given for a link goes on its standard input, never on its command line nor in its environment. A helper
// that crashes, is killed or is still at work past its time limit is ended, and the operation is refused
// (temporarily: a later try may do) with what happened; the program waits for it without blocking its event
// loop.
class HelperCalendarWork final : public QObject, public CalendarWork {
    Q_OBJECT
public:
    struct Limits {
        int syncMs = 30 * 60 * 1000; // the largest calendars take minutes
        int otherMs = 5 * 60 * 1000;
    };

    explicit HelperCalendarWork(QString program = installedProgram(), QObject* parent = nullptr);
    HelperCalendarWork(QString program, Limits limits, QObject* parent = nullptr);
    ~HelperCalendarWork() override;

    // The helper of the program that runs: beside it in a build folder, else where the installation put it
    // (libexec/ilvane beside bin).
    static QString installedProgram();

    void sync(const SyncOrder& order, SyncDone done) override;
    void link(const QString& profilePath, const QString& address, const QString& user,
              const QString& password, Found done) override;
    void unlink(const QString& profilePath, Answer done) override;
    void secretStoreAvailable(Answer done) override;
    Refusable<CalendarImport::Plan> planImport(const QString& calendarPath) override;
    Refusable<CalendarTransfer::ExportReport> exportProfile(const QString& profilePath,
                                                            const QString& calendarPath) override;

private:
    // What the helper printed, or, when it ended without an answer, a line that says why.
    using Output = std::function<void(const QByteArray& output)>;
    void start(const QStringList& arguments, const QByteArray& input, int limitMs, Output done);
    QByteArray run(const QStringList& arguments, const QByteArray& input, int limitMs);

    QString program_;
    Limits limits_;
};
