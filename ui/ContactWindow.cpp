#include "ui/ContactWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "chat/ChatWindow.h"
#include "net/DescriptorReserve.h"
#include "ui/ProgramIconEngine.h"
#include "ui/Sounds.h"
#include "ui/Warning.h"

namespace {

// The first size, in average characters and lines of the dialog font.
constexpr int kColumns = 50;
constexpr int kLines = 31;
// The rows of the contact list that the smallest window shows.
constexpr int kMinimumRows = 3;

// The port may well be free: what is missing is room for the listening
// socket beside the descriptors the program holds of its own.
QString TooFewDescriptorsText() {
    return QStringLiteral(
               "Failed to create server: too few file descriptors. Kestrova may have %1 open at "
               "once and holds %2 of its own; raise the limit of open files (ulimit -n).")
        .arg(DescriptorReserve::Limit())
        .arg(DescriptorReserve::OpenDescriptors());
}

// The window is named as well as titled: the toolkit would name a minimised
// window by its icon text, which is empty.
void NameForScreenReaders(QWidget& window, QListWidget& list) {
    window.setAccessibleName(window.windowTitle());
    window.setAccessibleDescription(QStringLiteral("Chat with the computers of this network"));
    list.setAccessibleName(QStringLiteral("Online contacts"));
    list.setAccessibleDescription(
        QStringLiteral("A double-click on a contact, or Enter, opens a chat with it"));
}

}  // namespace

QIcon ProgramIcon() {
    return QIcon(new ProgramIconEngine);
}

ContactWindow::ContactWindow(const QString& localAddress, size_t transcriptBudgetBytes)
    : QDialog(nullptr, Qt::Window),
      m_localAddress(localAddress),
      m_list(new QListWidget),
      m_placement(new WindowPlacement(*this)),
      m_chats(this, transcriptBudgetBytes),
      m_conversations(m_contacts, m_chats),
      m_tray(QApplication::windowIcon()),
      m_notifications(QDBusConnection::sessionBus()),
      m_discovery(m_contacts, localAddress),
      m_presence(*this, m_tray, m_trayHost, m_chats) {
    LayOut();
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OpenChatAt(m_list->row(item)); });
    // The row that the keyboard comes to, as the list takes the focus, is
    // selected too, so that Enter opens the contact the user sees marked.
    connect(m_list, &QListWidget::currentItemChanged, this, [](QListWidgetItem* current) {
        if (current != nullptr) current->setSelected(true);
    });
    connect(&m_contacts, &ContactList::Added, this, &ContactWindow::AddClient);
    connect(&m_contacts, &ContactList::Removed, this, &ContactWindow::RemoveClient);
    // The warning runs an event loop of its own, so it waits until the
    // connection that reported is done.
    connect(&m_contacts, &ContactList::ConnectNotStarted, this,
            &ContactWindow::WarnConnectNotStarted, Qt::QueuedConnection);
    connect(&m_tray, &Tray::ComeBackRequested, this, &ContactWindow::ComeBack);
    connect(&m_tray, &Tray::QuitRequested, this, &QDialog::reject);
    connect(&m_chats, &ChatWindows::UnreadChanged, this, &ContactWindow::UnreadChanged);
    connect(&m_chats, &ChatWindows::MessagesUnread, &m_notifications, &Notifications::Show);
    connect(&m_notifications, &Notifications::Activated, this,
            &ContactWindow::BringConversationForward);
    connect(&m_discovery, &Discovery::FirstScanDue, this, &ContactWindow::GoToTray);
    connect(&m_discovery, &Discovery::ScanStopped, this, [this] {
        ShowWarning(this,
                    QStringLiteral("Failed to create a client socket, will not ping the rest"));
    });
    connect(this, &QDialog::finished, &m_tray, &Tray::Remove);
}

ContactWindow::~ContactWindow() = default;

