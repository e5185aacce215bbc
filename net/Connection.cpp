#include "net/Connection.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QTcpSocket>

#include "net/ConnectAttempt.h"
#include "net/DescriptorReserve.h"
#include "net/TcpState.h"

namespace {

// A socket on any free port of the local address, without address reuse,
// which only a fixed port needs; -1 when there is none.
int BoundSocket(const QHostAddress& local) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(local.toIPv4Address());
    if (descriptor >= 0 &&
        bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(descriptor);
        return -1;
    }
    if (descriptor >= 0) TcpState::WatchPeer(descriptor);
    return descriptor;
}

}  // namespace

Connection::Connection(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this)) {
    m_socket->setReadBufferSize(kReadBytes);
    Watch();
}

// Bytes or the peer's close may have come before the connection watched the
// socket; they are taken from the event loop, as any later ones are.
Connection::Connection(QTcpSocket* accepted, QObject* parent)
    : QObject(parent),
      m_socket(accepted),
      m_peerAddress(accepted->peerAddress().toString()),
      m_counted(true) {
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kReadBytes);
    TcpState::WatchPeer(m_socket->socketDescriptor());
    DescriptorReserve::SocketOpened();
    Watch();
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        QMetaObject::invokeMethod(this, &Connection::OnDisconnected, Qt::QueuedConnection);
    } else if (m_socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(this, &Connection::OnReadyRead, Qt::QueuedConnection);
    }
}

// The socket, a child, goes after the connection's signals are cut, so its
// close reports nothing.
Connection::~Connection() {
    if (m_counted) DescriptorReserve::SocketClosed();
}

// A failure that the system knows inside the connect call is reported from
// the event loop too, like every other outcome.
void Connection::Watch() {
    m_acknowledgements.setInterval(kAcknowledgementCheck);
    connect(&m_acknowledgements, &QTimer::timeout, this, &Connection::CheckAcknowledged);
    connect(m_socket, &QTcpSocket::connected, this, &Connection::OnConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &Connection::OnReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &Connection::OnDisconnected);
}

// The socket is bound before the connect, so that one that would take a
// descriptor of the reserve is closed before anything goes out.
bool Connection::ConnectTo(const QString& host, quint16 port, const QString& bindAddress) {
    const QHostAddress local =
        bindAddress.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(bindAddress);
    if (m_counted || local.protocol() != QAbstractSocket::IPv4Protocol) return false;
    DescriptorReserve::HoldSpare();
    const int descriptor = BoundSocket(local);
    if (descriptor < 0) return false;
    m_counted = true;
    DescriptorReserve::SocketOpened();
    if (!DescriptorReserve::IsFree()) {
        close(descriptor);
        m_ended = true;
        return false;
    }
    m_attempt = new ConnectAttempt(descriptor, host, port, this);
    connect(m_attempt, &ConnectAttempt::Connected, this, &Connection::OnConnected);
    connect(m_attempt, &ConnectAttempt::Failed, this, &Connection::OnConnectFailed);
    return true;
}

std::optional<qint64> Connection::SendText(const QByteArray& text) {
    const qint64 size = text.size() + 1;
    if (m_ended || m_socket->bytesToWrite() + size > kMaxUnsentBytes) return std::nullopt;
    m_socket->write(text.constData(), size);
    m_sent += size;
    if (!m_acknowledgements.isActive()) m_acknowledgements.start();
    return m_sent;
}

void Connection::Close() {
    m_ended = true;
    m_acknowledgements.stop();
    delete m_attempt;
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
}

bool Connection::IsClosedByPeer() const {
    return !TcpState::IsEstablished(m_socket->socketDescriptor());
}

void Connection::OnConnected() {
    const int descriptor = m_attempt->TakeDescriptor();
    m_attempt->deleteLater();
    if (!m_socket->setSocketDescriptor(descriptor)) {
        close(descriptor);
        OnConnectFailed(true);
        return;
    }
    m_peerAddress = m_socket->peerAddress().toString();
    emit Established(this);
}

void Connection::OnConnectFailed(bool started) {
    m_attempt->deleteLater();
    m_ended = true;
    emit ConnectFailed(this, started);
}

void Connection::OnReadyRead() {
    if (m_ended) return;
    const QByteArray bytes = m_socket->readAll();
    Report(m_framer.Feed(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// The toolkit reports the close while the last bytes it read still wait in
// its buffer: they are reported first. The toolkit tells a peer's close and
// reset apart from nothing, but a connection that timed out or failed ends
// with another error.
void Connection::OnDisconnected() {
    if (m_ended) return;
    m_lost = m_socket->error() != QAbstractSocket::RemoteHostClosedError;
    m_acknowledgements.stop();
    const QByteArray rest = m_socket->readAll();
    Report(m_framer.Feed(rest.constData(), static_cast<size_t>(rest.size())));
    Report(m_framer.Flush());
    m_ended = true;
    emit Closed(this);
}

void Connection::Report(const std::vector<std::string>& messages) {
    if (messages.empty()) return;
    QList<QByteArray> arrived;
    arrived.reserve(static_cast<qsizetype>(messages.size()));
    for (const std::string& message : messages) {
        arrived.append(QByteArray(message.data(), static_cast<qsizetype>(message.size())));
    }
    emit MessagesArrived(this, arrived);
}

// What the toolkit still holds has not reached the kernel; of what has, the
// kernel holds what the peer has not acknowledged.
void Connection::CheckAcknowledged() {
    const std::optional<qint64> unacknowledged =
        TcpState::UnacknowledgedBytes(m_socket->socketDescriptor());
    if (!unacknowledged) return;
    const qint64 acknowledged = m_sent - m_socket->bytesToWrite() - *unacknowledged;
    if (acknowledged == m_sent) m_acknowledgements.stop();
    if (acknowledged <= m_acknowledged) return;
    m_acknowledged = acknowledged;
    emit Acknowledged(this, acknowledged);
}
