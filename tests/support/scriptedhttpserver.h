/*
 * Provides two loopback servers for transport tests. ScriptedHttpServer runs on the test's event
 * loop: accept() wires each socket's readyRead to read(), which buffers bytes until a full request
 * with its Content-Length body has come, records it, and writes whatever the handler returns
 * before closing. EndlessHttpServer uses plain sockets on a thread of its own: run() waits for one
 * connection, and serve() reads the request head, then streams blocks until the client leaves, a
 * stop, the deadline or the byte limit. Its stop_ and sent_ are atomics shared between that thread
 * and the test.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// A tiny HTTP/1.1 server on a loopback address (127.0.0.1 unless told another) for the transport's
// tests: each request is answered by a handler, one answer per connection (then closed), and kept for
// the test to read. With a TLS configuration it speaks https (QSslServer). A handler that returns an empty
// answer leaves the client waiting forever.
class ScriptedHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target;                     // as sent: path and query
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    using Handler = std::function<QByteArray(const Request&)>;

    // Without a TLS configuration the server is plain TCP; with one, QSslServer takes the
    // connections and reports them to accept() the same way.
    explicit ScriptedHttpServer(Handler handler, const QSslConfiguration& tls = {},
                                const QHostAddress& address = QHostAddress(QHostAddress::LocalHost))
        : handler_(std::move(handler)) {
        if (tls.isNull()) {
            server_ = std::make_unique<QTcpServer>();
            QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(),
                             [this] { accept(); });
        } else {
            auto ssl = std::make_unique<QSslServer>();
            ssl->setSslConfiguration(tls);
            QObject::connect(ssl.get(), &QTcpServer::pendingConnectionAvailable, ssl.get(),
                             [this] { accept(); });
            server_ = std::move(ssl);
        }
        // Port 0 lets the system choose a free port, read back by port(); a failed listen shows
        // only in listening().
        server_->listen(address, 0);
    }

    int port() const { return server_->serverPort(); }
    int connections = 0; // accepted, whether a request came or not
    bool listening() const { return server_->isListening(); }
    // Its address with this path: "http://127.0.0.2:40123/cal/".
    QUrl url(const QString& path, const QString& scheme = QStringLiteral("http")) const {
        return QUrl(QStringLiteral("%1://%2:%3%4")
                        .arg(scheme, server_->serverAddress().toString(), QString::number(port()), path));
    }
    QList<Request> requests;

    static QByteArray answer(int status, const QByteArray& body = {},
                             const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        // The reason phrase is fixed, and Content-Length and Connection: close are always added:
        // answer(404) is a status line, "Content-Length: 0", "Connection: close" and an empty
        // body.
        QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + " Whatever\r\n";
        for (const auto& [name, value] : headers)
            bytes += name + ": " + value + "\r\n";
        bytes +=
            "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        return bytes;
    }

private:
    struct Connection {
        QByteArray buffer;
        bool answered = false;
    };

    void accept() {
        // Drains every pending connection, since one signal may stand for several.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            ++connections;
            // The buffer is shared with the readyRead handler and lives as long as that handler
            // does.
            auto connection = std::make_shared<Connection>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, connection] {
                connection->buffer += socket->readAll();
                read(socket, *connection);
            });
            // Deleting the socket on disconnect also drops the handler and its buffer.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket* socket, Connection& connection) {
        // One request per connection: bytes after the first request are ignored.
        if (connection.answered)
            return;
        const int end = connection.buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        // Splitting on '\n' and trimming removes each line's '\r'; the first line gives method and
        // target.
        const QList<QByteArray> lines = connection.buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            // Lines without a colon, or starting with one, are skipped; a repeated header keeps
            // its last value.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // Without Content-Length the body is taken as empty.
        const int length = request.headers.value("content-length", "0").toInt();
        // Waits for the whole body: with the blank line found at 100 and a length of 20, 124 bytes
        // must have come.
        if (connection.buffer.size() < end + 4 + length)
            return;
        request.body = connection.buffer.mid(end + 4, length);
        connection.answered = true;
        requests.append(request);
        const QByteArray reply = handler_(request);
        // An empty reply leaves the socket open and unanswered.
        if (reply.isEmpty())
            return;
        socket->write(reply);
        // Closes once the written reply has gone out.
        socket->disconnectFromHost();
    }

    Handler handler_;
    std::unique_ptr<QTcpServer> server_;
};

// Answers the first request on 127.0.0.1 with a 207 whose body never ends, written from a thread of its
// own as fast as the client takes it, so that the client's event loop does not set the pace. It stops by
// itself when the client goes, after `maxSeconds` or after `maxBytes`.
class EndlessHttpServer {
public:
    enum class Framing {
        Chunked,    // Transfer-Encoding: chunked, no last chunk ever
        UntilClose, // neither length nor chunks: the body would end with the connection
    };

    // maxBytes defaults to 16 GiB (16 << 30).
    explicit EndlessHttpServer(Framing framing, int maxSeconds = 30, qint64 maxBytes = qint64(16) << 30)
        : framing_(framing), maxSeconds_(maxSeconds), maxBytes_(maxBytes) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~EndlessHttpServer() {
        // The worker sees stop_ within one 100 ms poll slice, so the join waits at most about that
        // long.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    EndlessHttpServer(const EndlessHttpServer&) = delete;
    EndlessHttpServer& operator=(const EndlessHttpServer&) = delete;

    int port() const { return port_; }
    qint64 bytesSent() const { return sent_; }

private:
    // Waits for `events` on `socket` until the deadline or a stop; false then.
    bool wait(int socket, short events) const {
        // Polls in 100 ms slices so that stop_ and the deadline are checked between them.
        while (!stop_ && std::chrono::steady_clock::now() < deadline_) {
            pollfd watched{socket, events, 0};
            const int ready = ::poll(&watched, 1, 100);
            // An error or hangup without the wanted event counts as failure.
            if (ready > 0)
                return (watched.revents & events) != 0;
            if (ready < 0)
                return false;
        }
        return false;
    }

    void run() {
        // Set on the worker thread before its first wait; one deadline covers both accepting and
        // the whole stream.
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds_);
        if (!wait(listener_, POLLIN))
            return;
        // Only one connection is ever served.
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        serve(connection);
        ::close(connection);
    }

    void serve(int connection) {
        QByteArray request;
        char incoming[4096];
        // Reads until the end of the request head; any body is ignored.
        while (!request.contains("\r\n\r\n")) {
            if (!wait(connection, POLLIN))
                return;
            const ssize_t got = ::recv(connection, incoming, sizeof incoming, 0);
            if (got <= 0)
                return;
            request.append(incoming, got);
        }
        QByteArray head = "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n";
        head +=
            framing_ == Framing::Chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Connection: close\r\n\r\n";
        const QByteArray block(64 * 1024, 'x');
        // The chunk size 10000 is hexadecimal for 65536, the length of block.
        const QByteArray chunk = framing_ == Framing::Chunked ? "10000\r\n" + block + "\r\n" : block;
        if (!send(connection, head))
            return;
        // Stops once the limit is passed, so up to one chunk more than maxBytes may go out, or as
        // soon as a send fails.
        while (sent_ < maxBytes_ && send(connection, chunk)) {
        }
    }

    bool send(int connection, const QByteArray& bytes) {
        qint64 done = 0;
        while (done < bytes.size()) {
            if (!wait(connection, POLLOUT))
                return false;
            // MSG_NOSIGNAL turns a vanished client into an error instead of SIGPIPE; MSG_DONTWAIT
            // keeps all waiting in wait(), where stop_ and the deadline are seen.
            const ssize_t put = ::send(connection, bytes.constData() + done, size_t(bytes.size() - done),
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (put <= 0)
                return false;
            done += put;
            // Counts every byte sent, head and chunk framing included; it is atomic so bytesSent()
            // can read it from the test's thread.
            sent_ += put;
        }
        return true;
    }

    const Framing framing_;
    const int maxSeconds_;
    const qint64 maxBytes_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> sent_{0};
    std::chrono::steady_clock::time_point deadline_;
    std::thread thread_;
};
