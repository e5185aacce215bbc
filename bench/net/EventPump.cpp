/*
 * Runs Qt events in the calling thread until a condition holds or a time has passed; AwaitOrFail
 * turns a timeout into Fail, which does not return.
 */
#include "bench/net/EventPump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include "bench/net/Report.h"

bool PumpEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds guard) {
    const QDeadlineTimer deadline(guard, Qt::PreciseTimer);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!condition()) {
        // The condition is tested first, so one that already holds succeeds even with a zero
        // guard.
        if (deadline.hasExpired()) return false;
        // The timer ends the wait for events at the deadline at the latest.
        if (!wake.isActive()) wake.start(std::chrono::milliseconds(deadline.remainingTime() + 1));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void AwaitOrFail(const std::function<bool()>& condition, const std::string& failure,
                 std::chrono::milliseconds guard) {
    if (!PumpEventsUntil(condition, guard)) Fail(failure);
}

void PumpEventsFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    // The timer fires only once exec runs, so even a zero duration cannot quit the loop too early.
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
