/*
 * Builds the --help text. It opens with a header naming the program, then lists every visible
 * option in two aligned columns. Each verb's own help follows in Verbs::all order, then a note on
 * Qt's options; the exit code is 0.
 */
#include "programarguments.h"
#include "verbs.h"

#include <algorithm>

namespace {

// "--help": the options of every verb in one column, then the verbs' own parts of the help.
class HelpVerb final : public Verb {
public:
    QString name() const override { return QStringLiteral("help"); }
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                   QStringLiteral("Affiche cette aide et quitte."))};
    }
    VerbAnswer run(const QCommandLineParser&, const QString& program) const override {
        QString text =
            QStringLiteral("Utilisation : %1 [options]\n\n"
                           "Ilvane, rappels et alertes pour le bureau. Lancé sans option, le programme\n"
                           "démarre et se place dans la zone de notification.\n\n"
                           "Options :\n")
                .arg(program);
        // First pass: the names column of each option and its widest entry, so that a second pass
        // can align the descriptions.
        QList<std::pair<QString, QString>> lines;
        qsizetype width = 0;
        for (const QCommandLineOption& option : ProgramArguments::allOptions()) {
            if (option.flags() & QCommandLineOption::HiddenFromHelp)
                continue;
            QStringList names;
            for (const QString& each : option.names())
                names.append((each.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + each);
            // The value name follows only the last name, as in "--exporter FICHIER.ics".
            if (!option.valueName().isEmpty())
                names.last() += QLatin1Char(' ') + option.valueName();
            lines.append({names.join(QStringLiteral(", ")), option.description()});
            width = std::max(width, lines.last().first.size());
        }
        for (const auto& [names, description] : lines)
            text += QStringLiteral("  %1  %2\n").arg(names, -int(width)).arg(description);
        for (const Verb* verb : Verbs::all())
            text += verb->help();
        text +=
            QStringLiteral("\nLes options de Qt (-platform, -display, -style, ...) sont aussi acceptées.\n");
        return {0, text, {}};
    }
};

} // namespace

const Verb& Verbs::help() {
    static const HelpVerb verb;
    return verb;
}
