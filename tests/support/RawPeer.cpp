/*
 * Drives the far end of a contact window's connection with plain system calls, while the
 * connection's own end moves on when the event loop runs. The constructor needs its order:
 * listener, connect, accept, then the wait for the listing. Later calls act on the accepted
 * socket, and those that wait run the event loop meanwhile.
 */
#include "tests/support/RawPeer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>

#include "net/Connection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"

RawPeer::RawPeer(ContactWindow& contacts, const char* address) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sin = IPv4Address(address, 0);
    socklen_t length = sizeof sin;
    EXPECT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&sin), length), 0);
    listen(m_listener, 1);
    // Port 0 let the system pick a port; this reads it back into sin for the connect below.
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&sin), &length);

    m_connection = &contacts.Contacts().AddConnecting();
    EXPECT_TRUE(m_connection->ConnectTo(address, ntohs(sin.sin_port), "127.0.0.1"));
    m_peer = accept(m_listener, nullptr, nullptr);
    const size_t before = contacts.Contacts().Count();
    EXPECT_TRUE(RunEventsUntil([&] { return contacts.Contacts().Count() > before; }));
}

RawPeer::~RawPeer() {
    Close();
    close(m_listener);
}

bool RawPeer::Write(const std::string& bytes) {
    return send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

bool RawPeer::WaitUntilRead() {
    return RunEventsUntil([&] {
        int unacknowledged = -1, unread = -1;
        // Follows the bytes the way they travel, from the peer's send queue through the kernel's
        // receive queue to Qt's buffer, so bytes that leave one place are looked for in the next.
        return ioctl(m_peer, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0 &&
               ioctl(static_cast<int>(m_connection->Socket().socketDescriptor()), FIONREAD,
                     &unread) == 0 &&
               unread == 0 && m_connection->Socket().bytesAvailable() == 0;
    });
}

std::string RawPeer::Read(size_t expected) {
    std::string bytes;
    RunEventsUntil([&] {
        char buffer[65536];
        ssize_t n;
        while ((n = recv(m_peer, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes.size() >= expected;
    });
    return bytes;
}

void RawPeer::Close() {
    if (m_peer >= 0) close(m_peer);
    // Lets the destructor call Close again after a test has closed or reset the peer.
    m_peer = -1;
}

void RawPeer::Reset() {
    // Lingering switched on with zero seconds makes close send a reset and drop unsent data.
    const linger abortive{1, 0};
    setsockopt(m_peer, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    Close();
}

void RawPeer::SetReceiveBuffer(int bytes) {
    setsockopt(m_peer, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}
