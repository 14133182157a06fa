#pragma once

#include "editor/alerteditor.h"
#include "editor/alertlistframe.h"
#include "editor/editorcontroller.h"
#include "support/mainwindowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

// The main window's editor: its controls by name and typing into them as the user does.
struct EditorFixture : MainWindowTest {
    EditorFixture() {
        // Ten past nine: away from the minutes at which the clock popup comes up and takes the focus.
        fake.clock.set(QDateTime(QDate(2004, 6, 15), QTime(9, 10)));
        state.AppFolder = folder() + QLatin1Char('/');
    }

    AlertEditor& editor() { return *window->alertEditor(); }
    AlertListFrame& list() { return *window->alertListFrame(); }
    QList<AlertRow> rows() { return window->alertList().rows(); }

    QRadioButton* option(int number) { return control<QRadioButton>(QStringLiteral("Option%1").arg(number)); }
    QLineEdit* dateBox() { return control<QLineEdit>(QStringLiteral("MaskEdBoxDate")); }
    QLineEdit* timeBox() { return control<QLineEdit>(QStringLiteral("MaskEdBox")); }
    QPlainTextEdit* messageBox() { return control<QPlainTextEdit>(QStringLiteral("txtMessage")); }
    QLineEdit* pathBox() { return control<QLineEdit>(QStringLiteral("txtExecuteProg")); }
    QComboBox* words() { return control<QComboBox>(QStringLiteral("cbJours")); }
    QPushButton* saveButton() { return control<QPushButton>(QStringLiteral("cmdIlvaneSAVE")); }
    QCheckBox* box(const char* name) { return control<QCheckBox>(QString::fromLatin1(name)); }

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
        control<QPushButton>(QStringLiteral("optProg"))->click();
        editor().setPathText(path);
        state.ChooserMode = mode;
    }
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
