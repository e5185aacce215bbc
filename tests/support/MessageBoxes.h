#pragma once

#include <QDeadlineTimer>
#include <QTimer>
#include <functional>

class QMessageBox;

// The shown message box among the top-level windows; null while there is none.
QMessageBox* ShownMessageBox();

// Calls `answer` with the box once one is shown and `ready` holds (or the
// guard time has passed), polling from the event loop that the box runs.
class BoxWatcher {
  public:
    BoxWatcher(std::function<bool()> ready, std::function<void(QMessageBox&)> answer);

  private:
    QDeadlineTimer m_guard;
    QTimer m_poll;
};
