/*
 * Implements --liste: the active profile's alerts, in the carrier's listing order, each printed on
 * one line by AlertVerbs::line with the number the carrier gives it.
 */
#include "profileverb.h"
#include "verbs.h"
#include "verbs/alertverbs.h"

namespace {

// "--liste": the active profile's alerts, one a line, numbered.
class ListVerb final : public ProfileVerb {
public:
    QString name() const override { return QStringLiteral("liste"); }
    QList<QCommandLineOption> options() const override {
        return {
            QCommandLineOption(name(), QStringLiteral("Affiche les ilvanes du profil actif, numérotées."))};
    }
    VerbAnswer runOn(const QCommandLineParser&, const QString& program,
                     ProfileRoute& profile) const override {
        const Refusable<QList<AlertCarrier::Listed>> listing = profile.alerts().list();
        // A refused listing is passed on as the verb's refusal, and nothing is printed.
        if (listing.refused())
            return refused(program, listing.refusal());
        QString output;
        for (const AlertCarrier::Listed& listed : *listing)
            output += AlertVerbs::line(listed.index, listed.row);
        // An empty profile prints nothing and still exits with 0.
        return {0, output, {}};
    }
};

} // namespace

const Verb& Verbs::list() {
    static const ListVerb verb;
    return verb;
}
