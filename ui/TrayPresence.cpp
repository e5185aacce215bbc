#include "ui/TrayPresence.h"

#include <QWidget>
#include <utility>

#include "chat/ChatWindow.h"
#include "chat/ChatWindows.h"
#include "ui/Minimising.h"
#include "ui/Tray.h"
#include "ui/TrayHost.h"

TrayPresence::TrayPresence(QWidget& window, Tray& tray, TrayHost& host, ChatWindows& chats,
                           std::function<bool()> hasTray)
    : m_window(window), m_tray(tray), m_chats(chats), m_hasTray(std::move(hasTray)) {
    connect(&host, &TrayHost::Ended, this, &TrayPresence::HostEnded);
    connect(&host, &TrayHost::Started, this, &TrayPresence::HostStarted);
}

// Where the desktop has no notification area the window goes to the taskbar
// minimised instead of hidden, so the user always has a way back to it; its
// chat windows stay shown either way. Where a minimised window cannot be
// brought back, it stays shown.
void TrayPresence::GoToTray() {
    m_sentToTray = true;
    m_tray.SetIconVisible(true);
    if (m_hasTray()) {
        m_window.hide();
        return;
    }
    if (!CanUndoMinimise()) return;
    MinimiseToTaskbar();
}

void TrayPresence::MinimiseToTaskbar() {
    m_minimisingItself = true;
    m_window.setWindowState(m_window.windowState() | Qt::WindowMinimized);
    m_window.show();
    m_minimisingItself = false;
}

// The tray went while the window was away in it: the window comes back as a
// minimised one, which the user reaches from the taskbar.
void TrayPresence::HostEnded() {
    if (m_sentToTray && !m_window.isVisible() && !m_hasTray()) MinimiseToTaskbar();
}

// A tray came: a window that was sent there and is still minimised goes
// back into it; one that the user has open stays.
void TrayPresence::HostStarted() {
    if (m_sentToTray && m_window.isVisible() && m_window.isMinimized() && m_hasTray()) {
        m_window.hide();
    }
}

void TrayPresence::ComeBack() {
    m_sentToTray = false;
    m_tray.SetIconVisible(false);
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

bool TrayPresence::IsAway() const {
    return !m_window.isVisible() || m_window.isMinimized();
}

// Minimised by the user, the window goes to the tray and its chat windows
// hide with it until it comes back.
void TrayPresence::WindowStateChanged(Qt::WindowStates oldState) {
    const bool wasMinimised = oldState.testFlag(Qt::WindowMinimized);
    if (!wasMinimised && m_window.isMinimized() && !m_minimisingItself) {
        HideChatsWhileMinimised();
        GoToTray();
    }
    if (wasMinimised && !m_window.isMinimized()) {
        m_sentToTray = false;
        m_tray.SetIconVisible(false);
        ShowChatsAgain();
    }
}

void TrayPresence::HideChatsWhileMinimised() {
    for (const auto& window : m_chats.Windows()) {
        if (!window->isVisible()) continue;
        window->hide();
        m_hiddenChats.emplace_back(window.get());
    }
}

void TrayPresence::ShowChatsAgain() {
    for (const QPointer<ChatWindow>& window : std::exchange(m_hiddenChats, {})) {
        if (window != nullptr) window->ShowAgain();
    }
}
