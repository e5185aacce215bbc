/*
 * Ties each chat window to one connection and one outbox, all looked up by peer address. New links
 * are made in Link, which also lets the outbox send what has been waiting. OpenChat creates the
 * outbox together with the window, and Forget deletes it once the window is reported closed; the
 * code in between relies on this and uses a found window's outbox without a null check.
 */
#include "ui/Conversations.h"

#include <utility>

#include "chat/ChatWindow.h"
#include "chat/ChatWindows.h"
#include "net/ContactList.h"
#include "ui/Outbox.h"
#include "ui/Sounds.h"

Conversations::Conversations(ContactList& contacts, ChatWindows& chats,
                             std::function<void(const QString& soundFile)> playSound,
                             OpeningPace pace)
    : m_contacts(contacts), m_chats(chats), m_playSound(std::move(playSound)), m_pace(pace) {
    connect(&m_chats, &ChatWindows::Closed, this, &Conversations::Forget);
    connect(&m_chats, &ChatWindows::UnreadChanged, this,
            [this](const QString& peerAddress, bool unread) {
                // Once read, the conversation is no longer held, so a later message does not make
                // OpenIfHeld spend a turn of the pace on it.
                if (!unread) m_held.remove(peerAddress);
            });
}

ChatWindow& Conversations::OpenChat(Connection& connection, bool activate) {
    // An existing window is only linked again: activate is not looked at and the pace is not
    // charged.
    if (ChatWindow* open = m_chats.Find(connection.PeerAddress())) {
        Link(*open, connection);
        return *open;
    }
    ChatWindow& window = m_chats.Add(connection.PeerAddress());
    connect(&window, &ChatWindow::SendRequested, this, &Conversations::Send);
    // The outbox must be in the map before Link runs, because Link dereferences it.
    m_outboxes.insert(connection.PeerAddress(), new Outbox(window, this));
    Link(window, connection);
    // A window opened for the user skips TakeOne and so uses up none of the pace.
    if (activate || m_pace.TakeOne()) {
        window.Open(activate);
    } else {
        m_held.insert(connection.PeerAddress());
        window.KeepOutOfSight();
    }
    return window;
}

bool Conversations::AttachOpenChat(Connection& connection, bool arrived) {
    ChatWindow* open = m_chats.Find(connection.PeerAddress());
    if (open == nullptr) return false;
    if (arrived) open->ShowPeerBack();
    Link(*open, connection);
    return true;
}

// Whatever the connection had not delivered waits for the next one, also
// where the window talked over another connection of the address by then.
void Conversations::ConnectionGone(Connection& connection, bool left) {
    const QString& peerAddress = connection.PeerAddress();
    ChatWindow* window = m_chats.Find(peerAddress);
    if (window == nullptr) return;
    // This comes first so that undelivered messages are back in the waiting queue before any
    // Linked call below sends that queue over another connection.
    m_outboxes.value(peerAddress)->ConnectionGone(connection);
    if (left) window->ShowPeerLeft();
    Connection* linked = LinkedConnection(peerAddress);
    // The window talks over another connection, or none, so its link stays; the messages just put
    // back can go out over that connection at once.
    if (linked != &connection) {
        if (linked != nullptr) m_outboxes.value(peerAddress)->Linked(*linked);
        return;
    }
    m_links.remove(peerAddress);
    window->SetLinked(false);
    if (Connection* remaining = m_contacts.NewestListedAt(peerAddress)) Link(*window, *remaining);
}

void Conversations::ShowMessages(Connection* connection, const QList<QByteArray>& messages) {
    // A link exists only while its window does, so Find is dereferenced unchecked. A message over
    // a connection other than the linked one moves the link to it.
    ChatWindow& window = LinkedConnection(connection->PeerAddress()) == connection
                             ? *m_chats.Find(connection->PeerAddress())
                             : OpenChat(*connection, false);
    OpenIfHeld(window);
    window.ShowPeerMessages(messages);
    m_playSound(Sounds::kNewMessage);
}

Connection* Conversations::LinkedConnection(const QString& peerAddress) const {
    return m_links.value(peerAddress, nullptr);
}

void Conversations::Link(ChatWindow& window, Connection& connection) {
    m_links.insert(connection.PeerAddress(), &connection);
    window.SetLinked(true);
    m_outboxes.value(connection.PeerAddress())->Linked(connection);
}

// A message that neither the connection nor the outbox has room for stays in
// the box, so that nothing the user wrote is lost and it can be sent again
// once the peer reads.
void Conversations::Send(const QString& peerAddress, const QString& message) {
    ChatWindow* window = m_chats.Find(peerAddress);
    if (window == nullptr) return;
    if (!m_outboxes.value(peerAddress)->Send(message, LinkedConnection(peerAddress))) {
        // The shift turns bytes into whole mebibytes for the notice.
        window->ShowSendRefused(static_cast<int>(Connection::kMaxUnsentBytes >> 20));
    }
}

void Conversations::Forget(const QString& peerAddress) {
    m_links.remove(peerAddress);
    m_held.remove(peerAddress);
    delete m_outboxes.take(peerAddress);
}

void Conversations::OpenIfHeld(ChatWindow& window) {
    // The held check comes first, so that a message for a window already open takes no turn from
    // the pace.
    if (!m_held.contains(window.PeerAddress()) || !m_pace.TakeOne()) return;
    m_held.remove(window.PeerAddress());
    window.Open(false);
}
