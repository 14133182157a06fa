/*
 * Supplies the version verb, matched by -v or --version; its run ignores both arguments and
 * answers 0 with one line naming Ilvane and the build's ILVANE_VERSION_TEXT.
 */
#include "verbs.h"

namespace {

// "--version".
class VersionVerb final : public Verb {
public:
    QString name() const override { return QStringLiteral("version"); }
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Affiche la version d'Ilvane et quitte."))};
    }
    VerbAnswer run(const QCommandLineParser&, const QString&) const override {
        return {0, QStringLiteral("Ilvane, version %1\n").arg(QStringLiteral(ILVANE_VERSION_TEXT)), {}};
    }
};

} // namespace

const Verb& Verbs::version() {
    // Built once on the first call and shared by every caller.
    static const VersionVerb verb;
    return verb;
}
