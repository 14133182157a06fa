#include "displayplatform.h"
#include "exitcodes.h"
#include "mainwindow/frmprincipal.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/inisettingsstore.h"
#include "platform/linuxdesktop.h"
#include "platform/logindpoweractions.h"
#include "platform/platform.h"
#include "platform/qtdialogs.h"
#include "platform/systeminfo.h"
#include "platform/terminaltext.h"
#include "platform/wallclockwatch.h"
#include "popup/alertpopuppresenter.h"
#include "programarguments.h"
#include "remote/singleinstance.h"
#include "store/appcontext.h"
#include "store/appfolder.h"
#include "store/appstate.h"
#include "store/profilefollower.h"
#include "sync/syncservice.h"
#include "tray/programend.h"
#include "tray/stopsignals.h"
#include "tray/trayicons.h"

#include <QApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// A verb of the command line, done without any window; its exit code.
int runVerb(const ProgramArguments& line, int argc, char* argv[]) {
    QCoreApplication core(argc, argv);
    const VerbAnswer answer = line.verb()->run(line.parsed(), line.program());
    TerminalText::write(stdout, answer.output);
    TerminalText::write(stderr, answer.error);
    return answer.exitCode;
}

} // namespace

int main(int argc, char* argv[]) {
    // The command line is read once, before any display is needed: a verb ("--help", "--ajouter",
    // "--importer" ...) is done without a window, a mistaken line is refused.
    const ProgramArguments line = ProgramArguments::read(argumentsOf(argc, argv));
    if (line.refusal()) {
        TerminalText::write(stderr, line.refusalText());
        return ExitCodes::Refused;
    }
    if (line.verb())
        return runVerb(line, argc, argv);
#ifdef __GLIBC__
    // Large buffers (a profile read whole is up to 10 MB) always get a mapping of their own, given back
    // when freed. Left to itself, the allocator raises that threshold after the first such buffer is
    // freed, and the next ones come from the heap, whose holes stay resident while the program idles.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    // Every end of the program says why on standard error, whichever way it comes.
    ProgramEnd::reportUnaskedEnds();
    DisplayPlatform::chooseBeforeApplication(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ilvane"));
    // The installed desktop entry, icons and metadata all carry this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.dorvak.Ilvane"));
    QApplication::setApplicationVersion(QStringLiteral(ILVANE_VERSION_TEXT));
    QApplication::setWindowIcon(IlvaneIcons::active());
    // The program lives on in the tray when its windows are closed; it ends only by its own ways out.
    ProgramEnd::onlyOnRequest();
    StopSignals stopSignals;

    const IniSettingsStore::Locations locations = IniSettingsStore::Locations::fromEnvironment();
    const QString appFolder = AppFolder::locate();

    // One program per user: a second start brings the first one's window up and ends.
    SingleInstance instance(appFolder);
    if (!instance.claim()) {
        ProgramEnd::say(
            instance.askRunningToShow()
                ? QStringLiteral("Ilvane est déjà lancé pour cet utilisateur ; sa fenêtre est ramenée devant")
                : QStringLiteral("Ilvane est déjà lancé pour cet utilisateur, mais ne répond pas"));
        return 0;
    }

    SystemClock clock;
    SystemWallClockWatch wallClockWatch;
    LinuxFileSystem files;
    IniSettingsStore settings(files, locations);
    LinuxSystemInfo system;
    LinuxDesktop desktop;
    QtDialogs dialogs;
    LogindPowerActions power;
    Platform platform{clock, wallClockWatch, settings, system, desktop, dialogs, files, power};
    AppState state;
    AppContext context{platform, state};

    frmPrincipal window(context);
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &frmPrincipal::showMainWindow);
    QObject::connect(&window, &frmPrincipal::programEndRequested, &app, &ProgramEnd::request);
    QObject::connect(&window.alertPopups(), &AlertPopupPresenter::programEndRequested, &app, [] {
        ProgramEnd::request(QStringLiteral("fin demandée par l'arrêt, le redémarrage ou la fermeture de "
                                           "session d'une ilvane"));
    });
    // The main window exists from the start, hidden: the start alerts come up on their own and the window
    // shows afterwards, unless the tray took over.
    window.winId();
    window.runStartup({appFolder, QApplication::applicationDirPath(), QStringLiteral(ILVANE_VERSION_TEXT)});
    // A shut down, restart or log off among the start alerts ends the program at once, and so does a stop
    // signal that came while the start-up's windows were up.
    if (window.alertPopups().programEnding() || ProgramEnd::requested()) {
        ProgramEnd::say(QStringLiteral("fin pendant le démarrage"));
        return 0;
    }
    // Scripts reach the alerts over the session bus once the active profile is settled; the list follows
    // each change at once, and the scheduler at its next look at the file.
    QObject::connect(&instance, &SingleInstance::alertsChanged, &window, [&window] {
        if (ProfileFollower* follower = window.profileFollower())
            follower->followNow();
    });
    instance.bus().serveAlerts(context);
    if (SyncService* sync = window.syncService())
        instance.bus().serveSync(*sync);
    if (!window.wentToTray())
        window.show();
    const int code = app.exec();
    // Reached only when the loop ended without a request: say so rather than end in silence.
    ProgramEnd::say(QStringLiteral("la boucle d'événements s'est arrêtée sans demande"));
    return code;
}
