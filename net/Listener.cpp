#include "net/Listener.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <memory>

#include "net/DescriptorReserve.h"

namespace {

// Connections taken in one turn of the event loop: the toolkit stops
// accepting while this many wait to be taken. When a whole network connects
// at once, the contact window then lays out and repaints once for a batch
// instead of once for every connection, and a turn stays short.
constexpr int kAcceptsPerTurn = 64;

// Out of descriptors without a spare to make room: accepting rests for this
// long, so that the still-waiting connection cannot keep us busy.
constexpr std::chrono::milliseconds kAcceptPause(250);

QHostAddress LocalAddress(const QString& address) {
    return address.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(address);
}

}  // namespace

Listener::Listener(ContactList& contacts, QObject* parent, PendingDrop dropPending)
    : QTcpServer(parent), m_contacts(contacts), m_dropPending(dropPending) {
    setListenBacklogSize(SOMAXCONN);
    setMaxPendingConnections(kAcceptsPerTurn);
    connect(this, &QTcpServer::newConnection, this, &Listener::TakePending, Qt::QueuedConnection);
    connect(this, &QTcpServer::acceptError, this, &Listener::OnAcceptError);
}

// The toolkit binds and listens in one call; a plain bind tells which of the
// two failed. The spare is held from the start, for the first time the
// descriptors run out, and the listening socket, like every other, is only
// opened while the reserve stays free above it.
std::optional<ContactList::ListenFailure> Listener::Listen(const QString& address, quint16 port) {
    DescriptorReserve::HoldSpare();
    if (!DescriptorReserve::IsFree()) return ContactList::ListenFailure::TooFewDescriptors;
    if (listen(LocalAddress(address), port)) return std::nullopt;
    QTcpSocket probe;
    if (probe.bind(LocalAddress(address), port, QAbstractSocket::ReuseAddressHint)) {
        return ContactList::ListenFailure::NotListening;
    }
    return probe.error() == QAbstractSocket::AddressInUseError
               ? ContactList::ListenFailure::PortTaken
               : ContactList::ListenFailure::NotBound;
}

// A connection that would take a descriptor of the reserve is closed unseen.
void Listener::incomingConnection(qintptr descriptor) {
    auto socket = std::make_unique<QTcpSocket>(this);
    if (!DescriptorReserve::IsFree() || !socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        return;
    }
    DescriptorReserve::HoldSpare();
    socket->setReadBufferSize(Connection::kReadBytes);
    addPendingConnection(socket.release());
}

void Listener::TakePending() {
    while (QTcpSocket* socket = nextPendingConnection()) {
        m_contacts.AddClient(std::make_unique<Connection>(socket));
    }
}

// The toolkit has paused accepting. A connection that the peer aborted
// before it was taken is gone already; at the descriptor limit the waiting
// one is taken and dropped with the spare's help. Otherwise accepting rests
// a while. Either way it resumes.
void Listener::OnAcceptError(QAbstractSocket::SocketError error) {
    const bool gone = error == QAbstractSocket::NetworkError ||
                      (error == QAbstractSocket::SocketResourceError &&
                       m_dropPending(static_cast<int>(socketDescriptor())));
    if (gone) {
        resumeAccepting();
    } else {
        QTimer::singleShot(kAcceptPause, this, &QTcpServer::resumeAccepting);
    }
}
