#include "tests/support/EventLoop.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>

namespace {

constexpr std::chrono::milliseconds kLongestSleep(5);

}  // namespace

// A loop of its own, so that objects deleted later are deleted as in the
// program's loop; it checks the condition whenever it is about to sleep.
bool RunEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds guard) {
    if (condition()) return true;
    QEventLoop loop;
    bool held = false;
    const auto check = [&] {
        if (held || !condition()) return;
        held = true;
        loop.quit();
    };
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, check);
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, &loop, check);
    wake.start(kLongestSleep);
    QTimer::singleShot(guard, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return held;
}

void RunEventsFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