void ContactWindow::LayOut() {
    setWindowTitle(QStringLiteral("Kestrova"));
    NameForScreenReaders(*this, *m_list);
    // Every row is one line of text: the view takes the first one's height
    // for all, instead of measuring each row again whenever one is added.
    m_list->setUniformItemSizes(true);
    // However small the window is made, the list shows a few rows of the
    // widest address whole; the layout keeps the group's title whole.
    const QFontMetrics listMetrics = m_list->fontMetrics();
    m_list->setMinimumSize(m_list->minimumSizeHint() +
                           QSize(listMetrics.horizontalAdvance(QStringLiteral("255.255.255.255")),
                                 kMinimumRows * listMetrics.height()));
    auto* group = new QGroupBox(QStringLiteral("Online contacts"));
    (new QVBoxLayout(group))->addWidget(m_list);
    (new QVBoxLayout(this))->addWidget(group);
    const QFontMetrics metrics = fontMetrics();
    resize(kColumns * metrics.averageCharWidth(), kLines * metrics.height());
}

std::optional<ContactWindow::StartFailure> ContactWindow::Start(const DiscoveryScan::Range& range) {
    using Failure = ContactList::ListenFailure;
    const std::optional<Failure> failure =
        m_contacts.Listen(m_localAddress, static_cast<quint16>(range.port));
    if (failure == Failure::TooFewDescriptors) return StartFailure{TooFewDescriptorsText()};
    if (failure == Failure::PortTaken || failure == Failure::NotBound) {
        return StartFailure{QStringLiteral("Failed to create server. Port in use alrdy?"),
                            failure == Failure::PortTaken};
    }
    if (failure) return StartFailure{QStringLiteral("Failed to listen(). Port in use alrdy?")};
    m_tray.SetIconVisible(true);
    m_discovery.Start(range);
    m_placement->Place(nullptr);
    show();
    m_list->setFocus();
    return std::nullopt;
}

void ContactWindow::WarnConnectNotStarted() {
    ShowWarning(this, QStringLiteral("Failed to init connect for certain client socket"));
}

// A peer's row and its sound come with its first connection and go with its
// last one. What a contact sends goes straight to its conversation.
void ContactWindow::AddClient(Connection* connection) {
    connect(connection, &Connection::MessagesArrived, &m_conversations,
            &Conversations::ShowMessages);
    const QString& peerAddress = connection->PeerAddress();
    const bool arrived = !m_rows.contains(peerAddress);
    if (arrived) {
        m_rows.insert(peerAddress, new QListWidgetItem(peerAddress, m_list));
        Sounds::Play(Sounds::kNewContact);
    }
    m_conversations.AttachOpenChat(*connection, arrived);
}

void ContactWindow::RemoveClient(Connection* connection) {
    const QString& peerAddress = connection->PeerAddress();
    const bool left = m_contacts.NewestListedAt(peerAddress) == nullptr;
    m_conversations.ConnectionGone(*connection, left);
    if (!left) return;
    delete m_rows.take(peerAddress);
    Sounds::Play(Sounds::kLostContact);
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
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        m_presence.WindowStateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState());
    }
}

// Every way of ending the program (Escape, Enter, the close box, Quit in the
// tray's menu) comes here. It closes every conversation, so while messages
// wait unread the user is asked first.
void ContactWindow::done(int result) {
    const int unread = m_chats.UnreadCount();
    if (unread > 0 && !ConfirmEndingWithUnread(this, unread)) return;
    QDialog::done(result);
}

// Enter, on the main keyboard or the keypad, on a selected contact in the
// focused list opens its chat as a double-click does; anywhere else it ends
// the program, as Escape and the close box do.
void ContactWindow::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // The list is the window's focused control also in the moment between
    // the window's activation and the list's taking the keyboard again.
    const QListWidgetItem* current = m_list->currentItem();
    if (focusWidget() == m_list && current != nullptr && current->isSelected()) {
        OpenChatAt(m_list->row(current));
        return;
    }
    accept();
}
