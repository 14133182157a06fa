/*
 * Reads the program's command line before anything starts and decides whether it ends the program
 * with an Answer (help, version, a calendar command, or a refusal in French) or lets it carry on.
 * The parser is given every option, Qt's own among them: these are hidden from the help but
 * accepted, so that Qt can read them later. interpret checks in a fixed order: parse errors, help,
 * version, calendar commands, malformed alert commands, then stray arguments. A well-formed alert
 * command is left to the caller, who gets it back through alertRequest, which parses the same
 * arguments again. answerEarly writes the Answer and gives the exit code.
 */
#include "commandlineoptions.h"

#include "calendarcommands.h"
#include "platform/terminaltext.h"
#include "store/messagecontent.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace CommandLineOptions {

namespace {

// The options that QGuiApplication, QApplication and the X11 platform read from the command line. They
// pass through here untouched; QApplication removes them before anyone else sees the arguments.
struct QtOption {
    const char* name;
    bool takesValue;
};
// A takesValue entry gets a value name in allOptions, and that is what makes the parser consume
// the argument that follows.
constexpr QtOption QtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"reverse", false},
    {"session", true},
    {"display", true},
    {"name", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"style", true},
    {"stylesheet", true},
    {"widgetcount", false},
    {"sync", false},
    {"nograb", false},
    {"dograb", false},
};

QString programName(const QStringList& arguments) {
    // The program name is the last part of the first argument, for example "ilvane" from
    // "/usr/bin/ilvane". It falls back to "ilvane" when there are no arguments.
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("ilvane") : name;
}

// --- Alert commands ---

const QString AddName = QStringLiteral("ajouter");
const QString LaunchName = QStringLiteral("lancer");
const QString PlayName = QStringLiteral("jouer");
const QString ListName = QStringLiteral("liste");
const QString RemoveName = QStringLiteral("supprimer");

QList<QCommandLineOption> alertOptions() {
    QCommandLineOption launch(
        LaunchName, QStringLiteral("Avec --ajouter, au lieu de MESSAGE : lance ce programme ou ce fichier."),
        QStringLiteral("CHEMIN"));
    QCommandLineOption play(PlayName, QStringLiteral("Avec --ajouter, au lieu de MESSAGE : joue ce fichier."),
                            QStringLiteral("CHEMIN"));
    QCommandLineOption remove(RemoveName, QStringLiteral("Supprime l'ilvane numéro N du profil actif."),
                              QStringLiteral("N"));
    return {QCommandLineOption(AddName,
                               QStringLiteral("Ajoute une ilvane au profil actif : DATE HEURE MESSAGE.")),
            launch, play,
            QCommandLineOption(ListName, QStringLiteral("Affiche les ilvanes du profil actif, numérotées.")),
            remove};
}

QString alertHelp() {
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
        "Quand Ilvane est lancé, il fait lui-même le changement ; sinon le profil est modifié directement.\n"
        "Un MESSAGE qui commence par « - » s'écrit après « -- ».\n");
}

// Why an alert command is malformed; nothing when it is whole or none is asked.
std::optional<QString> alertRefusal(const QCommandLineParser& parser) {
    // Each command that is set counts as 1, so for example "--ajouter --liste" makes 2 and is
    // refused.
    const int commands =
        int(parser.isSet(AddName)) + int(parser.isSet(ListName)) + int(parser.isSet(RemoveName));
    const bool launch = parser.isSet(LaunchName);
    const bool play = parser.isSet(PlayName);
    const QStringList values = parser.positionalArguments();
    if (commands > 1)
        return QStringLiteral("choisissez une seule des options --ajouter, --liste et --supprimer");
    // --lancer and --jouer only replace the message of --ajouter, so they are refused without it.
    if ((launch || play) && !parser.isSet(AddName))
        return QStringLiteral("l'option « --%1 » va avec --ajouter").arg(launch ? LaunchName : PlayName);
    if (launch && play)
        return QStringLiteral("choisissez --lancer ou --jouer, pas les deux");
    if (parser.isSet(AddName)) {
        if (launch || play) {
            // With a launch, the path takes the place of MESSAGE, which leaves exactly DATE and
            // HEURE as positional arguments.
            if (values.size() != 2)
                return QStringLiteral("--ajouter attend DATE HEURE avant --%1 CHEMIN")
                    .arg(launch ? LaunchName : PlayName);
        } else if (values.size() != 3) {
            return QStringLiteral("--ajouter attend DATE HEURE MESSAGE (le message entre guillemets)");
        }
    }
    // --liste and --supprimer take no positional arguments; the first stray one is shown escaped.
    if ((parser.isSet(ListName) || parser.isSet(RemoveName)) && !values.isEmpty())
        return QStringLiteral("argument inattendu « %1 »").arg(TerminalText::shown(values.first()));
    if (parser.isSet(RemoveName)) {
        bool number = false;
        const int index = parser.value(RemoveName).toInt(&number);
        // A value such as "abc" fails toInt, and 0 or a negative number is below the first number
        // --liste gives, so both are refused.
        if (!number || index < 1)
            return QStringLiteral("« %1 » n'est pas un numéro d'ilvane : --supprimer attend le numéro que "
                                  "donne --liste")
                .arg(TerminalText::shown(parser.value(RemoveName)));
    }
    return std::nullopt;
}

