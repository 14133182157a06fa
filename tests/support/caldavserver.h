#pragma once

#include <QAuthenticator>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <memory>
#include <utility>

// A CalDAV server of Debian's (radicale, xandikos or SabreDAV) on 127.0.0.1, on a free port, with its
// storage in a temporary folder; stopped, whatever happens, when this object goes. One per test class is
// enough.
//
// Radicale asks every client for a user name; without `users` it takes any name and password, with
// them it checks an htpasswd file (plain or bcrypt). Xandikos asks for none: it serves one principal.
// SabreDAV (tests/support/sabredav_server.php under PHP's own web server) knows only `users`, checked by
// digest authentication (or Basic, when asked), each with a calendar home; it has no sync-collection
// report.
class CalDavServer {
public:
    enum class Kind { Radicale, Xandikos, Sabre };
    enum class Passwords { Plain, Bcrypt };
    struct User {
        QString name;
        QString password;
    };

    explicit CalDavServer(Kind kind, const QList<User>& users = {}, Passwords passwords = Passwords::Plain)
        : kind_(kind), users_(users), passwords_(passwords) {}
    ~CalDavServer() { stop(); }
    CalDavServer(const CalDavServer&) = delete;
    CalDavServer& operator=(const CalDavServer&) = delete;

    static QString name(Kind kind) {
        switch (kind) {
        case Kind::Radicale:
            return QStringLiteral("radicale");
        case Kind::Xandikos:
            return QStringLiteral("xandikos");
        case Kind::Sabre:
            return QStringLiteral("sabredav");
        }
        return {};
    }

    // SabreDAV: Basic authentication in place of digest, before start(). Debian's vdirsyncer (0.19) answers
    // no digest challenge.
    void askForBasic() { basic_ = true; }

    // Whether the server answers the sync-collection report (and so gives sync tokens).
    bool offersSyncCollection() const { return kind_ != Kind::Sabre; }

    // Starts the server and waits until it takes connections; false with the reason otherwise.
    bool start(QString* why) {
        if (!folder_.isValid())
            return refuse(why, QStringLiteral("no temporary folder"));
        if (kind_ == Kind::Sabre && users_.isEmpty())
            return refuse(why, QStringLiteral("SabreDAV serves only the users it is given"));
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = freePort();
            if (launch(why))
                return true;
        }
        return refuse(why, name(kind_) + QStringLiteral(" did not listen: ") + QString::fromUtf8(log_));
    }

    // Starts the server again after stop(), on the same port with the same calendars, as after a reboot.
    bool restart(QString* why) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (launch(why))
                return true;
            QThread::msleep(100); // the port may still be held for a moment
        }
        return refuse(why, name(kind_) + QStringLiteral(" did not listen again: ") + QString::fromUtf8(log_));
    }

    void stop() {
        if (!process_)
            return;
        if (process_->state() != QProcess::NotRunning) {
            process_->terminate();
            if (!process_->waitForFinished(5000)) {
                process_->kill();
                process_->waitForFinished(5000);
            }
        }
        log_ += process_->readAll();
        process_.reset();
    }

    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_)); }
    int port() const { return port_; }
    QString log() const { return QString::fromUtf8(log_); }

    // The calendar home of a user: where calendars are made.
    QUrl home(const QString& user) const {
        switch (kind_) {
        case Kind::Radicale:
            return base().resolved(QUrl(user + QLatin1Char('/')));
        case Kind::Xandikos:
            return base().resolved(QUrl(QStringLiteral("user/calendars/")));
        case Kind::Sabre:
            return base().resolved(QUrl(QStringLiteral("calendars/") + user + QLatin1Char('/')));
        }
        return {};
    }

    // Makes a calendar, named as its path segment, and gives its address; empty when the server
    // refused. Plain HTTP, apart from the client under test.
    QUrl makeCalendar(const QString& user, const QString& password, const QString& segment) {
        const QUrl url = home(user).resolved(QUrl(segment + QLatin1Char('/')));
        // Radicale makes the user's home at the first request that names the user.
        const QByteArray propfind =
            R"(<?xml version="1.0"?><propfind xmlns="DAV:"><prop><resourcetype/></prop></propfind>)";
        if (request("PROPFIND", base(), user, password, propfind) != 207)
            return {};
        const QByteArray mkcalendar =
            R"(<?xml version="1.0"?><C:mkcalendar xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><set><prop>)"
            "<displayname>" +
            segment.toUtf8() + "</displayname></prop></set></C:mkcalendar>";
        return request("MKCALENDAR", url, user, password, mkcalendar) == 201 ? url : QUrl();
    }

    // The other client ("the phone"): python3-caldav, through tests/support/caldav_phone.py.
    struct Phone {
        struct Run {
            bool ok = false;
            QByteArray output;
            QString error;
        };
        static Run run(const QUrl& calendar, const QString& user, const QString& password,
                       const QStringList& command, const QByteArray& input = {}) {
            QProcess python;
            python.start(QStringLiteral("/usr/bin/python3"),
                         QStringList{QStringLiteral(ILVANE_TEST_SUPPORT "/caldav_phone.py"),
                                     calendar.toString(), user, password} +
                             command);
            if (!python.waitForStarted(10000))
                return {false, {}, python.errorString()};
            python.write(input);
            python.closeWriteChannel();
            if (!python.waitForFinished(60000)) {
                python.kill();
                python.waitForFinished();
                return {false, {}, QStringLiteral("python3-caldav did not end")};
            }
            const bool ok = python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
            return {ok, python.readAllStandardOutput().trimmed(),
                    QString::fromUtf8(python.readAllStandardError())};
        }
        // The UIDs and summaries that the other client sees in the calendar.
        static QJsonArray list(const QUrl& calendar, const QString& user, const QString& password) {
            const Run listed = run(calendar, user, password, {QStringLiteral("list")});
            return listed.ok ? QJsonDocument::fromJson(listed.output).array() : QJsonArray();
        }
    };

