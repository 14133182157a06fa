#include "commandlineoptions.h"

#include "calendarcommands.h"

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
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("ilvane") : name;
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
    text += QStringLiteral("\nLes options de Qt (-platform, -display, -style, ...) sont aussi acceptées.\n");
    return text;
}

// Why the parser refused the arguments, in French (the parser's own texts are English): the first
// argument that names no option, lacks its value or has one it must not have, as the user wrote it.
QString refusal(const QStringList& arguments, const QList<QCommandLineOption>& options) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--"))
            break;
        if (!argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-"))
            continue;
        const QString written = argument.section(QLatin1Char('='), 0, 0);
        const bool hasValue = argument.contains(QLatin1Char('='));
        const QString name = written.mid(written.startsWith(QStringLiteral("--")) ? 2 : 1);
        const auto known = std::find_if(options.cbegin(), options.cend(), [&](const QCommandLineOption& o) {
            return o.names().contains(name);
        });
        if (known == options.cend())
            return QStringLiteral("option inconnue « %1 »").arg(written);
        const bool takesValue = !known->valueName().isEmpty();
        if (takesValue && !hasValue && i + 1 == arguments.size())
            return QStringLiteral("l'option « %1 » attend une valeur").arg(written);
        if (!takesValue && hasValue)
            return QStringLiteral("l'option « %1 » ne prend pas de valeur").arg(written);
        if (takesValue && !hasValue)
            ++i; // the next argument is the value, whatever it looks like
    }
    return QStringLiteral("ligne de commande incorrecte");
}

Answer failure(const QString& program, const QString& reason) {
    return {
        2,
        {},
        QStringLiteral("%1 : %2\nEssayez « %1 --help » pour la liste des options.\n").arg(program, reason)};
}

} // namespace

std::optional<Answer> interpret(const QStringList& arguments, const QString& version) {
    const QString program = programName(arguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Affiche cette aide et quitte."));
    const QCommandLineOption showVersion({QStringLiteral("v"), QStringLiteral("version")},
                                         QStringLiteral("Affiche la version d'Ilvane et quitte."));
    QList<QCommandLineOption> options{help, showVersion};
    options.append(CalendarCommands::options());
    for (const QtOption& qt : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue)
            option.setValueName(QStringLiteral("valeur"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.append(option);
    }

    QCommandLineParser parser;
    // Qt's options are single words after one dash ("-platform"), not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options);
    if (!parser.parse(arguments))
        return failure(program, refusal(arguments, options));
    if (!parser.positionalArguments().isEmpty())
        return failure(program,
                       QStringLiteral("argument inattendu « %1 »").arg(parser.positionalArguments().first()));
    if (parser.isSet(help))
        return Answer{0, helpText(program, options), {}};
    if (parser.isSet(showVersion))
        return Answer{0, QStringLiteral("Ilvane, version %1\n").arg(version), {}};
    if (auto answer = CalendarCommands::run(parser, program))
        return answer;
    return std::nullopt;
}

std::optional<int> answerEarly(int argc, char* argv[], const QString& version) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const std::optional<Answer> answer = interpret(arguments, version);
    if (!answer)
        return std::nullopt;
    std::fputs(answer->output.toUtf8().constData(), stdout);
    std::fputs(answer->error.toUtf8().constData(), stderr);
    return answer->exitCode;
}

} // namespace CommandLineOptions
