#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class ChatWindow;
class ChatWindows;
class QWidget;
class Tray;
class TrayHost;

// Whether the contact window is on the screen or away: hidden behind the
// tray icon, or minimised to the taskbar where there is no tray. It goes
// away when the program or the user sends it, comes back through the icon,
// follows the tray's host going and coming, and hides the chat windows with
// it while the user has it minimised.
class TrayPresence : public QObject {
    Q_OBJECT

  public:
    // hasTray: whether the desktop has a notification area now.
    TrayPresence(QWidget& window, Tray& tray, TrayHost& host, ChatWindows& chats,
                 std::function<bool()> hasTray);

    void GoToTray();
    void ComeBack();
    bool IsAway() const;
    // The window's state changed from oldState, as its changeEvent tells.
    void WindowStateChanged(Qt::WindowStates oldState);

  private:
    void MinimiseToTaskbar();
    void HostEnded();
    void HostStarted();
    void HideChatsWhileMinimised();
    void ShowChatsAgain();

    QWidget& m_window;
    Tray& m_tray;
    ChatWindows& m_chats;
    std::function<bool()> m_hasTray;
    bool m_minimisingItself = false;
    // Sent to the tray, by the program or the user, and not yet back.
    bool m_sentToTray = false;
    std::vector<QPointer<ChatWindow>> m_hiddenChats;
};
