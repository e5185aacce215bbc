/*
 * Finds the message box that is on screen and answers it from a timer, which still fires while the
 * box's own event loop holds up the code that opened it.
 */
#include "tests/support/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <utility>

QMessageBox* ShownMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
}

BoxWatcher::BoxWatcher(std::function<bool()> ready, std::function<void(QMessageBox&)> answer)
    : m_guard(std::chrono::seconds(60)) {
    QObject::connect(&m_poll, &QTimer::timeout,
                     [this, ready = std::move(ready), answer = std::move(answer)] {
                         QMessageBox* box = ShownMessageBox();
                         if (box == nullptr || (!ready() && !m_guard.hasExpired())) return;
                         // Stopped before answering, as the answer may run events in which another
                         // tick would answer again.
                         m_poll.stop();
                         answer(*box);
                     });
    m_poll.start(5);
}
