#include "ui/Conversations.h"

#include "chat/ChatWindow.h"
#include "chat/ChatWindows.h"
#include "net/ContactList.h"
#include "net/OwnAddress.h"
#include "ui/Sounds.h"

Conversations::Conversations(ContactList& contacts, ChatWindows& chats)
    : m_contacts(contacts), m_chats(chats) {
    connect(&m_chats, &ChatWindows::Closed, this, &Conversations::Forget);
}

ChatWindow& Conversations::OpenChat(Connection& connection, bool activate) {
    if (ChatWindow* open = m_chats.Find(connection.PeerAddress())) {
        Link(*open, connection);
        return *open;
    }
    ChatWindow& window = m_chats.Add(connection.PeerAddress());
    connect(&window, &ChatWindow::SendRequested, this, &Conversations::Send);
    Link(window, connection);
    window.Open(activate);
    return window;
}

bool Conversations::AttachOpenChat(Connection& connection) {
    ChatWindow* open = m_chats.Find(connection.PeerAddress());
    if (open != nullptr) Link(*open, connection);
    return open != nullptr;
}

void Conversations::ConnectionGone(Connection& connection) {
    if (LinkedConnection(connection.PeerAddress()) != &connection) return;
    m_links.remove(connection.PeerAddress());
    ChatWindow* window = m_chats.Find(connection.PeerAddress());
    if (window == nullptr) return;
    window->SetLinked(false);
    if (Connection* remaining = m_contacts.FirstListedAt(connection.PeerAddress())) {
        Link(*window, *remaining);
    }
}

void Conversations::ShowMessages(Connection* connection, const QList<QByteArray>& messages) {
    ChatWindow& window = LinkedConnection(connection->PeerAddress()) == connection
                             ? *m_chats.Find(connection->PeerAddress())
                             : OpenChat(*connection, false);
    window.ShowPeerMessages(messages);
    Sounds::Play(Sounds::kNewMessage);
}

Connection* Conversations::LinkedConnection(const QString& peerAddress) const {
    return m_links.value(peerAddress, nullptr);
}

void Conversations::Link(ChatWindow& window, Connection& connection) {
    m_links.insert(connection.PeerAddress(), &connection);
    window.SetLinked(true);
}

// A message the connection cannot take stays in the box, so that nothing the
// user wrote is lost and it can be sent again once the peer reads.
void Conversations::Send(const QString& peerAddress, const QString& message) {
    Connection* connection = LinkedConnection(peerAddress);
    ChatWindow* window = m_chats.Find(peerAddress);
    if (connection == nullptr || window == nullptr) return;
    if (!connection->SendText(message.toUtf8())) {
        window->ShowSendRefused(static_cast<int>(Connection::kMaxUnsentBytes >> 20));
        return;
    }
    window->ShowSent(message, OwnAddress::HostName());
}

void Conversations::Forget(const QString& peerAddress) {
    m_links.remove(peerAddress);
}
