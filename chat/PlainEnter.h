#pragma once

#include <QKeyEvent>

// Enter on the main keyboard or on the keypad, with no modifier held.
inline bool IsPlainEnter(const QKeyEvent& event) {
    const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
}
