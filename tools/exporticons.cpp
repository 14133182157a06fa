// Writes the program's icon, as the program draws it, into the hicolor theme's PNG sizes under the given
// folder (resources/icons in the source). Run once whenever the drawing changes; the files are committed
// and installed, and a test checks that they still match the drawing.
#include "tray/trayicons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources/icons folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int size : IlvaneIcons::InstalledSizes) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
        const QString file = folder + QStringLiteral("/com.dorvak.Ilvane.png");
        if (!QDir().mkpath(folder) || !IlvaneIcons::active().pixmap(size, size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
