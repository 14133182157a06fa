#include "profileverb.h"
#include "verbs.h"
#include "verbs/alertverbs.h"

#include "platform/terminaltext.h"

namespace {

// "--supprimer N": the alert numbered N by --liste leaves the active profile, if it is still the one that
// --liste gives now; the alert removed is printed.
class RemoveVerb final : public ProfileVerb {
public:
    QString name() const override { return QStringLiteral("supprimer"); }
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption(name(), QStringLiteral("Supprime l'ilvane numéro N du profil actif."),
                                   QStringLiteral("N"))};
    }
    Done check(const QCommandLineParser& parsed) const override {
        if (const Done whole = Verb::check(parsed); whole.refused())
            return whole;
        bool number = false;
        const int index = parsed.value(name()).toInt(&number);
        if (!number || index < 1)
            return Refusal{
                QStringLiteral("« %1 » n'est pas un numéro d'ilvane : --supprimer attend le numéro que "
                               "donne --liste")
                    .arg(TerminalText::shown(parsed.value(name())))};
        return {};
    }
    VerbAnswer runOn(const QCommandLineParser& parsed, const QString& program,
                     ProfileRoute& profile) const override {
        const int index = parsed.value(name()).toInt();
        AlertCarrier& alerts = profile.alerts();
        // The alert as listed now: the removal is refused if it changes before it is done.
        const Refusable<QList<AlertCarrier::Listed>> listing = alerts.list();
        if (listing.refused())
            return refused(program, listing.refusal());
        const AlertRow expected = index <= listing->size() ? listing->at(index - 1).row : AlertRow();
        if (const Done removed = alerts.remove(index, expected); removed.refused())
            return refused(program, removed.refusal());
        return {0, AlertVerbs::line(index, expected), {}};
    }
};

} // namespace

const Verb& Verbs::remove() {
    static const RemoveVerb verb;
    return verb;
}