private:
    // Runs the server on port_; true once it takes connections.
    bool launch(QString* why) {
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments;
        QString program;
        if (kind_ == Kind::Radicale) {
            if (!writeRadicaleConfig(why))
                return false;
            program = QStringLiteral("/usr/bin/radicale");
            arguments = {QStringLiteral("--config"), folder_.filePath(QStringLiteral("config"))};
        } else if (kind_ == Kind::Sabre) {
            if (!QFile::exists(sabreDatabase()) && !makeSabreDatabase(why))
                return false;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("ILVANE_SABRE_DB"), sabreDatabase());
            if (basic_)
                environment.insert(QStringLiteral("ILVANE_SABRE_AUTH"), QStringLiteral("basic"));
            process_->setProcessEnvironment(environment);
            program = QStringLiteral("/usr/bin/php");
            arguments = {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(port_), sabreScript()};
        } else {
            program = QStringLiteral("/usr/bin/xandikos");
            arguments = {QStringLiteral("-d"),          folder_.filePath(QStringLiteral("store")),
                         QStringLiteral("-l"),          QStringLiteral("127.0.0.1"),
                         QStringLiteral("-p"),          QString::number(port_),
                         QStringLiteral("--autocreate")};
        }
        process_->start(program, arguments);
        if (!process_->waitForStarted(10000))
            return refuse(why, program + QStringLiteral(" does not start: ") + process_->errorString());
        if (waitUntilListening())
            return true;
        stop();
        return false;
    }

    // One request, waited for; its status, 0 without an answer.
    int request(const QByteArray& method, const QUrl& url, const QString& user, const QString& password,
                const QByteArray& body) const {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setRawHeader("Content-Type", "application/xml; charset=utf-8");
        request.setRawHeader("Depth", "0");
        // Radicale without users challenges nobody, yet makes a home for the name it is given; SabreDAV
        // wants its digest challenge answered, once.
        if (!user.isEmpty() && kind_ != Kind::Sabre)
            request.setRawHeader("Authorization",
                                 "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64());
        QObject::connect(
            &manager, &QNetworkAccessManager::authenticationRequired,
            [user, password, answered = false](QNetworkReply*, QAuthenticator* authenticator) mutable {
                if (std::exchange(answered, true))
                    return;
                // As the client under test: UTF-8 bytes, which Qt writes as Latin-1.
                authenticator->setUser(QString::fromLatin1(user.toUtf8()));
                authenticator->setPassword(QString::fromLatin1(password.toUtf8()));
            });
        request.setTransferTimeout(30000);
        QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

    QString sabreDatabase() const { return folder_.filePath(QStringLiteral("sabredav.sqlite")); }
    static QString sabreScript() { return QStringLiteral(ILVANE_TEST_SUPPORT "/sabredav_server.php"); }

    // SabreDAV's tables and the users, each with the digest's A1: md5(user:realm:password), in the realm
    // that sabredav_server.php names.
    bool makeSabreDatabase(QString* why) {
        QStringList arguments{sabreScript(), sabreDatabase()};
        for (const User& user : users_)
            arguments << user.name + QLatin1Char(':') +
                             QString::fromLatin1(
                                 QCryptographicHash::hash(
                                     (user.name + QStringLiteral(":Ilvane:") + user.password).toUtf8(),
                                     QCryptographicHash::Md5)
                                     .toHex());
        QProcess php;
        php.setProcessChannelMode(QProcess::MergedChannels);
        php.start(QStringLiteral("/usr/bin/php"), arguments);
        if (!php.waitForFinished(30000) || php.exitStatus() != QProcess::NormalExit || php.exitCode() != 0)
            return refuse(why, QStringLiteral("SabreDAV's database was not made: ") +
                                   QString::fromUtf8(php.readAll()) + php.errorString());
        return true;
    }

    static int freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    static bool refuse(QString* why, const QString& text) {
        if (why)
            *why = text;
        return false;
    }

    bool writeRadicaleConfig(QString* why) {
        QString auth = QStringLiteral("type = none\n");
        if (!users_.isEmpty()) {
            QByteArray lines;
            for (const User& user : users_) {
                QByteArray secret = user.password.toUtf8();
                if (passwords_ == Passwords::Bcrypt && !bcrypt(user.password, &secret))
                    return refuse(why, QStringLiteral("no bcrypt hash (python3-passlib, python3-bcrypt)"));
                lines += user.name.toUtf8() + ':' + secret + '\n';
            }
            if (!writeFile(QStringLiteral("users"), lines))
                return refuse(why, QStringLiteral("cannot write the htpasswd file"));
            auth = QStringLiteral(
                       "type = htpasswd\nhtpasswd_filename = %1\nhtpasswd_encryption = %2\ndelay = 0\n")
                       .arg(folder_.filePath(QStringLiteral("users")), passwords_ == Passwords::Bcrypt
                                                                           ? QStringLiteral("bcrypt")
                                                                           : QStringLiteral("plain"));
        }
        const QString config =
            QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n[auth]\n%2[rights]\ntype = owner_only\n"
                           "[storage]\nfilesystem_folder = %3\n[logging]\nlevel = warning\n")
                .arg(port_)
                .arg(auth, folder_.filePath(QStringLiteral("store")));
        if (!writeFile(QStringLiteral("config"), config.toUtf8()))
            return refuse(why, QStringLiteral("cannot write radicale's configuration"));
        return true;
    }

    static bool bcrypt(const QString& password, QByteArray* hash) {
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys; from passlib.hash import bcrypt; print(bcrypt.hash(sys.argv[1]))"),
             password});
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return false;
        *hash = python.readAllStandardOutput().trimmed();
        return !hash->isEmpty();
    }

    bool writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(folder_.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    bool waitUntilListening() {
        for (int i = 0; i < 300; ++i) {
            if (process_->state() == QProcess::NotRunning) {
                log_ += process_->readAll();
                return false;
            }
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(port_));
            if (socket.waitForConnected(100)) {
                // Another test's server may have taken the port meanwhile: then this one ends at once.
                QThread::msleep(100);
                return !process_->waitForFinished(0) && process_->state() == QProcess::Running;
            }
            QThread::msleep(50);
        }
        return false;
    }

    Kind kind_;
    QList<User> users_;
    Passwords passwords_;
    bool basic_ = false;
    QTemporaryDir folder_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QByteArray log_;
};
