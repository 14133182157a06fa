#include "editor/frmprincipal.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/inisettingsstore.h"
#include "platform/linuxdesktop.h"
#include "platform/logindpoweractions.h"
#include "platform/platform.h"
#include "platform/qtdialogs.h"
#include "platform/systeminfo.h"
#include "popup/alertpopuppresenter.h"
#include "store/appcontext.h"
#include "store/appfolder.h"
#include "store/appstate.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ilvane"));
    QApplication::setApplicationVersion(QStringLiteral(ILVANE_VERSION_TEXT));

    SystemClock clock;
    LinuxFileSystem files;
    IniSettingsStore settings(files, IniSettingsStore::Locations::fromEnvironment());
    LinuxSystemInfo system;
    LinuxDesktop desktop;
    QtDialogs dialogs;
    LogindPowerActions power;
    Platform platform{clock, settings, system, desktop, dialogs, files, power};
    AppState state;
    AppContext context{platform, state};

    frmPrincipal window(context);
    window.show();
    window.runStartup({AppFolder::locate(), QApplication::applicationDirPath(), QStringLiteral(ILVANE_VERSION_TEXT)});
    // A shut down, restart or log off among the start alerts ends the program at once.
    if (window.alertPopups().programEnding())
        return 0;
    return app.exec();
}
