#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// Another client as a person runs it on a phone or a laptop: Debian's khal, reading and writing a folder
// of events that vdirsyncer keeps in step with one calendar. Both run with a home and configuration of
// this object's own; khal's zone is the tests' (TZ=Europe/Paris), where the program runs too.
class KhalPhone {
public:
    struct Run {
        bool ok = false;
        QString output; // standard output and error together
    };

    KhalPhone(const QUrl& calendar, const QString& user, const QString& password) {
        QDir(folder_.path()).mkpath(QStringLiteral("agenda"));
        QDir(folder_.path()).mkpath(QStringLiteral("home/.config/vdirsyncer"));
        QDir(folder_.path()).mkpath(QStringLiteral("home/.config/khal"));
        QString account;
        if (!user.isEmpty())
            account = QStringLiteral("username = \"%1\"\npassword = \"%2\"\nauth = \"basic\"\n")
                          .arg(user, password);
        written_ =
            write(QStringLiteral("home/.config/vdirsyncer/config"),
                  QStringLiteral("[general]\nstatus_path = \"%1/status/\"\n\n"
                                 "[pair telephone]\na = \"telephone_local\"\nb = \"telephone_distant\"\n"
                                 "collections = null\n\n"
                                 "[storage telephone_local]\ntype = \"filesystem\"\npath = \"%2\"\n"
                                 "fileext = \".ics\"\n\n"
                                 "[storage telephone_distant]\ntype = \"caldav\"\nurl = \"%3\"\n%4")
                      .arg(folder_.path(), agenda(), calendar.toString(), account)) &&
            write(QStringLiteral("home/.config/khal/config"),
                  QStringLiteral("[calendars]\n[[telephone]]\npath = %1\ntype = calendar\n\n"
                                 "[locale]\ntimeformat = %H:%M\ndateformat = %d/%m/%Y\n"
                                 "longdateformat = %d/%m/%Y\ndatetimeformat = %d/%m/%Y %H:%M\n"
                                 "longdatetimeformat = %d/%m/%Y %H:%M\n"
                                 "default_timezone = Europe/Paris\nlocal_timezone = Europe/Paris\n")
                      .arg(agenda()));
    }

    // Both ways between the folder and the calendar; the pair is discovered once, first.
    Run sync() {
        if (!written_)
            return {false, QStringLiteral("the configuration of vdirsyncer and khal was not written")};
        if (!discovered_) {
            const Run discovered = run(QStringLiteral("/usr/bin/vdirsyncer"), {QStringLiteral("discover")});
            if (!discovered.ok)
                return discovered;
            discovered_ = true;
        }
        return run(QStringLiteral("/usr/bin/vdirsyncer"), {QStringLiteral("sync")});
    }

    // `khal new`, into the folder: START [END] [SUMMARY] and khal's options.
    Run add(const QStringList& arguments) {
        return run(QStringLiteral("/usr/bin/khal"),
                   QStringList{QStringLiteral("new"), QStringLiteral("-a"), QStringLiteral("telephone")} +
                       arguments);
    }

    // What `khal list` shows between two days (DD/MM/YYYY): one "DD/MM/YYYY hh:mm SUMMARY" a line; empty
    // when khal failed, with its words in `why`.
    QStringList list(const QString& from, const QString& to, QString* why = nullptr) {
        const Run listed =
            run(QStringLiteral("/usr/bin/khal"),
                {QStringLiteral("list"), QStringLiteral("--format"), QStringLiteral("{start} {title}"),
                 QStringLiteral("--day-format"), QString(), from, to});
        if (!listed.ok) {
            if (why)
                *why = listed.output;
            return {};
        }
        QStringList lines;
        for (const QString& line : listed.output.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        return lines;
    }

    // The events' files in the folder.
    QStringList files() const {
        return QDir(agenda()).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    }

private:
    QString agenda() const { return folder_.filePath(QStringLiteral("agenda")) + QLatin1Char('/'); }

    bool write(const QString& relative, const QString& text) {
        QFile file(folder_.filePath(relative));
        const QByteArray bytes = text.toUtf8();
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    Run run(const QString& program, const QStringList& arguments) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString home = folder_.filePath(QStringLiteral("home"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        process.closeWriteChannel(); // a question asked would wait for nobody
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return {false, program + QStringLiteral(" did not end: ") + QString::fromUtf8(process.readAll())};
        }
        const QString output = QString::fromUtf8(process.readAll());
        return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output};
    }

    QTemporaryDir folder_;
    bool written_ = false;
    bool discovered_ = false;
};
