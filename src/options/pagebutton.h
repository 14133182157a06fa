#pragma once

#include <QPushButton>

// A button of the Skin and Profils pages: named for the tests, wide enough for the longest caption.
inline QPushButton* pageButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumWidth(150);
    return button;
}
