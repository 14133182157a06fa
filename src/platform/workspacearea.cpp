/*
 * Asks a running sway or i3 compositor, over its IPC socket, for the rectangle of the workspace
 * shown on a screen. ask opens a non-blocking Unix socket, sends one GET_WORKSPACES message built
 * by message, and reads back a 14-byte header and its payload; a single deadline bounds the
 * connect, the write and both reads. fromWorkspaces then parses the JSON reply and keeps the
 * visible workspace that covers most of the screen. Any failure on the way, including a timeout,
 * gives no area at all.
 */
#include "platform/workspacearea.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace WorkspaceArea {

namespace {

// MagicSize leaves out the literal's terminating zero, so that byte is never sent or compared.
constexpr char Magic[] = "i3-ipc";
constexpr int MagicSize = 6;
// Six magic bytes, then a 32-bit payload length, then a 32-bit message type: 14 bytes.
constexpr int HeaderSize = MagicSize + 8;
constexpr quint32 GetWorkspaces = 1;
// A desktop's list of workspaces is a few kilobytes; anything beyond this is not an answer to read.
constexpr quint32 LargestReply = 1 << 20;

// Owns one descriptor and closes it on every return path of request; copying is deleted so that it
// is closed exactly once.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    // A negative value from a failed socket() is kept and never closed.
    int fd_;
};

// Waits until the socket is ready for `events`; false at the deadline or on an error.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    pollfd entry{fd, events, 0};
    for (;;) {
        // The timeout is the time left, clamped at zero, so an expired deadline polls once without
        // blocking; after EINTR the loop polls again with the smaller remainder.
        const int ready = ::poll(&entry, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (ready > 0)
            return (entry.revents & events) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (!waitFor(fd, POLLOUT, deadline))
            return false;
        const ssize_t written =
            ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        // EAGAIN or EINTR count as nothing written, and the loop waits for POLLOUT again.
        if (written < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        done += std::max<ssize_t>(written, 0);
    }
    return true;
}

bool readExactly(int fd, char* into, qsizetype size, const QDeadlineTimer& deadline) {
    qsizetype done = 0;
    while (done < size) {
        if (!waitFor(fd, POLLIN, deadline))
            return false;
        const ssize_t got = ::recv(fd, into + done, size_t(size - done), 0);
        // A zero return means the compositor closed the connection before all the bytes came.
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            return false;
        done += std::max<ssize_t>(got, 0);
    }
    return true;
}

std::optional<QByteArray> request(const QString& socketPath, quint32 type, const QDeadlineTimer& deadline) {
    const QByteArray path = socketPath.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-filled, so a path shorter than sun_path always keeps a terminating zero
    // after the memcpy.
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd() < 0)
        return std::nullopt;
    // The socket is non-blocking, so connect may still be in progress; writeAll's wait for POLLOUT
    // waits for it to finish.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 &&
        errno != EINPROGRESS && errno != EAGAIN)
        return std::nullopt;
    if (!writeAll(socket.fd(), message(type), deadline))
        return std::nullopt;

    char header[HeaderSize];
    if (!readExactly(socket.fd(), header, HeaderSize, deadline) || std::memcmp(header, Magic, MagicSize) != 0)
        return std::nullopt;
    // Both header numbers are read in native byte order at unaligned offsets 6 and 10.
    const quint32 length = qFromUnaligned<quint32>(header + MagicSize);
    const quint32 replyType = qFromUnaligned<quint32>(header + MagicSize + 4);
    // The reply must echo the request's type, and its length is bounded before any allocation.
    if (length > LargestReply || replyType != type)
        return std::nullopt;
    // Left uninitialised: readExactly fills every byte, or the payload is thrown away.
    QByteArray payload(qsizetype(length), Qt::Uninitialized);
    if (!readExactly(socket.fd(), payload.data(), payload.size(), deadline))
        return std::nullopt;
    return payload;
}

// A missing or non-numeric key reads as 0.
QRect rectOf(const QJsonObject& rect) {
    return QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
                 rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt());
}

} // namespace

QString socketPath() {
    const QString sway = qEnvironmentVariable("SWAYSOCK");
    return sway.isEmpty() ? qEnvironmentVariable("I3SOCK") : sway;
}

QByteArray message(quint32 type, const QByteArray& payload) {
    // For GetWorkspaces with no payload: the 6 magic bytes, a length of 0 and a type of 1, 14
    // bytes in all.
    QByteArray bytes(Magic, MagicSize);
    char numbers[8];
    qToUnaligned<quint32>(quint32(payload.size()), numbers);
    qToUnaligned<quint32>(type, numbers + 4);
    bytes.append(numbers, 8);
    return bytes + payload;
}

std::optional<QRect> fromWorkspaces(const QByteArray& reply, const QRect& screen) {
    // Text that is not JSON, or not an array, gives an empty array, so the loop never runs and the
    // result is nothing.
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    std::optional<QRect> best;
    qint64 bestShare = 0;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject workspace = value.toObject();
        if (!workspace.value(QLatin1String("visible")).toBool())
            continue;
        // Example: on screen (0,0,1920×1080), a workspace at (0,30,1920,1050) keeps a share of
        // 2,016,000; a workspace at x=1920 on the next screen intersects to an empty, invalid
        // rectangle and is skipped. The strict comparison keeps the first of two equal shares.
        const QRect area = rectOf(workspace.value(QLatin1String("rect")).toObject()).intersected(screen);
        const qint64 share = qint64(area.width()) * area.height();
        if (area.isValid() && share > bestShare) {
            best = area;
            bestShare = share;
        }
    }
    return best;
}

std::optional<QRect> ask(const QString& socketPath, const QRect& screen, int timeoutMs) {
    // One deadline of timeoutMs covers the whole exchange, not each step.
    const std::optional<QByteArray> reply = request(socketPath, GetWorkspaces, QDeadlineTimer(timeoutMs));
    return reply ? fromWorkspaces(*reply, screen) : std::nullopt;
}

} // namespace WorkspaceArea
