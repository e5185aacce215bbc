/*
 * Checks how Socket binds its local address, using real sockets on the loopback interface. The
 * tests cover a port that is already taken, a restart over a connection in TIME_WAIT, when
 * SO_REUSEADDR is set, bad calls, and the switch that makes Open fail on demand. Open and Listen
 * return a std::error_code that converts to false on success, so EXPECT_FALSE around them means
 * that the call worked.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "net/Socket.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"
#include "tests/support/SocketRecorder.h"

namespace {

using E = SocketEvent;

// Equality of error codes compares the category as well as the number, so the socket has to report
// in the generic category to match.
std::error_code Errno(int value) {
    return {value, std::generic_category()};
}

// Whether a plain socket without SO_REUSEADDR can bind 127.0.0.1:port.
bool PlainBindSucceeds(std::uint16_t port) {
    // The probe is closed before returning, so it does not hold the port against the bind that the
    // test makes next.
    const int plain = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in local = IPv4Address("127.0.0.1", port);
    const bool bound = bind(plain, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    close(plain);
    return bound;
}

bool ReusesAddress(const Socket& socket) {
    int reuse = 0;
    socklen_t length = sizeof reuse;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. If the
    // call fails, reuse stays 0 and the answer is false.
    EXPECT_EQ(getsockopt(socket.Descriptor(), SOL_SOCKET, SO_REUSEADDR, &reuse, &length), 0);
    return reuse != 0;
}

TEST(SocketBind, ASecondListenerOnThePortIsRefused) {
    SocketRecorder first;
    const std::uint16_t port = ListenOnLoopback(first.socket);
    for (const char* address : {"127.0.0.1", ""}) {
        SCOPED_TRACE(*address != '\0' ? address : "every local address");
        Socket second;
        EXPECT_EQ(second.Open(address, port), Errno(EADDRINUSE));
        EXPECT_FALSE(second.IsOpen()) << "a failed bind closes the socket";
    }
}

// The accepted end closes first, so its side of the connection stays in
// TIME_WAIT on the listening port after everything is closed.
TEST(SocketBind, ARestartBindsOverTimeWait) {
    SocketRecorder listener;
    const std::uint16_t port = ListenOnLoopback(listener.socket);
    SocketRecorder client;
    ASSERT_FALSE(client.socket.Open());
    ASSERT_FALSE(client.socket.Connect("127.0.0.1", port));
    ASSERT_TRUE(RunEventsUntil([&] { return listener.accepted.size() == 1; }));
    listener.accepted.front()->socket.Close();
    // The client must see the close before it closes too. If it closed first, TIME_WAIT would be
    // left on the client's own port and the listening port would be free.
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(E::Close) == 1; }));
    client.socket.Close();
    listener.socket.Close();
    // Proves the setup: if a plain bind worked here, the restart below would succeed without
    // showing anything about address reuse.
    ASSERT_FALSE(PlainBindSucceeds(port)) << "no connection was left on the port";

    Socket restarted;
    EXPECT_FALSE(restarted.Open("127.0.0.1", port));
    EXPECT_FALSE(restarted.Listen(5));
    EXPECT_EQ(restarted.LocalPort(), port);
}

// The address is reused where a restart needs it: on a fixed port, and on a
// listening socket, whose accepted connections take it over.
TEST(SocketBind, AddressReusedOnAFixedPortOrWhenListening) {
    Socket any, listening, fixed;
    ASSERT_FALSE(any.Open("127.0.0.1"));
    EXPECT_FALSE(ReusesAddress(any)) << "a socket on any port that only connects";
    const std::uint16_t port = ListenOnLoopback(listening);
    EXPECT_TRUE(ReusesAddress(listening));
    // Frees the port, which the fixed socket opens next.
    listening.Close();
    ASSERT_FALSE(fixed.Open("127.0.0.1", port));
    EXPECT_TRUE(ReusesAddress(fixed));
}

TEST(SocketBind, BadLocalAddressOrASecondOpenFails) {
    Socket socket;
    EXPECT_EQ(socket.Open("not an address"), Errno(EINVAL));
    EXPECT_FALSE(socket.IsOpen());
    ASSERT_FALSE(socket.Open());
    // Kept to show that the refused second Open neither replaces nor closes the descriptor in use.
    const int descriptor = socket.Descriptor();
    EXPECT_EQ(socket.Open(), Errno(EINVAL));
    EXPECT_EQ(socket.Descriptor(), descriptor) << "the open socket is kept";
    EXPECT_EQ(Socket().Listen(5), Errno(EINVAL)) << "listening needs an open socket";
}

TEST(SocketBind, OpenFailsOnDemandAfterSomeOpens) {
    Socket first, second, third, fourth;
    // Lets two opens through, so the third and the fourth fail with EMFILE.
    Socket::FailOpenAfterForTesting(2);
    EXPECT_FALSE(first.Open());
    EXPECT_FALSE(second.Open());
    EXPECT_EQ(third.Open(), Errno(EMFILE));
    EXPECT_FALSE(third.IsOpen());
    EXPECT_EQ(fourth.Open(), Errno(EMFILE)) << "opening keeps failing until the seam is turned off";
    // The setting belongs to the class, not to one socket, so leaving it on would make later tests
    // in this process fail.
    Socket::FailOpenAfterForTesting(-1);
    EXPECT_FALSE(third.Open());
    EXPECT_TRUE(third.IsOpen());
}

}  // namespace