// The alert command the parsed arguments ask for.
std::optional<AlertRequest> alertRequestOf(const QCommandLineParser& parser) {
    AlertRequest request;
    // alertRefusal has already made sure that at most one of the three commands is set, so the
    // order of these tests does not matter for a valid line.
    if (parser.isSet(ListName)) {
        request.kind = AlertRequest::Kind::List;
    } else if (parser.isSet(RemoveName)) {
        request.kind = AlertRequest::Kind::Remove;
        // The value was already checked in alertRefusal, so here it converts to a number of 1 or
        // more.
        request.index = parser.value(RemoveName).toInt();
    } else if (parser.isSet(AddName)) {
        const QStringList values = parser.positionalArguments();
        request.kind = AlertRequest::Kind::Add;
        request.date = values.value(0);
        request.time = values.value(1);
        // As the editor stores a launch: the prefix, then the path trimmed.
        if (parser.isSet(LaunchName))
            request.message = MessageContent::ProgramPrefix + parser.value(LaunchName).trimmed();
        else if (parser.isSet(PlayName))
            request.message = MessageContent::MediaPrefix + parser.value(PlayName).trimmed();
        else
            request.message = values.value(2);
    } else {
        return std::nullopt;
    }
    return request;
}

QString helpText(const QString& program, const QList<QCommandLineOption>& options) {
    QString text =
        QStringLiteral("Utilisation : %1 [options]\n\n"
                       "Ilvane, rappels et alertes pour le bureau. Lancé sans option, le programme\n"
                       "démarre et se place dans la zone de notification.\n\n"
                       "Options :\n")
            .arg(program);
    // The names of each option shown, then the descriptions in one column.
    QList<std::pair<QString, QString>> lines;
    // width is the longest names column, so that all the descriptions start in the same column.
    qsizetype width = 0;
    for (const QCommandLineOption& option : options) {
        if (option.flags() & QCommandLineOption::HiddenFromHelp)
            continue;
        QStringList names;
        for (const QString& name : option.names())
            names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
        if (!option.valueName().isEmpty())
            names.last() += QLatin1Char(' ') + option.valueName();
        lines.append({names.join(QStringLiteral(", ")), option.description()});
        width = std::max(width, lines.last().first.size());
    }
    for (const auto& [names, description] : lines)
        text += QStringLiteral("  %1  %2\n").arg(names, -int(width)).arg(description);
    text += alertHelp();
    text += CalendarCommands::help();
    text += QStringLiteral("\nLes options de Qt (-platform, -display, -style, ...) sont aussi acceptées.\n");
    return text;
}

// Why the parser refused the arguments, in French (the parser's own texts are English): the first
// argument that names no option, lacks its value or has one it must not have, as the user wrote it.
QString refusal(const QStringList& arguments, const QList<QCommandLineOption>& options) {
    // The scan starts at 1 to skip the program's own path.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--" everything is a positional argument, even when it starts with a dash.
        if (argument == QStringLiteral("--"))
            break;
        // Plain words and a lone "-" are positional, so they cannot be the fault.
        if (!argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-"))
            continue;
        // For example, "--exporter=a.ics" gives written "--exporter" and hasValue true.
        const QString written = argument.section(QLatin1Char('='), 0, 0);
        const bool hasValue = argument.contains(QLatin1Char('='));
        // One dash is stripped as well as two, because single-dash words are parsed as long
        // options.
        const QString name = written.mid(written.startsWith(QStringLiteral("--")) ? 2 : 1);
        const auto known = std::find_if(options.cbegin(), options.cend(), [&](const QCommandLineOption& o) {
            return o.names().contains(name);
        });
        if (known == options.cend())
            return QStringLiteral("option inconnue « %1 »").arg(TerminalText::shown(written));
        const bool takesValue = !known->valueName().isEmpty();
        // A value that is missing can only happen on the last argument, since any argument that
        // follows is taken as the value.
        if (takesValue && !hasValue && i + 1 == arguments.size())
            return QStringLiteral("l'option « %1 » attend une valeur").arg(TerminalText::shown(written));
        if (!takesValue && hasValue)
            return QStringLiteral("l'option « %1 » ne prend pas de valeur").arg(TerminalText::shown(written));
        if (takesValue && !hasValue)
            ++i; // the next argument is the value, whatever it looks like
    }
    // This generic reason is used only when the scan finds no fault of its own.
    return QStringLiteral("ligne de commande incorrecte");
}

