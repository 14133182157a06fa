#include "activeprofile.h"
#include "verbs.h"
#include "verbs/alertverbs.h"

namespace {

// "--liste": the active profile's alerts, one a line, numbered.
class ListVerb final : public Verb {
public:
    QString name() const override { return QStringLiteral("liste"); }
    QList<QCommandLineOption> options() const override {
        return {
            QCommandLineOption(name(), QStringLiteral("Affiche les ilvanes du profil actif, numérotées."))};
    }
    VerbAnswer run(const QCommandLineParser&, const QString&) const override {
        const Refusable<std::unique_ptr<AlertCarrier>> alerts = ActiveProfile::carrier();
        if (alerts.refused())
            return AlertVerbs::refused(alerts.refusal());
        const Refusable<QList<AlertCarrier::Listed>> listing = (*alerts)->list();
        if (listing.refused())
            return AlertVerbs::refused(listing.refusal());
        QString output;
        for (const AlertCarrier::Listed& listed : *listing)
            output += AlertVerbs::line(listed.index, listed.row);
        return {0, output, {}};
    }
};

} // namespace

const Verb& Verbs::list() {
    static const ListVerb verb;
    return verb;
}
