#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "chat/ChatWindows.h"
#include "chat/WindowPlacement.h"
#include "net/ContactList.h"
#include "net/Discovery.h"
#include "net/DiscoveryScan.h"
#include "ui/Conversations.h"
#include "ui/Desktop.h"
#include "ui/Notifications.h"
#include "ui/OnlineContacts.h"
#include "ui/StartFailure.h"
#include "ui/Tray.h"
#include "ui/TrayHost.h"
#include "ui/TrayPresence.h"

// The contact window: the program's main window and the owner of all its
// long-lived state (listener, contacts, chat windows, tray icon,
// notifications). It lists one row per peer address with a live connection,
// however many it has; a double-click opens that peer's chat window, as does
// Enter on a selected row of the focused list. One second after it opens it
// goes to the tray and its discovery starts; told that the network changed,
// the discovery scans again. Enter elsewhere, Escape, the close box and Quit
// in the tray's menu end it. A main window, so that screen readers meet it
// as the frame it is to the desktop.
class ContactWindow : public QMainWindow {
    Q_OBJECT

  public:
    // desktop: the tray, sounds and warnings it reaches.
    // localAddress: listen and scan from this address and take it as this
    // machine's own (tests run several instances on loopback addresses);
    // empty: every local address.
    // transcriptBudgetBytes: what the chat windows' transcripts may hold
    // together.
    explicit ContactWindow(Desktop desktop = Desktop::Real(), const QString& localAddress = {},
                           size_t transcriptBudgetBytes = TranscriptBudget::kDefaultBudgetBytes);
    ~ContactWindow() override;

    // Listens on the range's port, shows the window and starts the second
    // until the scan. The failure when the port cannot be had.
    std::optional<StartFailure> Start(const DiscoveryScan::Range& range);

    // Brings the window back from the tray, or sends it there.
    void ComeBack();
    void GoToTray();
    bool IsAway() const;

    // A double-click on a row, or Enter on it: the chat of its peer opens,
    // activated, over the peer's newest connection.
    void OpenChatAt(int row);
    // The conversation of the address comes forward, also from behind the
    // minimised contact window, and what waits in it is read.
    void BringConversationForward(const QString& peerAddress);

    ContactList& Contacts() { return m_contacts; }
    Discovery& Discoverer() { return m_discovery; }
    ChatWindows& Chats() { return m_chats; }
    Conversations& Links() { return m_conversations; }
    Tray& TrayIcon() { return m_tray; }
    Notifications& Notices() { return m_notifications; }
    TrayHost& Host() { return m_trayHost; }
    OnlineContacts& List() const { return *m_list; }
    std::uint16_t ListeningPort() const { return m_contacts.ListeningPort(); }

  signals:
    // The user ended the program: the window and the icon are gone.
    void Ended();

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Every way of ending the program comes here. It closes every
    // conversation, so while messages wait unread the user is asked first.
    void End();
    void AddClient(Connection* connection);
    void RemoveClient(Connection* connection);
    void LayOut();
    void WarnConnectNotStarted();
    void UnreadChanged(const QString& peerAddress, bool unread);

    Desktop m_desktop;
    QString m_localAddress;
    OnlineContacts* m_list;
    WindowPlacement* m_placement;
    ChatWindows m_chats;
    ContactList m_contacts;
    Conversations m_conversations;
    Tray m_tray;
    Notifications m_notifications;
    TrayHost m_trayHost;
    Discovery m_discovery;
    TrayPresence m_presence;
};
