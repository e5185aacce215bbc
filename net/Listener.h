#pragma once

#include <QAbstractSocket>
#include <QString>
#include <QTcpServer>
#include <optional>

#include "net/ContactList.h"
#include "net/DescriptorReserve.h"

// The listening endpoint: every connection it accepts becomes a contact,
// unless its address already holds as many connections as a peer can.
class Listener : public QTcpServer {
    Q_OBJECT

  public:
    // Out of descriptors, dropPending takes the connection that waits on the
    // listening socket and closes it; false when it could not make room.
    using PendingDrop = bool (*)(int listeningSocket);

    explicit Listener(ContactList& contacts, QObject* parent = nullptr,
                      PendingDrop dropPending = &DescriptorReserve::DropPendingConnection);

    // Listens on port at address (empty: every local IPv4 address). A whole
    // network started together connects at once: a short queue would drop
    // handshakes and leave one side listing a peer the other never accepted,
    // so the queue is the longest the system allows. A restarted instance
    // binds over connections of the last one in TIME_WAIT; a second
    // listener on the port is refused. What failed, when it failed.
    std::optional<ContactList::ListenFailure> Listen(const QString& address, quint16 port);

  protected:
    void incomingConnection(qintptr descriptor) override;

  private:
    void TakePending();
    void OnAcceptError(QAbstractSocket::SocketError error);

    ContactList& m_contacts;
    PendingDrop m_dropPending;
};
