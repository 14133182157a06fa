#pragma once

// Driving the real program's windows as a user does: where their controls stand, clicks and keys through
// xdotool, and the profile bytes to expect.

#include "harness.h"

#include "editor/alerteditor.h"
#include "editor/alertlistframe.h"
#include "editor/frmcherche.h"
#include "editor/frmkill.h"
#include "mainwindow/frmprincipal.h"
#include "platform/fake/fakeplatform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/ilvanesettings.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

// Where the controls of the program's windows stand: the same windows, built here from the same code on
// the same display, are laid out but never shown.
class LayoutProbe {
public:
    LayoutProbe() {
        state.AppFolder = dir.path() + QLatin1Char('/');
        main = std::make_unique<frmPrincipal>(context);
        main->setAttribute(Qt::WA_DontShowOnScreen);
        main->alertEditor()->selectKind(ScheduleKind::AtEveryStart);
        main->alertList().setRows({{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("x")}});
        main->show();
        chooser = std::make_unique<frmCherche>(context, nullptr);
        chooser->setAttribute(Qt::WA_DontShowOnScreen);
        chooser->show();
    }

    // The control's centre in its window, or the box of a check box (its text may not fill its width).
    // Hidden controls keep their places, so they are measured shown.
    static QPoint centreOf(QWidget* root, const char* name) {
        auto* widget = root->findChild<QWidget*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        for (QWidget* shown = widget; shown && shown != root; shown = shown->parentWidget())
            if (shown->isHidden())
                shown->show();
        settle();
        QPoint point = widget->rect().center();
        if (widget->inherits("QCheckBox"))
            point.setX(8);
        return widget->mapTo(root, point);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QPoint inMain(const char* name) const { return centreOf(main.get(), name); }
    QPoint inChooser(const char* name) const { return centreOf(chooser.get(), name); }
    // The centre of a row of the alert list.
    QPoint row(int index) const {
        settle();
        QTreeView* list = main->alertListFrame()->listView();
        QRect first = list->visualRect(main->alertList().index(0, 0));
        first.moveTop(first.top() + index * first.height());
        return list->viewport()->mapTo(main.get(), first.center());
    }
    QPoint inConfirmation(const AlertRow& row, const char* name) {
        frmKill window(state, row);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        return centreOf(&window, name);
    }

private:
    QTemporaryDir dir;
    FakePlatform fake;
    AppState state;
    AppContext context{fake.platform, state};
    std::unique_ptr<frmPrincipal> main;
    std::unique_ptr<frmCherche> chooser;
};

inline void click(const QString& window, QPoint at) {
    IlvaneSandbox::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                            QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                            QStringLiteral("1")});
    QTest::qWait(200);
}

inline void type(const QString& text) {
    IlvaneSandbox::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    QTest::qWait(100);
}

inline void key(const QString& name) {
    IlvaneSandbox::xdotool({QStringLiteral("key"), name});
    QTest::qWait(100);
}

// The program's visible window titled exactly so: a search by name may also answer with its other windows.
inline QString waitForTitle(const IlvaneSandbox& sandbox, const QString& title, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    do {
        for (const QString& id : sandbox.visibleWindows(QRegularExpression::escape(title)))
            if (sandbox.windowTitle(id) == title)
                return id;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return {};
}

inline bool waitForNoTitle(const IlvaneSandbox& sandbox, const QString& title, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    do {
        bool shown = false;
        for (const QString& id : sandbox.visibleWindows(QRegularExpression::escape(title)))
            shown = shown || sandbox.windowTitle(id) == title;
        if (!shown)
            return true;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return false;
}

inline QByteArray field(const QString& text, int width) {
    QByteArray bytes = text.toLatin1().left(width);
    return bytes + QByteArray(width - bytes.size(), ' ');
}

inline QByteArray recordBytes(const AlertRow& row) {
    return field(row.date, 9) + field(row.time, 5) + field(row.message, 300);
}

// The records 1 to count + 1 of a file holding these rows.
inline QByteArray profileBytes(const QList<AlertRow>& rows) {
    QByteArray bytes = recordBytes({QString::number(rows.size()), {}, {}});
    for (const AlertRow& row : rows)
        bytes += recordBytes(row);
    return bytes;
}
