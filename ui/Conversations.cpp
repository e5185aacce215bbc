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
    const QString peerAddress = QString::fromStdString(connection.PeerAddress());
    if (ChatWindow* open = m_chats.Find(peerAddress)) {
        Link(*open, connection);
        return *open;
    }
    ChatWindow& window = m_chats.Add(peerAddress);
    connect(&window, &ChatWindow::SendRequested, this, &Conversations::Send);
    Link(window, connection);
    window.Open(activate);
    return window;
}

bool Conversations::AttachOpenChat(Connection& connection) {
    ChatWindow* open = m_chats.Find(QString::fromStdString(connection.PeerAddress()));
    if (open != nullptr) Link(*open, connection);
    return open != nullptr;
}

void Conversations::ConnectionGone(Connection& connection) {
    const auto link = m_links.find(connection.PeerAddress());
    if (link == m_links.end() || link->second != &connection) return;
    m_links.erase(link);
    ChatWindow* window = m_chats.Find(QString::fromStdString(connection.PeerAddress()));
    if (window == nullptr) return;
    window->SetLinked(false);
    if (Connection* remaining = m_contacts.FirstListedAt(connection.PeerAddress())) {
        Link(*window, *remaining);
    }
}

void Conversations::ShowMessages(Connection* connection, const std::vector<std::string>& messages) {
    const auto link = m_links.find(connection->PeerAddress());
    ChatWindow& window = link != m_links.end() && link->second == connection
                             ? *m_chats.Find(QString::fromStdString(connection->PeerAddress()))
                             : OpenChat(*connection, false);
    window.ShowPeerMessages(messages);
    Sounds::Play(Sounds::kNewMessage);
}

Connection* Conversations::LinkedConnection(const std::string& peerAddress) const {
    const auto link = m_links.find(peerAddress);
    return link == m_links.end() ? nullptr : link->second;
}

void Conversations::Link(ChatWindow& window, Connection& connection) {
    m_links[connection.PeerAddress()] = &connection;
    window.SetLinked(true);
}

// A message the connection cannot take stays in the box, so that nothing the
// user wrote is lost and it can be sent again once the peer reads.
void Conversations::Send(const QString& peerAddress, const std::string& message) {
    Connection* connection = LinkedConnection(peerAddress.toStdString());
    ChatWindow* window = m_chats.Find(peerAddress);
    if (connection == nullptr || window == nullptr) return;
    if (!connection->SendText(message)) {
        window->ShowSendRefused(static_cast<int>(Connection::kMaxUnsentBytes >> 20));
        return;
    }
    window->ShowSent(message, QString::fromStdString(OwnAddress::HostName()));
}

void Conversations::Forget(const QString& peerAddress) {
    m_links.erase(peerAddress.toStdString());
}
