#include "tests/support/EventLoop.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// One slice of the event loop: handles what arrives within a few milliseconds
// without spinning while nothing does.
void RunSlice() {
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

bool RunEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds guard) {
    QDeadlineTimer deadline(guard);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        RunSlice();
    }
    return true;
}

void RunEventsFor(std::chrono::milliseconds duration) {
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired()) RunSlice();
}