Answer failure(const QString& program, const QString& reason) {
    // Misuse always exits with 2, and the reason is followed by a pointer to --help.
    return {
        2,
        {},
        QStringLiteral("%1 : %2\nEssayez « %1 --help » pour la liste des options.\n").arg(program, reason)};
}

const QCommandLineOption& helpOption() {
    // The option is built once and shared, so interpret tests against the same option that was
    // added to the parser.
    static const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                         QStringLiteral("Affiche cette aide et quitte."));
    return help;
}

const QCommandLineOption& versionOption() {
    static const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                            QStringLiteral("Affiche la version d'Ilvane et quitte."));
    return version;
}

// Every option the program knows, in the order the help lists them.
QList<QCommandLineOption> allOptions() {
    // Help and version come first, then the alert and calendar options, which is the order the
    // help lists them in.
    QList<QCommandLineOption> options{helpOption(), versionOption()};
    options.append(alertOptions());
    options.append(CalendarCommands::options());
    for (const QtOption& qt : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue)
            option.setValueName(QStringLiteral("valeur"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.append(option);
    }
    return options;
}

// The parser for these options, before parsing.
void prepare(QCommandLineParser& parser, const QList<QCommandLineOption>& options) {
    // Qt's options are single words after one dash ("-platform"), not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The same options go to every parser, so interpret and alertRequest read the arguments alike.
    parser.addOptions(options);
}

} // namespace

std::optional<Answer> interpret(const QStringList& arguments, const QString& version) {
    const QString program = programName(arguments);
    const QCommandLineOption& help = helpOption();
    const QCommandLineOption& showVersion = versionOption();
    const QList<QCommandLineOption> options = allOptions();

    QCommandLineParser parser;
    prepare(parser, options);
    if (!parser.parse(arguments))
        return failure(program, refusal(arguments, options));
    if (parser.isSet(help))
        return Answer{0, helpText(program, options), {}};
    if (parser.isSet(showVersion))
        return Answer{0, QStringLiteral("Ilvane, version %1\n").arg(version), {}};
    // Calendar options are handled before the alert checks, so a line that holds both runs the
    // calendar command.
    if (auto answer = CalendarCommands::run(parser, program))
        return answer;
    if (const auto malformed = alertRefusal(parser))
        return failure(program, *malformed);
    // A whole alert command gives no Answer here: the program goes on, and its caller gets the
    // command through alertRequest.
    if (alertRequestOf(parser))
        return std::nullopt;
    // With no command asked, any positional argument is unexpected.
    if (!parser.positionalArguments().isEmpty())
        return failure(program, QStringLiteral("argument inattendu « %1 »")
                                    .arg(TerminalText::shown(parser.positionalArguments().first())));
    return std::nullopt;
}

std::optional<AlertRequest> alertRequest(const QStringList& arguments) {
    QCommandLineParser parser;
    prepare(parser, allOptions());
    // Returning nothing on a malformed line is a fallback only, since interpret has already
    // answered it.
    if (!parser.parse(arguments) || alertRefusal(parser))
        return std::nullopt;
    return alertRequestOf(parser);
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    // Each argument is decoded from the local 8-bit encoding, as the system hands it over.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

std::optional<int> answerEarly(int argc, char* argv[], const QString& version) {
    const std::optional<Answer> answer = interpret(argumentsOf(argc, argv), version);
    if (!answer)
        return std::nullopt;
    // Both streams are written even when one of them is empty.
    TerminalText::write(stdout, answer->output);
    TerminalText::write(stderr, answer->error);
    return answer->exitCode;
}

} // namespace CommandLineOptions
