/*
 * Reports the destruction of a bound widget to its window object and turns Qt timer events into
 * OnTimer calls.
 */
#include "platform/backend/WindowBinding.h"

#include <QTimerEvent>
#include <QWidget>

#include "platform/Wnd.h"
#include "platform/backend/HandlerScope.h"
#include "platform/backend/WndInternals.h"

WindowBinding::~WindowBinding() {
    Unbind();
}

void WindowBinding::Bind(QWidget* widget) {
    Unbind();
    m_destroyed = connect(widget, &QObject::destroyed, this,
                          [this] { WndInternals::OnWidgetDestroyed(m_wnd); });
}

void WindowBinding::Unbind() {
    disconnect(m_destroyed);
}

void WindowBinding::timerEvent(QTimerEvent* event) {
    for (const auto& [nIDEvent, timerId] : WndInternals::Timers(m_wnd)) {
        if (timerId != event->timerId()) continue;
        HandlerScope scope;
        // OnTimer may start or stop timers, so the loop over them ends right after it.
        m_wnd.OnTimer(nIDEvent);
        return;
    }
}
