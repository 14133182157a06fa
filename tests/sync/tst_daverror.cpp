/*
 * Checks how DAV answers become DavError values and how long RetryDelay waits before another try.
 * answer() builds a response with a status and an optional Retry-After header, which
 * DavErrors::fromResponse reads against the fixed kNow. The delay tests pass errors into
 * RetryDelay::secondsBeforeRetry. Some errors come from answers and others from DavError::of. They
 * check that the delay grows, that it stops at a cap, and that some errors get no retry at all.
 */
#include "sync/daverror.h"
#include "sync/retrydelay.h"

#include <QTest>
#include <QTimeZone>

namespace {
// The fixed now against which every Retry-After date is measured, so the date rows give exact
// second counts.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0, 0), QTimeZone::utc());

// An empty retryAfter adds no header at all, so the header is absent rather than present and
// empty.
DavResponse answer(int status, const QByteArray& retryAfter = {}) {
    DavResponse response;
    response.status = status;
    response.url = QUrl("https://dav.example.org/cal/");
    if (!retryAfter.isEmpty())
        response.headers.append({"Retry-After", retryAfter});
    return response;
}
} // namespace

class TestDavError : public QObject {
    Q_OBJECT
private slots:
    // Expected seconds are -1 when the header is absent, negative or unreadable, and surrounding
    // blanks are trimmed. A date before kNow clamps to 0, and a date ten minutes after kNow gives
    // 600. A year given in seconds is capped at 86400, one day.
    void retryAfterInSecondsOrAsADate_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("seconds");
        QTest::newRow("seconds") << QByteArray("120") << 120;
        QTest::newRow("blanks") << QByteArray(" 5 ") << 5;
        QTest::newRow("a date") << QByteArray("Sun, 01 Mar 2026 12:10:00 GMT") << 600;
        QTest::newRow("a past date") << QByteArray("Sun, 01 Mar 2026 11:00:00 GMT") << 0;
        QTest::newRow("a year") << QByteArray("31536000") << 86400;
        QTest::newRow("negative") << QByteArray("-5") << -1;
        QTest::newRow("nonsense") << QByteArray("soon") << -1;
        QTest::newRow("absent") << QByteArray() << -1;
    }
    void retryAfterInSecondsOrAsADate() {
        QFETCH(QByteArray, header);
        QFETCH(int, seconds);
        QCOMPARE(DavErrors::retryAfterSeconds(header, kNow), seconds);
    }

    // Every row sends Retry-After 30. Only 429 and 503 keep it, so every other status must ignore
    // the header.
    void eachAnswerSaysWhetherLaterMayHelp_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("retryAfter");
        QTest::newRow("401") << 401 << int(DavError::Kind::Refused) << -1;
        QTest::newRow("403") << 403 << int(DavError::Kind::Refused) << -1;
        QTest::newRow("404") << 404 << int(DavError::Kind::Refused) << -1;
        QTest::newRow("412") << 412 << int(DavError::Kind::Precondition) << -1;
        QTest::newRow("429") << 429 << int(DavError::Kind::TryLater) << 30;
        QTest::newRow("500") << 500 << int(DavError::Kind::TryLater) << -1;
        QTest::newRow("503") << 503 << int(DavError::Kind::TryLater) << 30;
        QTest::newRow("400") << 400 << int(DavError::Kind::Refused) << -1;
    }
    void eachAnswerSaysWhetherLaterMayHelp() {
        QFETCH(int, status);
        QFETCH(int, kind);
        QFETCH(int, retryAfter);
        const DavError error = DavErrors::fromResponse(answer(status, "30"), kNow);
        QCOMPARE(int(error.kind), kind);
        QCOMPARE(error.status, status);
        QCOMPARE(error.retryAfterSeconds, retryAfter);
        // The text names either the server's host or, for 412, the status.
        QVERIFY(error.text.contains("dav.example.org") || error.text.contains("412"));
    }

    void noAnswerIsLaterOrRefusedAsTheTransportSays() {
        DavResponse unreachable;
        unreachable.failure = DavResponse::Failure::Unreachable;
        unreachable.failureText = "le serveur dav.example.org ne répond pas";
        QVERIFY(DavErrors::fromResponse(unreachable, kNow).mayRetryLater());
        QCOMPARE(DavErrors::fromResponse(unreachable, kNow).text, unreachable.failureText);
        DavResponse refused = unreachable;
        refused.failure = DavResponse::Failure::Refused;
        QCOMPARE(DavErrors::fromResponse(refused, kNow).kind, DavError::Kind::Refused);
    }

    // The wait doubles from 60 seconds: n failures give 60·2^(n-1), so 6 gives 1920. The rule
    // would give 3840 for 7, which is capped at 3600, and 1000 failures still give the cap.
    void anUnreachableServerWaitsLongerEachTimeUpToAnHour_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("seconds");
        QTest::newRow("1") << 1 << 60;
        QTest::newRow("2") << 2 << 120;
        QTest::newRow("3") << 3 << 240;
        QTest::newRow("6") << 6 << 1920;
        QTest::newRow("7") << 7 << 3600;
        QTest::newRow("1000") << 1000 << 3600;
    }
    void anUnreachableServerWaitsLongerEachTimeUpToAnHour() {
        QFETCH(int, failures);
        QFETCH(int, seconds);
        const DavError error = DavError::of(DavError::Kind::TryLater, "injoignable");
        QCOMPARE(RetryDelay::secondsBeforeRetry(error, failures), seconds);
    }

    // A server's own delay wins over the doubling, giving 7 seconds even after five failures. A
    // Retry-After of 0 still becomes a one-second wait.
    void aServerThatAsksForADelayGetsIt() {
        DavError busy = DavErrors::fromResponse(answer(503, "7"), kNow);
        QCOMPARE(RetryDelay::secondsBeforeRetry(busy, 5), 7);
        busy.retryAfterSeconds = 0;
        QCOMPARE(RetryDelay::secondsBeforeRetry(busy, 1), 1);
    }

    // -1 means no retry: both a 401 answer and a BadAnswer error get it.
    void waitingCannotCureARefusal() {
        QCOMPARE(RetryDelay::secondsBeforeRetry(DavErrors::fromResponse(answer(401), kNow), 1), -1);
        QCOMPARE(RetryDelay::secondsBeforeRetry(DavError::of(DavError::Kind::BadAnswer, "x"), 1), -1);
    }
};

QTEST_GUILESS_MAIN(TestDavError)
#include "tst_daverror.moc"
