#include "platform/backend/WindowBinding.h"

#include <QTimerEvent>
#include <QWidget>

#include "platform/Wnd.h"
#include "platform/backend/HandlerScope.h"

WindowBinding::~WindowBinding() {
    Unbind();
}

void WindowBinding::Bind(QWidget* widget) {
    Unbind();
    m_destroyed = connect(widget, &QObject::destroyed, this, [this] { m_wnd.OnWidgetDestroyed(); });
}

void WindowBinding::Unbind() {
    disconnect(m_destroyed);
}

void WindowBinding::timerEvent(QTimerEvent* event) {
    for (const auto& [nIDEvent, timerId] : m_wnd.Timers()) {
        if (timerId != event->timerId()) continue;
        HandlerScope scope;
        m_wnd.OnTimer(nIDEvent);
        return;
    }
}
