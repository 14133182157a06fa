/*
 * Implements --calendrier-distant, which links the active profile to a CalDAV calendar or, given
 * "aucun", unlinks it. check validates the address and user name before anything is asked. runOn
 * gets a CalendarWork and turns each of its callback-based calls into a blocking one through
 * waitFor, which runs a local event loop until the callback fires. With a user name, the secret
 * store is checked before the password is read from standard input, so no password is asked for
 * that could not be kept. After a change, a running program for the folder is told.
 */
#include "profileverb.h"
#include "terminallines.h"
#include "verbs.h"

#include "platform/terminaltext.h"
#include "remote/alertbus.h"
#include "sync/davaddress.h"
#include "sync/syncparts.h"

#include <QEventLoop>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// "aucun" is the address word that means unlink; it is compared after trimming and is
// case-sensitive.
const QString UserName = QStringLiteral("utilisateur");
const QString None = QStringLiteral("aucun");

// The password, read from standard input: on a terminal, asked for without being shown.
QString readPassword(const QString& user) {
    // The prompt goes to standard error, so standard output keeps only the verb's answer; when
    // input is a pipe, no prompt is shown and echo is left alone.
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
    // Reads up to the first newline or end of input; the newline is not kept, and end of input
    // with nothing read yields an empty password, which runOn refuses.
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
        line.append(char(c));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
        // The Enter key was not echoed, so the line is ended here to keep later messages off the
        // prompt line.
        TerminalText::write(stderr, QStringLiteral("\n"));
    }
    // Input ending in CR LF, such as a file written on Windows, would otherwise leave a carriage
    // return in the password.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// An answer, waited for.
template <class T, class Ask> T waitFor(Ask ask) {
    std::optional<T> answer;
    QEventLoop loop;
    // The answer and the loop both live on this stack frame; waitFor returns only after the
    // callback has run, so the references stay valid.
    ask([&](const T& given) {
        answer = given;
        loop.quit();
    });
    // If ask called back at once, quit came before exec and would not stop a later exec, so the
    // loop is entered only when no answer has arrived yet.
    if (!answer)
        loop.exec();
    return *answer;
}

// "--calendrier-distant URL [--utilisateur NOM]": the active profile kept in step with a calendar from now
// on (its address, or a server's, where the calendar named after the profile is found or made); with a user
// name, the password is read from standard input and kept in the desktop's secret store.
// "--calendrier-distant aucun": no longer.
class CalendarVerb final : public ProfileVerb {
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
            "  cherché, ou créé). L'agenda est cherché aussitôt et son adresse affichée ; une adresse qui "
            "ne\n"
            "  mène à aucun agenda ne change rien et nomme les agendas du compte. Le mot de passe est gardé\n"
            "  dans le trousseau du bureau, jamais dans un fichier.\n"
            "Les programmes, fichiers et actions système ne quittent jamais cet ordinateur.\n"
            "Codes de sortie de --calendrier-distant : 0 réglé ; 2 refusé (options mal employées, aucun "
            "mot\n"
            "  de passe donné) ; 3 le serveur est injoignable ou refuse (adresse sans agenda, mot de passe\n"
            "  refusé), ou le trousseau ne répond pas : rien n'a changé ; 1 un fichier n'a pas pu être "
            "écrit,\n"
            "  ou le profil est occupé.\n"
            "Codes de sortie de --synchroniser : 0 synchronisé ; 2 refusé (aucun agenda, suppressions "
            "nombreuses\n"
            "  à confirmer dans la fenêtre) ; 3 le serveur est injoignable ou refuse, ou des changements\n"
            "  n'ont pas pu y être faits ; 1 un fichier n'a pas pu être lu ou écrit, ou le profil est "
            "occupé.\n");
    }
    Done check(const QCommandLineParser& parsed) const override {
        // The generic checks run first, and their refusal is returned unchanged.
        if (const Done whole = Verb::check(parsed); whole.refused())
            return whole;
        const QString address = parsed.value(name()).trimmed();
        // For "aucun" the address check is skipped, and only the absence of --utilisateur matters.
        if (address == None)
            return parsed.isSet(UserName)
                       ? Done(Refusal{QStringLiteral(
                             "« --calendrier-distant aucun » ne prend pas de nom d'utilisateur")})
                       : Done();
        if (const Done checked = DavAddress::checkTyped(address); checked.refused())
            return checked;
        // A name made only of blanks is refused rather than treated as no name.
        if (parsed.isSet(UserName) && parsed.value(UserName).trimmed().isEmpty())
            return Refusal{QStringLiteral("le nom d'utilisateur est vide")};
        return {};
    }
    VerbAnswer runOn(const QCommandLineParser& parsed, const QString& program,
                     ProfileRoute& profile) const override {
        // The CalendarWork is owned here for the whole run; the lambdas below capture it and the
        // profile by reference, which holds because waitFor does not return before they are
        // called.
        const std::unique_ptr<CalendarWork> work = SyncParts::calendarWork();
        const QString address = parsed.value(name()).trimmed();
        if (address == None) {
            const Done stopped =
                waitFor<Done>([&](const CalendarWork::Answer& done) { work->unlink(profile.path(), done); });
            if (stopped.refused())
                return refused(program, stopped.refusal());
            tellTheProgram(profile);
            return {ExitCodes::Done,
                    (
                        TerminalLines()
                        << QStringLiteral("Le profil « %1 » n'est plus synchronisé.").arg(profile.name()))
                        .text(),
                    {}};
        }
        const QString user = parsed.value(UserName).trimmed();
        QString password;
        // Without a user name, the password stays empty and link is called with empty credentials.
        if (!user.isEmpty()) {
            // Refused before the password is typed: without a secret store it could not be kept.
            if (const Done store = waitFor<Done>([&](auto done) { work->secretStoreAvailable(done); });
                store.refused())
                return refused(program, store.refusal());
            password = readPassword(user);
            if (password.isEmpty())
                return refused(program,
                               {QStringLiteral("aucun mot de passe n'a été donné : rien n'a changé")});
        }
        // The calendar is looked for now: the user reads where it is, and a wrong address changes nothing.
        const Refusable<QUrl> found = waitFor<Refusable<QUrl>>([&](const CalendarWork::Found& done) {
            work->link(profile.path(), address, user, password, done);
        });
        if (found.refused())
            return refused(program, found.refusal());
        // Reached only when the link succeeded; a refusal above leaves the running program
        // untouched.
        tellTheProgram(profile);
        return {ExitCodes::Done,
                (TerminalLines() << QStringLiteral("Le profil « %1 » sera synchronisé avec l'agenda %2")
                                        .arg(profile.name(), found->toDisplayString()))
                    .text(),
                {}};
    }

protected:
    ExitCodes::Reach reach() const override { return ExitCodes::Reach::CalendarServer; }

private:
    // The running program for this folder follows the change at once.
    static void tellTheProgram(ProfileRoute& profile) {
        // Only when the profile is reached through the running program; otherwise there is no
        // running program to notify.
        if (profile.throughTheProgram())
            AlertBusClient::calendarChanged();
    }
};

} // namespace

const Verb& Verbs::calendar() {
    static const CalendarVerb verb;
    return verb;
}
