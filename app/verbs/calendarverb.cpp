#include "activeprofile.h"
#include "terminallines.h"
#include "verbs.h"

#include "platform/filesystem.h"
#include "platform/terminaltext.h"
#include "remote/alertbus.h"
#include "remote/lockplace.h"
#include "store/appfolder.h"
#include "sync/keychainsecretstore.h"
#include "sync/syncsettings.h"

#include <QEventLoop>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

const QString UserName = QStringLiteral("utilisateur");
const QString None = QStringLiteral("aucun");

// The password, read from standard input: on a terminal, asked for without being shown.
QString readPassword(const QString& user) {
    const bool terminal = ::isatty(STDIN_FILENO);
    termios shown{};
    if (terminal) {
        TerminalText::write(stderr, QStringLiteral("Mot de passe de %1 : ").arg(TerminalText::shown(user)));
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &shown);
        termios hidden = shown;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    QByteArray line;
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
        line.append(char(c));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
        TerminalText::write(stderr, QStringLiteral("\n"));
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// An answer of the secret store, waited for.
template <class T, class Ask> T waitFor(Ask ask) {
    std::optional<T> answer;
    QEventLoop loop;
    ask([&](const T& given) {
        answer = given;
        loop.quit();
    });
    if (!answer)
        loop.exec();
    return *answer;
}

// "--calendrier-distant URL [--utilisateur NOM]": the active profile kept in step with a calendar from now
// on (its address, or a server's, where the calendar named after the profile is found or made); with a user
// name, the password is read from standard input and kept in the desktop's secret store.
// "--calendrier-distant aucun": no longer.
class CalendarVerb final : public Verb {
public:
    QString name() const override { return QStringLiteral("calendrier-distant"); }
    QList<QCommandLineOption> options() const override {
        return {
            QCommandLineOption(
                name(), QStringLiteral("Synchronise le profil actif avec cet agenda CalDAV (ou « aucun »)."),
                QStringLiteral("URL")),
            QCommandLineOption(UserName,
                               QStringLiteral("Avec --calendrier-distant : le nom d'utilisateur ; le mot de "
                                              "passe est lu sur l'entrée standard."),
                               QStringLiteral("NOM"))};
    }
    QString help() const override {
        return QStringLiteral(
            "\nAgenda partagé (CalDAV) :\n"
            "  ilvane --calendrier-distant URL [--utilisateur NOM]\n"
            "  ilvane --calendrier-distant aucun\n"
            "  ilvane --synchroniser\n"
            "URL : l'adresse de l'agenda, ou celle du serveur (l'agenda qui porte le nom du profil y est\n"
            "  cherché, ou créé). Le mot de passe est gardé dans le trousseau du bureau, jamais dans un "
            "fichier.\n"
            "Les programmes, fichiers et actions système ne quittent jamais cet ordinateur.\n"
            "Codes de sortie de --synchroniser : 0 synchronisé ; 2 refusé (aucun agenda, suppressions "
            "nombreuses\n"
            "  à confirmer dans la fenêtre) ; 3 le serveur est injoignable ou refuse ; 1 un fichier n'a pas "
            "pu\n"
            "  être lu ou écrit.\n");
    }
    Done check(const QCommandLineParser& parsed) const override {
        if (const Done whole = Verb::check(parsed); whole.refused())
            return whole;
        const QString address = parsed.value(name()).trimmed();
        if (address == None)
            return parsed.isSet(UserName)
                       ? Done(Refusal{QStringLiteral(
                             "« --calendrier-distant aucun » ne prend pas de nom d'utilisateur")})
                       : Done();
        if (const Done checked = SyncSettings::checkAddress(address); checked.refused())
            return checked;
        if (parsed.isSet(UserName) && parsed.value(UserName).trimmed().isEmpty())
            return Refusal{QStringLiteral("le nom d'utilisateur est vide")};
        return {};
    }
    VerbAnswer run(const QCommandLineParser& parsed, const QString& program) const override {
        const Refusable<ActiveProfile> profile = ActiveProfile::find();
        if (profile.refused())
            return answer(program, 1, profile.reason());
        LinuxFileSystem files;
        KeychainSecretStore secrets;
        const QString address = parsed.value(name()).trimmed();
        if (address == None) {
            const Done stopped = waitFor<Done>([&](const SyncSettings::Answer& done) {
                SyncSettings::stop({files, profile->path, lockFolder()}, secrets, done);
            });
            if (stopped.refused())
                return answer(program, 1, stopped.reason());
            tellTheProgram();
            return {0,
                    (
                        TerminalLines()
                        << QStringLiteral("Le profil « %1 » n'est plus synchronisé.").arg(profile->name))
                        .text(),
                    {}};
        }
        const QString user = parsed.value(UserName).trimmed();
        QString password;
        if (!user.isEmpty()) {
            // Refused before the password is typed: without a secret store it could not be kept.
            if (const Done store = waitFor<Done>([&](auto done) { secrets.available(done); });
                store.refused())
                return answer(program, 2, store.reason());
            password = readPassword(user);
            if (password.isEmpty())
                return answer(program, 2,
                              QStringLiteral("aucun mot de passe n'a été donné : rien n'a changé"));
        }
        const Done set = waitFor<Done>([&](const SyncSettings::Answer& done) {
            SyncSettings::set({files, profile->path, lockFolder()}, secrets, address, user, password, done);
        });
        if (set.refused())
            return answer(program, set.refusal().cause == Refusal::Cause::File ? 1 : 2, set.reason());
        tellTheProgram();
        return {0,
                (TerminalLines() << QStringLiteral("Le profil « %1 » sera synchronisé avec « %2 ».")
                                        .arg(profile->name, address))
                    .text(),
                {}};
    }

private:
    static VerbAnswer answer(const QString& program, int exitCode, const QString& reason) {
        return {exitCode, {}, (TerminalLines() << QStringLiteral("%1 : %2").arg(program, reason)).text()};
    }
    static QString lockFolder() { return LockPlace::forUser(::geteuid(), AppFolder::path()); }
    // The running program for this folder follows the change at once.
    static void tellTheProgram() {
        if (AlertBusClient::servesFolder(AppFolder::path()))
            AlertBusClient::calendarChanged();
    }
};

} // namespace

const Verb& Verbs::calendar() {
    static const CalendarVerb verb;
    return verb;
}
