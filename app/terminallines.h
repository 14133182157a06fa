#pragma once

#include "platform/terminaltext.h"

#include <QString>
#include <QStringList>

// Lines for a terminal, each one's control characters shown as escapes, so that no text from a file or
// from the arguments can hide or fake a line.
class TerminalLines {
public:
    TerminalLines& operator<<(const QString& line) {
        text_ += TerminalText::shown(line) + QLatin1Char('\n');
        return *this;
    }
    // Each line as an item of a list.
    TerminalLines& items(const QStringList& lines) {
        for (const QString& line : lines)
            *this << QStringLiteral("  - ") + line;
        return *this;
    }
    const QString& text() const { return text_; }

private:
    QString text_;
};
