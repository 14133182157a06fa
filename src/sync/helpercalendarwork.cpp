/*
 * Runs each calendar operation as a separate ilvane-calendar process and hands its standard output
 * to CalendarWorkProtocol's readers. start() is the common path. It checks the program and starts
 * a child QProcess owned by this object with a single-shot deadline timer. It writes standard
 * input and closes it, then reports when the process finishes or fails to start, replacing the
 * output with a Temporary refusal line after a kill at the deadline or a crash. The asynchronous
 * operations pass a callback through; run() makes start() blocking with a local event loop, and
 * the destructor kills helpers still running.
 */
#include "sync/helpercalendarwork.h"

#include "sync/calendarworkprotocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace {

// Every ending without an answer becomes a Temporary refusal written in the protocol's own form,
// so callers parse it like any helper output.
QByteArray stopped(const QString& why) {
    return CalendarWorkProtocol::refusal(
        {QStringLiteral(
             "le travail sur les calendriers (ilvane-calendar) %1 ; rien n'est perdu, il sera repris")
             .arg(why),
         Refusal::Cause::Temporary});
}

} // namespace

HelperCalendarWork::HelperCalendarWork(QString program, QObject* parent)
    : HelperCalendarWork(std::move(program), Limits{}, parent) {}

HelperCalendarWork::HelperCalendarWork(QString program, Limits limits, QObject* parent)
    : QObject(parent), program_(std::move(program)), limits_(limits) {}

HelperCalendarWork::~HelperCalendarWork() {
    // A helper still at work goes with the program: whatever it did is in its files, and the next sync
    // settles the rest.
    for (QProcess* process : findChildren<QProcess*>()) {
        // Disconnecting first keeps the finished and error slots from calling into an object being
        // destroyed. The kill is waited on for at most one second.
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
    }
}

QString HelperCalendarWork::installedProgram() {
    const QString here = QCoreApplication::applicationDirPath();
    const QString beside = here + QStringLiteral("/ilvane-calendar");
    if (QFileInfo(beside).isExecutable())
        return beside;
    // A helper in the program's own folder wins. Otherwise the path is built from that folder and
    // the compiled-in relative path, then cleaned so ".." segments are resolved.
    return QDir::cleanPath(here + QStringLiteral("/" ILVANE_HELPER_FROM_BIN "/ilvane-calendar"));
}

void HelperCalendarWork::start(const QStringList& arguments, const QByteArray& input, int limitMs,
                               Output done) {
    // A missing program is still answered through a zero-delay timer, so done never runs inside
    // start().
    if (!QFileInfo(program_).isExecutable()) {
        const QByteArray missing = stopped(QStringLiteral("est introuvable (%1)").arg(program_));
        QTimer::singleShot(0, this, [done, missing] { done(missing); });
        return;
    }
    auto* process = new QProcess(this);
    // What the helper writes on its standard error (a library's warnings) goes where the program's goes.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The timer is the process's child, so it goes with the process's deleteLater.
    auto* deadline = new QTimer(process);
    deadline->setSingleShot(true);
    // Shared with the finished slot so that a kill by the deadline is told apart from a crash.
    auto over = std::make_shared<bool>(false);
    connect(deadline, &QTimer::timeout, process, [process, over] {
        *over = true;
        process->kill();
    });
    // A killed process also ends as CrashExit, so `over` is checked first to give the time-limit
    // message: with syncMs at 1,800,000 it says 30 minute(s).
    connect(process, &QProcess::finished, this,
            [this, process, done, over, limitMs](int, QProcess::ExitStatus status) {
                // The output is read before deleteLater; the object stays usable until control
                // returns to the event loop.
                QByteArray output = process->readAllStandardOutput();
                process->deleteLater();
                if (*over)
                    output = stopped(QStringLiteral("travaillait encore après %1 minute(s) : il a été arrêté")
                                         .arg(limitMs / 60000));
                else if (status == QProcess::CrashExit)
                    output = stopped(QStringLiteral("s'est arrêté brutalement"));
                done(output);
            });
    // Only FailedToStart is handled, because no finished signal follows it; after other errors
    // finished still comes and reports.
    connect(process, &QProcess::errorOccurred, this, [this, process, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        done(stopped(QStringLiteral("ne démarre pas : %1").arg(process->errorString())));
    });
    process->start(program_, arguments);
    // The deadline counts from the launch.
    deadline->start(limitMs);
    // The input is written and the write channel closed, so the helper reads end of file after the
    // password line, or at once when there is no input.
    if (!input.isEmpty())
        process->write(input);
    process->closeWriteChannel();
}

// Blocks the caller until the helper answers, while a nested loop runs events; the check on output
// covers an answer given before exec.
QByteArray HelperCalendarWork::run(const QStringList& arguments, const QByteArray& input, int limitMs) {
    std::optional<QByteArray> output;
    QEventLoop loop;
    start(arguments, input, limitMs, [&](const QByteArray& answered) {
        output = answered;
        loop.quit();
    });
    if (!output)
        loop.exec();
    return *output;
}

void HelperCalendarWork::sync(const SyncOrder& order, SyncDone done) {
    QStringList arguments{QStringLiteral("sync"), order.profilePath};
    if (order.allowManyDeletions)
        arguments << QStringLiteral("--allow-many-deletions");
    start(arguments, {}, limits_.syncMs,
          [done](const QByteArray& output) { done(CalendarWorkProtocol::readSyncResult(output)); });
}

void HelperCalendarWork::link(const QString& profilePath, const QString& address, const QString& user,
                              const QString& password, Found done) {
    QStringList arguments{QStringLiteral("link"), profilePath, address};
    if (!user.isEmpty())
        arguments << QStringLiteral("--user") << user;
    // The password goes on standard input, ended by a newline.
    start(arguments, password.toUtf8() + '\n', limits_.otherMs,
          [done](const QByteArray& output) { done(CalendarWorkProtocol::readCalendar(output)); });
}

void HelperCalendarWork::unlink(const QString& profilePath, Answer done) {
    start({QStringLiteral("unlink"), profilePath}, {}, limits_.otherMs,
          [done](const QByteArray& output) { done(CalendarWorkProtocol::readDone(output)); });
}

void HelperCalendarWork::secretStoreAvailable(Answer done) {
    start({QStringLiteral("secret-store")}, {}, limits_.otherMs,
          [done](const QByteArray& output) { done(CalendarWorkProtocol::readDone(output)); });
}

Refusable<CalendarImport::Plan> HelperCalendarWork::planImport(const QString& calendarPath) {
    // planImport and exportProfile return their value directly, so they wait through run().
    return CalendarWorkProtocol::readPlan(
        run({QStringLiteral("plan-import"), calendarPath}, {}, limits_.otherMs));
}

Refusable<CalendarTransfer::ExportReport> HelperCalendarWork::exportProfile(const QString& profilePath,
                                                                            const QString& calendarPath) {
    return CalendarWorkProtocol::readExportReport(
        run({QStringLiteral("export"), profilePath, calendarPath}, {}, limits_.otherMs));
}
