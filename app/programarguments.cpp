#include "programarguments.h"

#include "platform/terminaltext.h"
#include "verbs.h"

#include <QFileInfo>

#include <algorithm>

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

// Why the parser refused the arguments, in French (the parser's own texts are English): the first
// argument that names no option, lacks its value or has one it must not have, as the user wrote it.
QString parserRefusal(const QStringList& arguments, const QList<QCommandLineOption>& options) {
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
        const QString shown = TerminalText::shown(written);
        if (known == options.cend())
            return QStringLiteral("option inconnue « %1 »").arg(shown);
        const bool takesValue = !known->valueName().isEmpty();
        if (takesValue && !hasValue && i + 1 == arguments.size())
            return QStringLiteral("l'option « %1 » attend une valeur").arg(shown);
        if (!takesValue && hasValue)
            return QStringLiteral("l'option « %1 » ne prend pas de valeur").arg(shown);
        if (takesValue && !hasValue)
            ++i; // the next argument is the value, whatever it looks like
    }
    return QStringLiteral("ligne de commande incorrecte");
}

bool isAlertVerb(const Verb* verb) {
    return verb == &Verbs::add() || verb == &Verbs::list() || verb == &Verbs::remove();
}

// Why two verbs asked together cannot both be done.
Refusal together(const QList<const Verb*>& asked) {
    if (std::all_of(asked.cbegin(), asked.cend(), isAlertVerb))
        return {QStringLiteral("choisissez une seule des options --ajouter, --liste et --supprimer")};
    return {QStringLiteral("les options « --%1 » et « --%2 » ne vont pas ensemble")
                .arg(asked[0]->name(), asked[1]->name())};
}

// An option that goes with a verb the line does not ask for.
std::optional<Refusal> strayOption(const QCommandLineParser& parsed) {
    for (const Verb* verb : Verbs::all()) {
        if (parsed.isSet(verb->name()))
            continue;
        for (const QCommandLineOption& option : verb->options().mid(1)) {
            const QString name = option.names().constLast();
            if (parsed.isSet(name))
                return Refusal{QStringLiteral("l'option « --%1 » va avec --%2").arg(name, verb->name())};
        }
    }
    return std::nullopt;
}

} // namespace

QList<QCommandLineOption> ProgramArguments::allOptions() {
    QList<QCommandLineOption> options;
    for (const Verb* verb : Verbs::all())
        options.append(verb->options());
    for (const QtOption& qt : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue)
            option.setValueName(QStringLiteral("valeur"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.append(option);
    }
    return options;
}

ProgramArguments ProgramArguments::read(const QStringList& arguments) {
    ProgramArguments line;
    line.program_ = programName(arguments);
    line.parser_ = std::make_unique<QCommandLineParser>();
    QCommandLineParser& parser = *line.parser_;
    // Qt's options are single words after one dash ("-platform"), not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QList<QCommandLineOption> options = allOptions();
    parser.addOptions(options);
    if (!parser.parse(arguments)) {
        line.refusal_ = Refusal{parserRefusal(arguments, options)};
        return line;
    }
    // The help and the version answer whatever else is asked.
    for (const Verb* first : {&Verbs::help(), &Verbs::version()}) {
        if (parser.isSet(first->name())) {
            line.verb_ = first;
            return line;
        }
    }
    QList<const Verb*> asked;
    for (const Verb* verb : Verbs::all())
        if (parser.isSet(verb->name()))
            asked.append(verb);
    if (asked.size() > 1) {
        line.refusal_ = together(asked);
        return line;
    }
    if (auto stray = strayOption(parser)) {
        line.refusal_ = std::move(stray);
        return line;
    }
    if (asked.isEmpty()) {
        if (!parser.positionalArguments().isEmpty())
            line.refusal_ = Verb::unexpected(parser.positionalArguments().first());
        return line;
    }
    if (const Done whole = asked.first()->check(parser); whole.refused()) {
        line.refusal_ = whole.refusal();
        return line;
    }
    line.verb_ = asked.first();
    return line;
}

QString ProgramArguments::refusalText() const {
    return Verb::errorLine(program_, refusal_ ? refusal_->reason : QString()) +
           QStringLiteral("Essayez « %1 --help » pour la liste des options.\n").arg(program_);
}
