// ilvane-calendar: the calendar work of Ilvane, apart from the program that lives in the tray (which starts
// it for each operation and reads its one line of answer): iCalendar files read and written, the sync of a
// profile with its calendar server, the account's password in the desktop's secret store. What a server or
// a file sends is read here, so that nothing it holds can grow or stop the program that fires the alerts.
//
//   ilvane-calendar sync PROFILE [--allow-many-deletions]
//   ilvane-calendar link PROFILE ADDRESS [--user NAME]     (the password on standard input, one line)
//   ilvane-calendar unlink PROFILE
//   ilvane-calendar secret-store
//   ilvane-calendar plan-import CALENDAR.ics
//   ilvane-calendar export PROFILE CALENDAR.ics
//
// The answer is one line of JSON on standard output (CalendarWorkProtocol); the exit code is 0 whenever an
// answer was written, 2 for a command line it does not know.
#include "sync/calendarworkprotocol.h"
#include "sync/syncparts.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

void print(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// One line of standard input, without its end.
QString passwordLine() {
    QByteArray line;
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
        line.append(char(c));
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

template <class Answer, class Ask> Answer waitFor(Ask ask) {
    std::optional<Answer> answer;
    QEventLoop loop;
    ask([&](const Answer& given) {
        answer = given;
        loop.quit();
    });
    if (!answer)
        loop.exec();
    return *answer;
}

// A sync holds a large calendar's entries among buffers that come and go (an answer, its parse): large
// buffers are mapped apart and given back when freed, rather than left as holes among the entries. glibc
// would otherwise raise this threshold to the largest buffer freed so far.
void keepLargeBuffersApart() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

int usage() {
    std::fputs("usage: ilvane-calendar sync|link|unlink|secret-store|plan-import|export …\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    keepLargeBuffersApart();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ilvane"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return usage();
    const QString command = arguments.takeFirst();
    const std::unique_ptr<CalendarWork> work = SyncParts::inThisProcess();

    if (command == QLatin1String("sync") && (arguments.size() == 1 || arguments.size() == 2)) {
        SyncOrder order{arguments.value(0), false};
        if (arguments.size() == 2) {
            if (arguments[1] != QLatin1String("--allow-many-deletions"))
                return usage();
            order.allowManyDeletions = true;
        }
        const Refusable<SyncResult> result = waitFor<Refusable<SyncResult>>(
            [&](const CalendarWork::SyncDone& done) { work->sync(order, done); });
        print(result ? CalendarWorkProtocol::syncResult(*result)
                     : CalendarWorkProtocol::refusal(result.refusal()));
        return 0;
    }
    if (command == QLatin1String("link") && (arguments.size() == 2 || arguments.size() == 4)) {
        QString user;
        if (arguments.size() == 4) {
            if (arguments[2] != QLatin1String("--user"))
                return usage();
            user = arguments[3];
        }
        const QString password = passwordLine();
        const Refusable<QUrl> found = waitFor<Refusable<QUrl>>([&](const CalendarWork::Found& done) {
            work->link(arguments[0], arguments[1], user, password, done);
        });
        print(found ? CalendarWorkProtocol::calendar(*found)
                    : CalendarWorkProtocol::refusal(found.refusal()));
        return 0;
    }
    if ((command == QLatin1String("unlink") && arguments.size() == 1) ||
        (command == QLatin1String("secret-store") && arguments.isEmpty())) {
        const Done done = waitFor<Done>([&](const CalendarWork::Answer& answer) {
            if (command == QLatin1String("unlink"))
                work->unlink(arguments[0], answer);
            else
                work->secretStoreAvailable(answer);
        });
        print(done ? CalendarWorkProtocol::done() : CalendarWorkProtocol::refusal(done.refusal()));
        return 0;
    }
    if (command == QLatin1String("plan-import") && arguments.size() == 1) {
        const Refusable<CalendarImport::Plan> plan = work->planImport(arguments[0]);
        print(plan ? CalendarWorkProtocol::plan(*plan) : CalendarWorkProtocol::refusal(plan.refusal()));
        return 0;
    }
    if (command == QLatin1String("export") && arguments.size() == 2) {
        const Refusable<CalendarTransfer::ExportReport> report =
            work->exportProfile(arguments[0], arguments[1]);
        print(report ? CalendarWorkProtocol::exportReport(*report)
                     : CalendarWorkProtocol::refusal(report.refusal()));
        return 0;
    }
    return usage();
}
