#include "tray/trayicons.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// The tray icon names the program's icon in the desktop's icon theme, so that a panel can draw it in its
// own size and style, and is the program's own drawing where the theme lacks it.
class TestTrayIconTheme : public QObject {
    Q_OBJECT

    QTemporaryDir themes;

    // A theme "test-theme" holding the program's installed 48-pixel icon, or nothing.
    void useTheme(bool withProgramIcon) {
        const QString folder = themes.filePath(QStringLiteral("test-theme"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder + QStringLiteral("/48x48/apps"));
        QFile index(folder + QStringLiteral("/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=test-theme\nDirectories=48x48/apps\n\n"
                    "[48x48/apps]\nSize=48\nContext=Applications\nType=Fixed\n");
        index.close();
        if (withProgramIcon)
            QVERIFY(QFile::copy(QStringLiteral(ILVANE_ICONS "/hicolor/48x48/apps/com.dorvak.Ilvane.png"),
                                folder + QStringLiteral("/48x48/apps/com.dorvak.Ilvane.png")));
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setFallbackThemeName(QStringLiteral("test-theme"));
        QIcon::setThemeName(QStringLiteral("test-theme"));
    }

private slots:
    void theThemedIconCarriesTheProgramsName() {
        useTheme(true);
        const QIcon icon = IlvaneIcons::themedActive();
        QCOMPARE(icon.name(), QStringLiteral("com.dorvak.Ilvane"));
        QVERIFY(!icon.pixmap(48, 48).isNull());
    }

    void withoutItInTheThemeTheDrawingServes() {
        useTheme(false);
        const QIcon icon = IlvaneIcons::themedActive();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(32, 32).toImage(), IlvaneIcons::active().pixmap(32, 32).toImage());
    }
};

QTEST_MAIN(TestTrayIconTheme)
#include "tst_trayicontheme.moc"
