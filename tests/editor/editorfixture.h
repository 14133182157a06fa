#pragma once

#include "support/startpopups.h"

// The main window with its editor on fake platform services, over a profile in a temporary folder.

#include "editor/alerteditor.h"
#include "editor/alertlistframe.h"
#include "editor/editorcontroller.h"
#include "mainwindow/frmprincipal.h"
#include "platform/fake/fakeplatform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

// Runs `action` on the next modal window of type T, from inside its event loop, as a user would act on
// it. Gives up after `timeoutMs`.
template <class T> void onNextModal(std::function<void(T*)> action, int timeoutMs = 5000) {
    auto* timer = new QTimer(qApp);
    auto remaining = std::make_shared<int>(timeoutMs / 10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, remaining] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(window);
        } else if (--*remaining <= 0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Closes every modal window of type T that opens while it lives, and counts them.
template <class T> class ModalCloser {
public:
    ModalCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
                if (window != last_) {
                    last_ = window;
                    ++count;
                    if (onShown)
                        onShown(window);
                }
                window->close();
            }
        });
        timer_.start(10);
    }
    int count = 0;
    std::function<void(T*)> onShown;

private:
    QTimer timer_;
    const void* last_ = nullptr;
};

template <class T> T* child(QObject* root, const char* name) {
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

class EditorFixture {
public:
    EditorFixture() {
        // Ten past nine: away from the minutes at which the clock popup comes up and takes the focus.
        fake.clock.set(QDateTime(QDate(2004, 6, 15), QTime(9, 10)));
        state.AppFolder = dir.path() + QLatin1Char('/');
    }
    ~EditorFixture() { window.reset(); }

    QString profilePath() const { return dir.filePath(QStringLiteral("Marie.dvk")); }
    ProfileFile profile() { return ProfileFile(fake.files, profilePath()); }
    QByteArray fileBytes() const {
        QFile file(profilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The program's start on a profile holding these rows: rows as the start-up lists them.
    void start(const QList<AlertRow>& stored = {}) {
        if (!stored.isEmpty())
            QCOMPARE(profile().RewriteProfileFromList(stored), std::nullopt);
        window = std::make_unique<frmPrincipal>(context);
        closeAlertPopupsAsTheyShow(*window);
        window->runStartup({dir.path(), QStringLiteral("/usr/lib/ilvane"), QStringLiteral("5.2.1")});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    AlertEditor& editor() { return *window->alertEditor(); }
    AlertListFrame& list() { return *window->alertListFrame(); }
    QList<AlertRow> rows() { return window->alertList().rows(); }
    template <class T> T* control(const char* name) { return child<T>(window.get(), name); }

    QRadioButton* option(int number) {
        return control<QRadioButton>(QStringLiteral("Option%1").arg(number).toLatin1());
    }
    QLineEdit* dateBox() { return control<QLineEdit>("MaskEdBoxDate"); }
    QLineEdit* timeBox() { return control<QLineEdit>("MaskEdBox"); }
    QPlainTextEdit* messageBox() { return control<QPlainTextEdit>("txtMessage"); }
    QLineEdit* pathBox() { return control<QLineEdit>("txtExecuteProg"); }
    QComboBox* words() { return control<QComboBox>("cbJours"); }
    QPushButton* saveButton() { return control<QPushButton>("cmdIlvaneSAVE"); }
    QCheckBox* box(const char* name) { return control<QCheckBox>(name); }

    // Types into a masked box from its first position, as the user does.
    static void type(QLineEdit* box, const QString& keys) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClicks(box, keys);
    }
    void typeMessage(const QString& text) {
        messageBox()->setFocus();
        typeText(messageBox(), text);
    }
    // Key presses for every character, accented letters included.
    static void typeText(QWidget* widget, const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(widget, c.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }

    // A launch of a file as the file chooser hands it over.
    void chooseFile(const QString& path, const QString& mode) {
        control<QPushButton>("optProg")->click();
        editor().setPathText(path);
        state.ChooserMode = mode;
    }

    QTemporaryDir dir;
    FakePlatform fake;
    AppState state;
    AppContext context{fake.platform, state};
    std::unique_ptr<frmPrincipal> window;
};

// The bytes of a record as the file holds it: each text filled with blanks to its width, one byte a
// character.
inline QByteArray recordBytes(const QString& date, const QString& time, const QString& message) {
    const auto field = [](const QString& text, int width) {
        QByteArray bytes = text.toLatin1().left(width);
        return bytes + QByteArray(width - bytes.size(), ' ');
    };
    return field(date, 9) + field(time, 5) + field(message, 300);
}

// Rows in failure messages.
inline char* toString(const AlertRow& row) {
    return QTest::toString(QStringLiteral("[%1|%2|%3]").arg(row.date, row.time, row.message));
}

inline QByteArray headerBytes(int count) {
    return recordBytes(QString::number(count), {}, {});
}
