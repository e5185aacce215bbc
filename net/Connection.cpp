#include "net/Connection.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QTcpSocket>

#include "net/ConnectAttempt.h"
#include "net/DescriptorReserve.h"
#include "net/ReadingRound.h"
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
    if (descriptor >= 0) TcpState::LimitConnectTime(descriptor);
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
    TcpState::WatchPeer(descriptor);
    m_peerAddress = m_socket->peerAddress().toString();
    emit Established(this);
}

void Connection::OnConnectFailed(bool started) {
    m_attempt->deleteLater();
    m_ended = true;
    emit ConnectFailed(this, started);
}

void Connection::ReadIn(ReadingRound& round) {
    m_round = &round;
}

Connection::Read Connection::ReadWaiting(qint64 mostBytes, int mostMessages) {
    if (m_ended) return {};
    const QByteArray waiting = m_socket->peek(mostBytes);
    const QByteArray taken = m_socket->read(m_framer.BytesFor(waiting, mostMessages));
    const QList<QByteArray> messages = m_framer.Feed(taken);
    Report(messages);
    const bool more = !m_ended && m_socket->bytesAvailable() > 0;
    if (m_closing && !m_ended && !more) End(m_lost);
    return {taken.size(), static_cast<int>(messages.size()), more};
}

void Connection::OnReadyRead() {
    if (m_ended) return;
    if (m_round != nullptr) {
        m_round->Wait(*this);
    } else {
        Report(m_framer.Feed(m_socket->readAll()));
    }
}

// The toolkit tells a peer's close and reset apart from nothing, but a
// connection that timed out or failed ends with another error. What the
// toolkit still holds of the peer's bytes waits for the round.
void Connection::OnDisconnected() {
    if (m_ended || m_closing) return;
    m_closing = true;
    m_lost = m_socket->error() != QAbstractSocket::RemoteHostClosedError;
    if (m_round != nullptr && m_socket->bytesAvailable() > 0) {
        m_round->Wait(*this);
    } else {
        End(m_lost);
    }
}

// The toolkit reports the close while the last bytes it read still wait in
// its buffer: they are reported first.
void Connection::End(bool lost) {
    m_lost = lost;
    m_acknowledgements.stop();
    Report(m_framer.Feed(m_socket->readAll()));
    Report(m_framer.Flush());
    m_ended = true;
    emit Closed(this);
}

void Connection::Report(const QList<QByteArray>& messages) {
    if (!messages.isEmpty()) emit MessagesArrived(this, messages);
}

// What the toolkit still holds has not reached the kernel; of what has, the
// kernel holds what the peer has not acknowledged. A peer that has answered
// nothing for so long while bytes wait for it is gone.
void Connection::CheckAcknowledged() {
    const qintptr descriptor = m_socket->socketDescriptor();
    const std::optional<qint64> unacknowledged = TcpState::UnacknowledgedBytes(descriptor);
    if (!unacknowledged) return;
    const std::optional<std::chrono::milliseconds> silent = TcpState::SinceLastAnswer(descriptor);
    if (*unacknowledged > 0 && silent && *silent >= TcpState::kGiveUpAfter) {
        End(true);
        return;
    }
    const qint64 acknowledged = m_sent - m_socket->bytesToWrite() - *unacknowledged;
    if (acknowledged == m_sent) m_acknowledgements.stop();
    if (acknowledged <= m_acknowledged) return;
    m_acknowledged = acknowledged;
    emit Acknowledged(this, acknowledged);
}
