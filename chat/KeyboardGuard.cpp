#include "chat/KeyboardGuard.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "chat/WindowSystem.h"

namespace {

bool IsKeyInput(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease ||
           type == QEvent::ShortcutOverride || type == QEvent::InputMethod;
}

}  // namespace

KeyboardGuard::KeyboardGuard(QWidget& window, SelfActivation selfActivation,
                             int selfActivationMilliseconds)
    : QObject(&window),
      m_window(window),
      m_selfActivation(selfActivation),
      m_selfActivationMilliseconds(selfActivationMilliseconds) {}

KeyboardGuard::SelfActivation KeyboardGuard::ForThisPlatform() {
    switch (CurrentWindowSystem()) {
        case WindowSystem::Wayland:
            return SelfActivation::FirstActivation;
        case WindowSystem::XWayland:
            return SelfActivation::SoonAfterShow;
        case WindowSystem::X11:
        case WindowSystem::Other:
            break;
    }
    return SelfActivation::Never;
}

void KeyboardGuard::OpeningByMessage() {
    if (m_selfActivation == SelfActivation::Never) return;
    m_window.installEventFilter(this);
    for (QWidget* child : m_window.findChildren<QWidget*>()) child->installEventFilter(this);
    m_sinceShow.invalidate();
    SetState(State::Opening);
}

// The toolkit reads the attribute when it creates the native window, and the
// window's property when it maps it: both are set for this show alone, so
// that a later plain show activates again.
void KeyboardGuard::ShowWithoutActivating() {
    m_window.setAttribute(Qt::WA_ShowWithoutActivating, true);
    m_window.winId();
    QWindow* handle = m_window.windowHandle();
    if (handle != nullptr) handle->setProperty("_q_showWithoutActivating", true);
    m_window.show();
    m_window.setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (handle != nullptr) handle->setProperty("_q_showWithoutActivating", {});
}

void KeyboardGuard::UserTurnedTo() {
    SetState(State::Open);
}

bool KeyboardGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == &m_window) {
        if (type == QEvent::Show && m_state == State::Opening) m_sinceShow.start();
        if (type == QEvent::WindowActivate) OnActivated();
        if (type == QEvent::WindowDeactivate && m_state == State::Refusing) {
            SetState(State::LeftWhileRefusing);
        }
    }
    if (type == QEvent::MouseButtonPress && m_state != State::Open) SetState(State::Open);
    return RefusesKeys() && IsKeyInput(type);
}

void KeyboardGuard::OnActivated() {
    if (m_state == State::Opening) {
        SetState(IsSelfActivation() ? State::Refusing : State::Open);
    } else if (m_state == State::LeftWhileRefusing) {
        SetState(State::Open);
    }
}

bool KeyboardGuard::IsSelfActivation() const {
    if (m_selfActivation == SelfActivation::FirstActivation) return true;
    return !m_sinceShow.isValid() || m_sinceShow.elapsed() < m_selfActivationMilliseconds;
}

void KeyboardGuard::SetState(State state) {
    const bool wasRefusing = RefusesKeys();
    m_state = state;
    if (RefusesKeys() != wasRefusing) emit RefusingChanged(RefusesKeys());
}
