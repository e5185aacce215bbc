#pragma once

#include <QDialog>
#include <QIcon>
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
#include "ui/Notifications.h"
#include "ui/Tray.h"
#include "ui/TrayHost.h"
#include "ui/TrayPresence.h"

class QListWidget;
class QListWidgetItem;

// The program's icon: 16, 32 and 48 pixels at the screen's scale.
QIcon ProgramIcon();

// The contact window: the program's main window and the owner of all its
// long-lived state (listener, contacts, chat windows, tray icon,
// notifications). It lists one row per peer address with a live connection,
// however many it has; a double-click opens that peer's chat window, as does
// Enter on a selected row of the focused list. One second after it opens it
// goes to the tray and its discovery starts; told that the network changed,
// the discovery scans again. Enter elsewhere, Escape and the close box end
// it.
class ContactWindow : public QDialog {
    Q_OBJECT

  public:
    // localAddress: listen and scan from this address and take it as this
    // machine's own (tests run several instances on loopback addresses);
    // empty: every local address.
    // transcriptBudgetBytes: what the chat windows' transcripts may hold
    // together.
    explicit ContactWindow(const QString& localAddress = {},
                           size_t transcriptBudgetBytes = TranscriptBudget::kDefaultBudgetBytes);
    ~ContactWindow() override;

    // Why the window could not listen, as the user is told it.
    struct StartFailure {
        QString text;
        // Another program, or a running Kestrova, holds the port.
        bool portTaken = false;
    };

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
    QListWidget& List() const { return *m_list; }
    std::uint16_t ListeningPort() const { return m_contacts.ListeningPort(); }

  public slots:
    void done(int result) override;

  protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void AddClient(Connection* connection);
    void RemoveClient(Connection* connection);
    void LayOut();
    void WarnConnectNotStarted();
    void UnreadChanged(const QString& peerAddress, bool unread);

    QString m_localAddress;
    QListWidget* m_list;
    QHash<QString, QListWidgetItem*> m_rows;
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
