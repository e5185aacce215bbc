/*
 * Checks on real loopback sockets how a local port is claimed: a port with a live listener is
 * refused to a second one, while a port that only has an old connection in TIME_WAIT can be bound
 * again. Bad arguments and creation failures forced by the test are covered too. GetLastError is
 * static, not tied to one socket, so the tests read it straight after the call that failed.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/AsyncSocket.h"
#include "platform/backend/SocketInternals.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"
#include "tests/support/SocketRecorder.h"

namespace {

using E = SocketEvent;

// Whether a plain socket without SO_REUSEADDR can bind 127.0.0.1:port.
bool PlainBindSucceeds(UINT port) {
    int plain = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = IPv4Address("127.0.0.1", static_cast<int>(port));
    bool bound = bind(plain, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    close(plain);
    return bound;
}

TEST(AsyncSocketBind, ASecondListenerOnThePortIsRefused) {
    SocketRecorder first;
    UINT port = ListenOnLoopback(first);
    for (const char* address : {"127.0.0.1", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(address != nullptr && *address != '\0' ? address : "every local address");
        CAsyncSocket second;
        EXPECT_FALSE(second.Create(port, SOCK_STREAM, FD_ALL_EVENTS, address));
        EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEADDRINUSE);
        EXPECT_EQ(SocketInternals::Handle(second), -1) << "a failed bind closes the socket";
    }
}

// The accepted end closes first, so its side of the connection stays in
// TIME_WAIT on the listening port after everything is closed.
TEST(AsyncSocketBind, ARestartBindsOverTimeWait) {
    SocketRecorder listener;
    UINT port = ListenOnLoopback(listener);
    SocketRecorder client;
    ASSERT_TRUE(client.Create());
    client.Connect("127.0.0.1", port);
    ASSERT_TRUE(RunEventsUntil([&] { return listener.accepted.size() == 1; }));
    listener.accepted.front()->Close();
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(E::Close) == 1; }));
    client.Close();
    listener.Close();
    // The plain bind has to fail here. If it succeeded, no TIME_WAIT entry would hold the port and
    // the restart below would prove nothing.
    ASSERT_FALSE(PlainBindSucceeds(port)) << "no connection was left on the port";

    SocketRecorder restarted;
    EXPECT_TRUE(restarted.Create(port, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1"));
    EXPECT_TRUE(restarted.Listen(5));
}

TEST(AsyncSocketBind, BadLocalAddressOrTypeFails) {
    CAsyncSocket socket;
    EXPECT_FALSE(socket.Create(0, SOCK_STREAM, FD_ALL_EVENTS, "not an address"));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEINVAL);
    // The address is left at its default, so the type, one above SOCK_STREAM, is what this call is
    // refused for.
    EXPECT_FALSE(socket.Create(0, SOCK_STREAM + 1));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEINVAL);
    EXPECT_EQ(SocketInternals::Handle(socket), -1);
}

TEST(AsyncSocketBind, CreationFailsOnDemandAfterSomeCreates) {
    CAsyncSocket first, second, third, fourth;
    // Lets two more creations through: first and second open, third and fourth fail. The setting
    // is static and would outlive this test, so it has to go back to -1 before the end; third,
    // still unopened, then succeeds on its second try.
    CAsyncSocket::FailCreateAfterForTesting(2);
    EXPECT_TRUE(first.Create());
    EXPECT_TRUE(second.Create());
    EXPECT_FALSE(third.Create());
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEMFILE);
    EXPECT_FALSE(fourth.Create()) << "creation keeps failing until the seam is turned off";
    CAsyncSocket::FailCreateAfterForTesting(-1);
    EXPECT_TRUE(third.Create());
}

}  // namespace
