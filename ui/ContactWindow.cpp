#include "ui/ContactWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QGroupBox>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <utility>

#include "chat/ChatWindow.h"
#include "chat/PlainEnter.h"
#include "ui/Sounds.h"
#include "ui/Warning.h"

namespace {

// The first size, in average characters and lines of the window's font.
constexpr int kColumns = 50;
constexpr int kLines = 31;

}  // namespace

ContactWindow::ContactWindow(Desktop desktop, const QString& localAddress,
                             size_t transcriptBudgetBytes)
    : QMainWindow(nullptr),
      m_desktop(std::move(desktop)),
      m_localAddress(localAddress),
      m_list(new OnlineContacts),
      m_placement(new WindowPlacement(*this)),
      m_chats(this, transcriptBudgetBytes),
      m_conversations(m_contacts, m_chats, m_desktop.playSound),
      m_tray(QApplication::windowIcon()),
      m_notifications(QDBusConnection::sessionBus()),
      m_discovery(m_contacts, localAddress),
      m_presence(*this, m_tray, m_trayHost, m_chats, m_desktop.hasTray) {
    LayOut();
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OpenChatAt(m_list->row(item)); });
    connect(&m_contacts, &ContactList::Added, this, &ContactWindow::AddClient);
    connect(&m_contacts, &ContactList::Removed, this, &ContactWindow::RemoveClient);
    // The warning runs an event loop of its own, so it waits until the
    // connection that reported is done.
    connect(&m_contacts, &ContactList::ConnectNotStarted, this,
            &ContactWindow::WarnConnectNotStarted, Qt::QueuedConnection);
    connect(&m_tray, &Tray::ComeBackRequested, this, &ContactWindow::ComeBack);
    connect(&m_tray, &Tray::QuitRequested, this, &ContactWindow::End);
    connect(&m_chats, &ChatWindows::UnreadChanged, this, &ContactWindow::UnreadChanged);
    connect(&m_chats, &ChatWindows::MessagesUnread, &m_notifications, &Notifications::Show);
    connect(&m_notifications, &Notifications::Activated, this,
            &ContactWindow::BringConversationForward);
    connect(&m_discovery, &Discovery::FirstScanDue, this, &ContactWindow::GoToTray);
    connect(&m_discovery, &Discovery::ScanStopped, this, [this] {
        m_desktop.warn(this,
                       QStringLiteral("Failed to create a client socket, will not ping the rest"));
    });
    connect(this, &ContactWindow::Ended, &m_tray, &Tray::Remove);
}

ContactWindow::~ContactWindow() = default;

void ContactWindow::LayOut() {
    setWindowTitle(QStringLiteral("Kestrova"));
    // The window is named as well as titled: the toolkit would name a
    // minimised window by its icon text, which is empty.
    setAccessibleName(windowTitle());
    setAccessibleDescription(QStringLiteral("Chat with the computers of this network"));
    // The layout keeps the group's title whole.
    auto* group = new QGroupBox(QStringLiteral("Online contacts"));
    (new QVBoxLayout(group))->addWidget(m_list);
    auto* content = new QWidget;
    (new QVBoxLayout(content))->addWidget(group);
    setCentralWidget(content);
    const QFontMetrics metrics = fontMetrics();
    resize(kColumns * metrics.averageCharWidth(), kLines * metrics.height());
}

std::optional<StartFailure> ContactWindow::Start(const DiscoveryScan::Range& range) {
    const std::optional<StartFailure> failure =
        StartFailure::Of(m_contacts.Listen(m_localAddress, static_cast<quint16>(range.port)));
    if (failure) return failure;
    m_tray.SetIconVisible(true);
    m_discovery.Start(range);
    m_placement->Place(nullptr);
    show();
    m_list->setFocus();
    return std::nullopt;
}

void ContactWindow::WarnConnectNotStarted() {
    m_desktop.warn(this, QStringLiteral("Failed to init connect for certain client socket"));
}

// A peer's row and its sound come with its first connection and go with its
// last one. What a contact sends goes straight to its conversation.
void ContactWindow::AddClient(Connection* connection) {
    connect(connection, &Connection::MessagesArrived, &m_conversations,
            &Conversations::ShowMessages);
    const QString& peerAddress = connection->PeerAddress();
    const bool arrived = !m_list->Lists(peerAddress);
    if (arrived) {
        m_list->Add(peerAddress);
        m_desktop.playSound(Sounds::kNewContact);
    }
    m_conversations.AttachOpenChat(*connection, arrived);
}

void ContactWindow::RemoveClient(Connection* connection) {
    const QString& peerAddress = connection->PeerAddress();
    const bool left = m_contacts.NewestListedAt(peerAddress) == nullptr;
    m_conversations.ConnectionGone(*connection, left);
    if (!left) return;
    m_list->Remove(peerAddress);
    m_desktop.playSound(Sounds::kLostContact);
}

// A conversation that is open already comes forward, also from being
// minimised or behind other windows.
void ContactWindow::OpenChatAt(int row) {
    const QListWidgetItem* item = m_list->item(row);
    Connection* connection = item == nullptr ? nullptr : m_contacts.NewestListedAt(item->text());
    if (connection == nullptr) return;
    const QString peerAddress = connection->PeerAddress();
    const bool open = m_chats.Find(peerAddress) != nullptr;
    if (!open || m_conversations.LinkedConnection(peerAddress) != connection) {
        m_conversations.OpenChat(*connection, true);
    }
    if (open) BringConversationForward(peerAddress);
}

void ContactWindow::UnreadChanged(const QString& peerAddress, bool unread) {
    m_tray.SetUnreadConversations(m_chats.UnreadCount());
    if (!unread) m_notifications.Withdraw(peerAddress);
}

void ContactWindow::BringConversationForward(const QString& peerAddress) {
    ChatWindow* window = m_chats.Find(peerAddress);
    if (window != nullptr) window->BringForward();
}

void ContactWindow::GoToTray() {
    m_presence.GoToTray();
}

void ContactWindow::ComeBack() {
    m_presence.ComeBack();
}

bool ContactWindow::IsAway() const {
    return m_presence.IsAway();
}

void ContactWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        m_presence.WindowStateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState());
    }
}

// The window and the icon go; the program ends with them.
void ContactWindow::End() {
    const int unread = m_chats.UnreadCount();
    if (unread > 0 && !ConfirmEndingWithUnread(this, unread)) return;
    hide();
    emit Ended();
}

// The close box ends the program; a window kept by the user's answer stays.
void ContactWindow::closeEvent(QCloseEvent* event) {
    if (isVisible()) End();
    event->setAccepted(!isVisible());
}

// Enter, on the main keyboard or the keypad, on a selected contact in the
// focused list opens its chat as a double-click does; anywhere else it ends
// the program, as Escape and the close box do.
void ContactWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        End();
        return;
    }
    if (!IsPlainEnter(*event)) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // The list is the window's focused control also in the moment between
    // the window's activation and the list's taking the keyboard again.
    const int selected = m_list->SelectedCurrentRow();
    if (focusWidget() == m_list && selected >= 0) {
        OpenChatAt(selected);
        return;
    }
    End();
}
