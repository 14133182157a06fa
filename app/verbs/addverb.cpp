/*
 * Implements the --ajouter verb, which adds one alert to the active profile. check accepts two
 * shapes of the command line: three positional values (date, time, message), or two positional
 * values with exactly one of --lancer or --jouer supplying the path. runOn turns those values into
 * one message text. It hands date, time and message, still unparsed, to the profile's alert
 * carrier, which may refuse them. On success the new alert's number goes to standard output. The
 * verb is a single instance kept in a function-local static.
 */
#include "profileverb.h"
#include "verbs.h"

#include "store/messagecontent.h"

namespace {

// Option names are given without dashes, as QCommandLineParser expects; the same constants are
// read back with isSet and value.
const QString LaunchName = QStringLiteral("lancer");
const QString PlayName = QStringLiteral("jouer");

// "--ajouter DATE HEURE MESSAGE", or "--ajouter DATE HEURE --lancer CHEMIN" (or "--jouer CHEMIN"): an alert
// added at the end of the active profile; its number is printed.
class AddVerb final : public ProfileVerb {
public:
    QString name() const override { return QStringLiteral("ajouter"); }
    // The verb's own option is a flag with no value, so DATE, HEURE and MESSAGE arrive as
    // positional arguments.
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption(name(),
                                   QStringLiteral("Ajoute une ilvane au profil actif : DATE HEURE MESSAGE.")),
                QCommandLineOption(
                    LaunchName,
                    QStringLiteral("Avec --ajouter, au lieu de MESSAGE : lance ce programme ou ce fichier."),
                    QStringLiteral("CHEMIN")),
                QCommandLineOption(PlayName,
                                   QStringLiteral("Avec --ajouter, au lieu de MESSAGE : joue ce fichier."),
                                   QStringLiteral("CHEMIN"))};
    }
    QString help() const override {
        return QStringLiteral(
            "\nIlvanes en ligne de commande :\n"
            "  ilvane --ajouter DATE HEURE MESSAGE\n"
            "  ilvane --ajouter DATE HEURE --lancer CHEMIN    (ou --jouer CHEMIN)\n"
            "  ilvane --liste\n"
            "  ilvane --supprimer N\n"
            "DATE et HEURE :\n"
            "  JJ/MM/AA hh:mm      à une date et une heure précises\n"
            "  JJ/MM/AA Start      à une date précise, au démarrage\n"
            "  Tous Start          à tous les démarrages\n"
            "  lundis hh:mm        tous les lundis (... dimanches, ou jours) à cette heure ; 00:00 : au "
            "démarrage\n"
            "Les actions système : --lancer {:ShutDown:}, {:Restart:}, {:Sleep:} ou {:Disconnect:}.\n"
            "Quand Ilvane est lancé, il fait lui-même le changement ; sinon le profil est modifié "
            "directement.\n"
            "Un MESSAGE qui commence par « - » s'écrit après « -- ».\n"
            "Codes de sortie : 0 fait ; 2 refusé (la raison sur la sortie d'erreur, le profil inchangé) ;\n"
            "  1 Ilvane ne répond pas, un autre programme garde le profil, ou un fichier n'a pas pu être lu\n"
            "  ou écrit (rien n'a changé : réessayez).\n");
    }
    Done check(const QCommandLineParser& parsed) const override {
        const bool launch = parsed.isSet(LaunchName);
        const bool play = parsed.isSet(PlayName);
        // Worked cases: "--ajouter 01/02/25 08:00 --lancer /bin/x" has 2 positional values and
        // passes; with a message added as well it has 3 and is refused; without --lancer or
        // --jouer, 2 values are refused because the message is missing.
        if (launch && play)
            return Refusal{QStringLiteral("choisissez --lancer ou --jouer, pas les deux")};
        const qsizetype values = parsed.positionalArguments().size();
        if ((launch || play) && values != 2)
            return Refusal{QStringLiteral("--ajouter attend DATE HEURE avant --%1 CHEMIN")
                               .arg(launch ? LaunchName : PlayName)};
        if (!launch && !play && values != 3)
            return Refusal{
                QStringLiteral("--ajouter attend DATE HEURE MESSAGE (le message entre guillemets)")};
        return {};
    }
    VerbAnswer runOn(const QCommandLineParser& parsed, const QString& program,
                     ProfileRoute& profile) const override {
        const QStringList values = parsed.positionalArguments();
        // As the editor stores a launch: the prefix, then the path trimmed.
        QString message = values.value(2);
        // A path " /bin/x " becomes the program prefix followed by "/bin/x"; --jouer works the
        // same way with the media prefix.
        if (parsed.isSet(LaunchName))
            message = MessageContent::ProgramPrefix + parsed.value(LaunchName).trimmed();
        else if (parsed.isSet(PlayName))
            message = MessageContent::MediaPrefix + parsed.value(PlayName).trimmed();
        // The number comes from the carrier's answer; a refusal is turned into the verb's refused
        // answer with the program name.
        const Refusable<int> added = profile.alerts().add(values.value(0), values.value(1), message);
        if (added.refused())
            return refused(program, added.refusal());
        // Exit code 0, the number and a newline on standard output, nothing on the error output.
        return {0, QStringLiteral("%1\n").arg(*added), {}};
    }
};

} // namespace

const Verb& Verbs::add() {
    static const AddVerb verb;
    return verb;
}
