#pragma once

#include "harness.h"

#include "store/ilvanesettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <memory>

// One machine: the real program in a sandbox of its own, used from the command line as a script or a
// user in a terminal would, with no program running.
class Machine {
public:
    static inline const QString ProfileName = QStringLiteral("essai.dvk");

    explicit Machine(const QList<AlertRow>& rows) {
        sandbox.writeSetting(IlvaneSettings::ProfilPath, ProfileName);
        write(rows);
    }

    struct Finished {
        int exitCode = -1;
        QString output; // standard output and error together
    };
    Finished run(const QStringList& arguments, const QByteArray& input = {}) {
        std::unique_ptr<QProcess> command = sandbox.startAnother(arguments);
        command->write(input);
        command->closeWriteChannel();
        if (!command->waitForFinished(120000) || command->exitStatus() != QProcess::NormalExit)
            return {-1, QString::fromUtf8(command->readAll())};
        return {command->exitCode(), QString::fromUtf8(command->readAll())};
    }
    // Links the profile to the calendar: the user's password, when there is one, on standard input.
    Finished link(const QUrl& calendar, const QString& user, const QString& password) {
        QStringList arguments{QStringLiteral("--calendrier-distant"), calendar.toString()};
        if (!user.isEmpty())
            arguments << QStringLiteral("--utilisateur") << user;
        return run(arguments, user.isEmpty() ? QByteArray() : password.toUtf8() + '\n');
    }
    Finished sync() { return run({QStringLiteral("--synchroniser")}); }

    void write(const QList<AlertRow>& rows) { sandbox.writeProfile(ProfileName, rows); }
    QByteArray bytes() const { return sandbox.readFile(sandbox.appFolder() + ProfileName); }
    QString statePath() const { return sandbox.appFolder() + ProfileName + QStringLiteral(".sync"); }
    // The sync state's first line: all it keeps but the entries (account, calendar, token, versions set
    // aside), as one JSON object.
    QJsonObject stateAccount() const {
        const QByteArray text = sandbox.readFile(statePath());
        return QJsonDocument::fromJson(text.left(text.indexOf('\n'))).object();
    }
    // Puts another first line in the state, its entries kept.
    void setStateAccount(const QJsonObject& account) const {
        const QByteArray text = sandbox.readFile(statePath());
        QFile file(statePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(account).toJson(QJsonDocument::Compact) + text.mid(text.indexOf('\n')));
    }
    // The profile's alerts, in file order: "DATE TIME MESSAGE" each.
    QStringList alerts() const {
        const QByteArray file = bytes();
        QStringList found;
        for (qsizetype at = 314; at + 314 <= file.size(); at += 314)
            found << QStringList{QString::fromLatin1(file.mid(at, 9)).trimmed(),
                                 QString::fromLatin1(file.mid(at + 9, 5)).trimmed(),
                                 QString::fromLatin1(file.mid(at + 14, 300)).trimmed()}
                         .join(QLatin1Char(' '));
        return found;
    }
    // The profile's messages, in file order.
    QStringList messages() const {
        const QByteArray file = bytes();
        QStringList found;
        for (qsizetype at = 314; at + 314 <= file.size(); at += 314)
            found << QString::fromLatin1(file.mid(at + 14, 300)).trimmed();
        return found;
    }

    IlvaneSandbox sandbox;
};
