#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

#include "ui/OpeningPace.h"

class ChatWindow;
class ChatWindows;
class Connection;
class ContactList;
class Outbox;

// Links each open chat window with the connection it talks over, keyed by
// the peer address: a window is linked to the newest connection of its
// address that was listed or brought a message, and when that one goes, to
// the newest other listed connection of the address if there is one. A
// window without a connection stays open, and what the user sends there
// waits for one in the window's outbox. The conversation says when its peer
// left and when it is back. Windows that messages open keep to a pace; a
// conversation past it waits unread out of sight, and opens with a later
// message once the pace allows, unless the user has turned to it first.
class Conversations : public QObject {
    Q_OBJECT

  public:
    // playSound: asks for the sound of a message that arrived.
    Conversations(ContactList& contacts, ChatWindows& chats,
                  std::function<void(const QString& soundFile)> playSound,
                  OpeningPace pace = OpeningPace());

    // Links the open window of the connection's address to it, or opens a
    // new one, linked and titled with the address: shown and activated for
    // the user, shown without the keyboard for a message while the pace
    // allows, else kept out of sight.
    ChatWindow& OpenChat(Connection& connection, bool activate);
    // Links the open window of the connection's address to it; false when
    // there is none. Arrived: the address had no connection before.
    bool AttachOpenChat(Connection& connection, bool arrived = false);
    // The connection is closing: its window, if linked to it, goes to
    // another listed connection of the address or waits without one. Left:
    // it was the last connection of its address.
    void ConnectionGone(Connection& connection, bool left = false);
    // Messages that came over the connection, shown in its window, which
    // opens without taking the keyboard if it was not open.
    void ShowMessages(Connection* connection, const QList<QByteArray>& messages);

    // The connection a window of this address talks over; null when none.
    Connection* LinkedConnection(const QString& peerAddress) const;

  private:
    void Link(ChatWindow& window, Connection& connection);
    void Send(const QString& peerAddress, const QString& message);
    void Forget(const QString& peerAddress);
    void OpenIfHeld(ChatWindow& window);

    ContactList& m_contacts;
    ChatWindows& m_chats;
    std::function<void(const QString&)> m_playSound;
    QHash<QString, Connection*> m_links;
    QHash<QString, Outbox*> m_outboxes;
    OpeningPace m_pace;
    // The conversations that the pace keeps out of sight.
    QSet<QString> m_held;
};
