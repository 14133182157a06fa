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

#include <functional>
#include <memory>

// A tiny HTTP/1.1 server on 127.0.0.1 for the transport's tests: each request is answered by a
// handler, one answer per connection (then closed), and kept for the test to read. With a TLS
// configuration it speaks https (QSslServer). A handler that returns an empty answer leaves the client
// waiting forever.
class ScriptedHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target;                     // as sent: path and query
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    using Handler = std::function<QByteArray(const Request&)>;

    explicit ScriptedHttpServer(Handler handler, const QSslConfiguration& tls = {})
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
        server_->listen(QHostAddress::LocalHost, 0);
    }

    int port() const { return server_->serverPort(); }
    QList<Request> requests;

    static QByteArray answer(int status, const QByteArray& body = {},
                             const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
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
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            auto connection = std::make_shared<Connection>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, connection] {
                connection->buffer += socket->readAll();
                read(socket, *connection);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket* socket, Connection& connection) {
        if (connection.answered)
            return;
        const int end = connection.buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = connection.buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const int length = request.headers.value("content-length", "0").toInt();
        if (connection.buffer.size() < end + 4 + length)
            return;
        request.body = connection.buffer.mid(end + 4, length);
        connection.answered = true;
        requests.append(request);
        const QByteArray reply = handler_(request);
        if (reply.isEmpty())
            return;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    Handler handler_;
    std::unique_ptr<QTcpServer> server_;
};
