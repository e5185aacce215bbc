#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "net/ContactList.h"
#include "net/Listener.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"

// The listening endpoint: which ports it gets, how long its queue is, and
// how many connections it takes in one turn of the event loop.

using namespace std::chrono_literals;

namespace {

// A contact list that counts the connections it lists.
class Listed {
  public:
    Listed() {
        QObject::connect(&contacts, &ContactList::Added, [this] { ++count; });
    }

    ContactList contacts;
    int count = 0;
};

int PlainSocket() {
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool Bind(int descriptor, const char* address, int port) {
    const sockaddr_in local = IPv4Address(address, port);
    return bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

// Whether a plain socket without SO_REUSEADDR can bind 127.0.0.1:port.
bool PlainBindSucceeds(int port) {
    const int plain = PlainSocket();
    const bool bound = Bind(plain, "127.0.0.1", port);
    close(plain);
    return bound;
}

// A plain connect from `from` to 127.0.0.1:port, not waited for.
int StartConnect(const std::string& from, int port) {
    const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    Bind(peer, from.c_str(), 0);
    const sockaddr_in target = IPv4Address("127.0.0.1", port);
    connect(peer, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    return peer;
}

tcp_info ListeningInfo(const QTcpServer& listener) {
    tcp_info info{};
    socklen_t length = sizeof info;
    EXPECT_EQ(getsockopt(static_cast<int>(listener.socketDescriptor()), IPPROTO_TCP, TCP_INFO,
                         &info, &length),
              0);
    return info;
}

// Checks the condition every millisecond, without running the event loop,
// until it holds or the guard time has passed.
bool WaitWithoutEventLoop(const std::function<bool()>& condition) {
    const auto guard = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > guard) return false;
        usleep(1000);
    }
    return true;
}

TEST(ListenerBind, ASecondListenerOnThePortIsRefused) {
    Listed first;
    ASSERT_FALSE(first.contacts.Listen("127.0.0.1", 0));
    const quint16 port = first.contacts.ListeningPort();
    for (const char* address : {"127.0.0.1", ""}) {
        SCOPED_TRACE(*address != '\0' ? address : "every local address");
        Listed second;
        EXPECT_EQ(second.contacts.Listen(address, port), ContactList::ListenFailure::PortTaken);
    }
}

// The accepted end closes first, so its side of the connection stays in
// TIME_WAIT on the listening port after everything is closed.
TEST(ListenerBind, ARestartBindsOverTimeWait) {
    quint16 port = 0;
    {
        Listed first;
        ASSERT_FALSE(first.contacts.Listen("127.0.0.1", 0));
        port = first.contacts.ListeningPort();
        const int peer = StartConnect("127.0.0.1", port);
        ASSERT_TRUE(RunEventsUntil([&] { return first.count == 1; }));
        first.contacts.RemoveClient(first.contacts.ConnectionAt(0));
        char byte = 0;
        ASSERT_TRUE(RunEventsUntil([&] { return recv(peer, &byte, 1, MSG_DONTWAIT) == 0; }));
        close(peer);
        RunEventsFor(50ms);
    }
    ASSERT_FALSE(PlainBindSucceeds(port)) << "no connection was left on the port";
    Listed restarted;
    EXPECT_FALSE(restarted.contacts.Listen("127.0.0.1", port));
    EXPECT_EQ(restarted.contacts.ListeningPort(), port);
}

TEST(ListenerBind, TheListeningSocketReusesItsAddressAndQueuesAsManyAsTheSystemAllows) {
    Listed listed;
    Listener listener(listed.contacts);
    ASSERT_FALSE(listener.Listen("127.0.0.1", 0));
    int reuse = 0;
    socklen_t length = sizeof reuse;
    ASSERT_EQ(getsockopt(static_cast<int>(listener.socketDescriptor()), SOL_SOCKET, SO_REUSEADDR,
                         &reuse, &length),
              0);
    EXPECT_NE(reuse, 0);
    int systemMost = SOMAXCONN;
    std::ifstream("/proc/sys/net/core/somaxconn") >> systemMost;
    // For a listening socket the system gives its queue's length here.
    EXPECT_EQ(ListeningInfo(listener).tcpi_sacked,
              static_cast<unsigned>(std::min(systemMost, SOMAXCONN)));
}

// 200 peers from addresses of their own wait in the queue before the event
// loop runs; they are all listed, no more than 64 in one turn of the loop (a
// zero-interval timer fires once a turn).
TEST(ListenerAccept, AWholeNetworkAtOnceIsTakenInTurnsOfAtMost64) {
    constexpr int kPeers = 200;
    Listed listed;
    Listener listener(listed.contacts);
    ASSERT_FALSE(listener.Listen("127.0.0.1", 0));
    std::vector<int> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(StartConnect("127.0.1." + std::to_string(1 + i), listener.serverPort()));
    }
    ASSERT_TRUE(WaitWithoutEventLoop([&] {
        return ListeningInfo(listener).tcpi_unacked == kPeers;
    })) << "the queue did not take every peer";

    int mostInOneTurn = 0, atTurnStart = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        mostInOneTurn = std::max(mostInOneTurn, listed.count - atTurnStart);
        atTurnStart = listed.count;
    });
    turn.start(0);
    ASSERT_TRUE(RunEventsUntil([&] { return listed.count == kPeers; }));
    RunEventsFor(20ms);
    EXPECT_GT(mostInOneTurn, 1);
    EXPECT_LE(mostInOneTurn, 64);
    for (int peer : peers) close(peer);
}

}  // namespace
