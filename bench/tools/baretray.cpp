// ilvane-baretray: the floor of the memory figures: a Qt Widgets program that lives in the tray and does
// nothing else, one icon and its menu with one entry. bench/measure-idle.sh starts it and measures it in the
// same run and the same way as Ilvane, so that each of Ilvane's figures is read beside what any such
// program costs on this machine (the shared libraries it maps, Qt's own start).
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap picture(22, 22);
    picture.fill(Qt::darkBlue);
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"), &application, &QApplication::quit);
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setContextMenu(&menu);
    icon.show();
    return application.exec();
}
