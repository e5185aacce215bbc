#include "platform/backend/SocketNotifiers.h"

#include <sys/socket.h>

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>

#include "platform/backend/SocketErrors.h"

namespace {

// The notifier may be emitting right now (its handler closed the socket), so
// it is only cut off here and deleted once the event loop is back.
void Retire(QSocketNotifier* notifier) {
    if (notifier == nullptr) return;
    notifier->setEnabled(false);
    QObject::disconnect(notifier, nullptr, nullptr, nullptr);
    notifier->deleteLater();
}

}  // namespace

CAsyncSocket::Notifiers::Notifiers(CAsyncSocket& socket, int hSocket, long lEvent)
    : m_socket(socket), m_hSocket(hSocket), m_events(lEvent) {}

CAsyncSocket::Notifiers::~Notifiers() {
    Retire(m_read);
    Retire(m_write);
}

// A notifier is made when it is first enabled, and made disabled: an enabled
// one is registered with the event loop, which costs system calls, and most
// sockets never need one of the two (a connect that fails needs no reading, a
// listening socket no writing).
void CAsyncSocket::Notifiers::Enable(QPointer<QSocketNotifier>& notifier, bool enable,
                                     QSocketNotifier::Type type, void (Notifiers::*handler)()) {
    if (notifier.isNull()) {
        if (!enable) return;
        notifier = new QSocketNotifier(type, QCoreApplication::instance());
        notifier->setSocket(m_hSocket);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                         [this, handler] { (this->*handler)(); });
    }
    notifier->setEnabled(enable);
}

void CAsyncSocket::Notifiers::EnableRead(bool enable) {
    Enable(m_read, enable, QSocketNotifier::Read, &Notifiers::OnReadable);
}

void CAsyncSocket::Notifiers::EnableWrite(bool enable) {
    Enable(m_write, enable, QSocketNotifier::Write, &Notifiers::OnWritable);
}

void CAsyncSocket::Notifiers::SetState(State state) {
    m_state = state;
    EnableRead(state == State::Listening || state == State::Connected);
    EnableWrite(state == State::Connecting);
}

void CAsyncSocket::Notifiers::WantRead() {
    if (m_state == State::Listening || m_state == State::Connected) EnableRead(true);
}

void CAsyncSocket::Notifiers::WantWrite() {
    if (m_state == State::Connected) EnableWrite(true);
}

void CAsyncSocket::Notifiers::QueueConnectResult(int nErrorCode) {
    m_state = State::Connecting;
    std::weak_ptr<char> life = m_life;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, life, nErrorCode] {
            if (!life.expired()) FinishConnect(nErrorCode);
        },
        Qt::QueuedConnection);
}

void CAsyncSocket::Notifiers::PauseAccepting(std::chrono::milliseconds pause) {
    EnableRead(false);
    std::weak_ptr<char> life = m_life;
    QTimer::singleShot(pause, QCoreApplication::instance(), [this, life] {
        if (!life.expired()) WantRead();
    });
}

void CAsyncSocket::Notifiers::OnReadable() {
    EnableRead(false);
    if (m_state == State::Listening) {
        Deliver(FD_ACCEPT, &CAsyncSocket::OnAccept, 0);
    } else if (m_state == State::Connected) {
        ReadConnected();
    }
}

// A peek tells data from the peer's close: the close is reported only once
// every byte before it has been read.
void CAsyncSocket::Notifiers::ReadConnected() {
    char byte = 0;
    ssize_t peeked = recv(m_hSocket, &byte, 1, MSG_PEEK);
    if (peeked > 0) {
        Deliver(FD_READ, &CAsyncSocket::OnReceive, 0);
        return;
    }
    if (peeked < 0 && (errno == EAGAIN || errno == EINTR)) {
        EnableRead(true);
        return;
    }
    int nErrorCode = peeked == 0 ? 0 : WsaErrorFromErrno(errno);
    SetState(State::Ended);
    Deliver(FD_CLOSE, &CAsyncSocket::OnClose, nErrorCode);
}

void CAsyncSocket::Notifiers::OnWritable() {
    EnableWrite(false);
    if (m_state == State::Connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        FinishConnect(error == 0 ? 0 : WsaErrorFromErrno(error));
    } else if (m_state == State::Connected) {
        Deliver(FD_WRITE, &CAsyncSocket::OnSend, 0);
    }
}

void CAsyncSocket::Notifiers::FinishConnect(int nErrorCode) {
    if (m_state != State::Connecting) return;
    SetState(nErrorCode == 0 ? State::Connected : State::Ended);
    Deliver(FD_CONNECT, &CAsyncSocket::OnConnect, nErrorCode);
}

void CAsyncSocket::Notifiers::Deliver(long lEvent, void (CAsyncSocket::*handler)(int),
                                      int nErrorCode) {
    if ((m_events & lEvent) != 0) (m_socket.*handler)(nErrorCode);
}
