/*
 * Exercises Socket end to end over loopback connections: connecting, accepting, sending,
 * receiving, and the events that report each outcome. Most tests start from the ConnectedPair
 * fixture, whose client and server are the two ends of one connection made through its listener.
 * SocketRecorder logs the events and received bytes of a socket, and its settings decide whether
 * and how much it reads. Events come from the event loop, so a test acts, runs the loop until a
 * condition holds, and often runs it a little longer to catch an event that repeats.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "net/Socket.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SocketRecorder.h"

using namespace std::chrono_literals;

namespace {

using E = SocketEvent;

std::error_code Errno(int value) {
    return {value, std::generic_category()};
}

// The port of the remote end, read from the system.
std::uint16_t PeerPort(const Socket& socket) {
    sockaddr_in name{};
    socklen_t length = sizeof name;
    // A failed lookup gives 0, which cannot pass for the port of a connected peer.
    if (getpeername(socket.Descriptor(), reinterpret_cast<sockaddr*>(&name), &length) != 0) {
        return 0;
    }
    return ntohs(name.sin_port);
}

TEST_F(ConnectedPair, ConnectEndsOnceAndBothEndsSeeEachOther) {
    // Gives a second connect or accept event time to show up before the logs are compared.
    RunEventsFor(100ms);
    EXPECT_EQ(client.events, (std::vector<RecordedEvent>{{E::Connect, {}}}));
    EXPECT_EQ(listener.events, (std::vector<RecordedEvent>{{E::Accept, {}}}));
    EXPECT_TRUE(server->events.empty()) << "an accepted socket never gets connected";

    EXPECT_EQ(server->socket.PeerAddress(), "127.0.0.1");
    EXPECT_EQ(client.socket.PeerAddress(), "127.0.0.1");
    EXPECT_NE(client.socket.LocalPort(), 0);
    EXPECT_EQ(PeerPort(server->socket), client.socket.LocalPort());
    EXPECT_EQ(PeerPort(client.socket), listener.socket.LocalPort());

    // One socket is open without a peer, the other has no descriptor at all; both must answer with
    // an empty address instead of failing.
    Socket unconnected, unopened;
    ASSERT_FALSE(unconnected.Open());
    EXPECT_EQ(unconnected.PeerAddress(), "");
    EXPECT_EQ(unopened.PeerAddress(), "");
    EXPECT_EQ(unopened.LocalPort(), 0);
}

TEST_F(ConnectedPair, BytesReachTheOtherEndInBothDirections) {
    // The explicit length of 6 keeps the trailing NUL in the string, so the test also shows that a
    // zero byte passes through.
    const std::string hello("hello\0", 6), reply = "and back";
    ASSERT_EQ(client.socket.Send(hello.data(), hello.size()), 6);
    ASSERT_TRUE(RunEventsUntil([&] { return server->received == hello; }));
    ASSERT_EQ(server->socket.Send(reply.data(), reply.size()), 8);
    ASSERT_TRUE(RunEventsUntil([&] { return client.received == reply; }));
    EXPECT_EQ(server->Count(E::Close) + client.Count(E::Close), 0);
}

TEST_F(ConnectedPair, ReceiveWithNothingThereWouldBlock) {
    char byte = 0;
    // Cleared so that the value checked below can only come from this Receive.
    errno = 0;
    EXPECT_EQ(client.socket.Receive(&byte, 1), -1);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
}

// A handler that leaves the data alone is not called again for it; the next
// Receive asks for the next notification.
TEST_F(ConnectedPair, ReadableIsNotRepeatedUntilTheDataIsRead) {
    server->readOnReceive = false;
    // With two bytes sent, a read of one leaves "b" behind, and that is what the second
    // notification is for.
    server->readSize = 1;
    ASSERT_EQ(client.socket.Send("ab", 2), 2);
    ASSERT_TRUE(RunEventsUntil([&] { return server->Count(E::Receive) == 1; }));
    RunEventsFor(100ms);
    EXPECT_EQ(server->Count(E::Receive), 1);
    ASSERT_EQ(server->ReadSome(), 1);
    ASSERT_TRUE(RunEventsUntil([&] { return server->Count(E::Receive) == 2; }));
    // The "b" is still unread here, yet without another Receive it must not be announced a third
    // time.
    RunEventsFor(100ms);
    EXPECT_EQ(server->Count(E::Receive), 2);
    EXPECT_EQ(server->received, "a");
}

// Small reads leave data behind, and every read that does is followed by
// another readable; the close is reported once, after the last byte.
TEST_F(ConnectedPair, PeerCloseComesAfterAllData) {
    std::string sent;
    // Three runs of 1000 different letters make 3000 bytes, so lost or reordered parts show in the
    // comparison.
    for (char piece : std::string("abc")) sent += std::string(1000, piece);
    ASSERT_EQ(server->socket.Send(sent.data(), sent.size()), 3000);
    server->socket.Close();
    // Reads of at most 7 bytes need 429 rounds or more for 3000 bytes, so the close is pending
    // behind unread data nearly all the time. It has to be set before the loop runs.
    client.readSize = 7;
    size_t receivedAtClose = 0;
    // Notes how much had arrived at the moment of the close, since the final total alone would not
    // reveal a close that came too early.
    client.react = [&](SocketRecorder& self, SocketEvent event) {
        if (event == E::Close) receivedAtClose = self.received.size();
    };
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(E::Close) == 1; }));
    RunEventsFor(100ms);
    EXPECT_EQ(client.received, sent);
    EXPECT_EQ(receivedAtClose, sent.size());
    EXPECT_EQ(client.Count(E::Close), 1);
    EXPECT_EQ(client.events.back(), (RecordedEvent{E::Close, {}}));
    char byte = 0;
    EXPECT_EQ(client.socket.Receive(&byte, 1), 0) << "a read after the close gives 0";
}

TEST_F(ConnectedPair, ResetIsReportedOnceAsClose) {
    // Lingering switched on with a time of zero makes close() send a reset instead of an orderly
    // end.
    linger abort{1, 0};
    ASSERT_EQ(setsockopt(server->socket.Descriptor(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort),
              0);
    server->socket.Close();
    // The connect is already logged, so this waits for any second event. A wrong one then fails
    // the comparison below rather than running out the wait.
    ASSERT_TRUE(RunEventsUntil([&] { return client.events.size() > 1; }));
    RunEventsFor(100ms);
    EXPECT_EQ(client.events,
              (std::vector<RecordedEvent>{{E::Connect, {}}, {E::Close, Errno(ECONNRESET)}}));
}

struct PeerEndCase {
    const char* name;
    bool reset;  // an abortive close instead of an orderly one
};

void PrintTo(const PeerEndCase& c, std::ostream* out) {
    *out << c.name;
}

// Takes WithParamInterface instead of TestWithParam, because the fixture already derives from
// testing::Test and a second copy of that base would be ambiguous.
class ClosedByPeer : public ConnectedPair, public testing::WithParamInterface<PeerEndCase> {};

// The peer's close is known at once, while the bytes it sent before still
// wait to be read.
TEST_P(ClosedByPeer, IsKnownBeforeItsLastBytesAreRead) {
    // Leaves the byte in the socket, so the close has to be noticed without reading up to it.
    client.readOnReceive = false;
    EXPECT_FALSE(client.socket.IsClosedByPeer());
    ASSERT_EQ(server->socket.Send("x", 1), 1);
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(E::Receive) == 1; }));
    EXPECT_FALSE(client.socket.IsClosedByPeer()) << "bytes alone are no close";
    if (GetParam().reset) {
        linger abort{1, 0};
        ASSERT_EQ(
            setsockopt(server->socket.Descriptor(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort),
            0);
    }
    server->socket.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return client.socket.IsClosedByPeer(); }));
    // A reset may discard bytes that were not read yet, so just the orderly close is held to
    // delivering them.
    if (!GetParam().reset) {
        EXPECT_EQ(client.ReadSome(), 1);
        EXPECT_EQ(client.received, "x");
    }
    EXPECT_TRUE(Socket().IsClosedByPeer()) << "a socket that is not open is taken for closed";
}

INSTANTIATE_TEST_SUITE_P(Ends, ClosedByPeer,
                         testing::Values(PeerEndCase{"Orderly", false}, PeerEndCase{"Reset", true}),
                         [](const testing::TestParamInfo<PeerEndCase>& info) {
                             return std::string(info.param.name);
                         });

// Fills the socket's buffers without going through Socket::Send, so that no
// write notification is armed by it, until not one more byte fits; returns
// the count.
size_t FillSendBuffer(const Socket& socket) {
    const std::string chunk(64 * 1024, 'f');
    // Starts at 1 only to enter the loop; each round sets it back to 0 and counts anew.
    size_t total = 0, added = 1;
    for (int round = 0; round < 100 && added > 0; ++round) {
        // Lets the system move bytes on to the peer's receive buffer, which can make room again.
        // That is why one full pass is not enough and a whole round must add nothing.
        RunEventsFor(20ms);
        added = 0;
        // Falling sizes fill the gaps that a larger piece no longer fits in, down to the last
        // single byte.
        for (size_t size : {chunk.size(), size_t{4096}, size_t{256}, size_t{1}}) {
            ssize_t taken = 0;
            // Does not block when the buffer is full: send then gives -1 and the next smaller size
            // is tried.
            while ((taken = send(socket.Descriptor(), chunk.data(), size,
                                 MSG_DONTWAIT | MSG_NOSIGNAL)) > 0) {
                added += static_cast<size_t>(taken);
            }
        }
        total += added;
    }
    // Fails if the hundredth round still found room, in which case the caller could not count on a
    // full buffer.
    EXPECT_EQ(added, 0u) << "the buffers never stayed full";
    return total;
}

struct ShortfallCase {
    const char* name;
    bool bufferFullBefore;  // the send finds no room at all
    size_t sendSize;
};

void PrintTo(const ShortfallCase& c, std::ostream* out) {
    *out << c.name;
}

class SendShortfall : public ConnectedPair, public testing::WithParamInterface<ShortfallCase> {};

// The write notification is armed only by a send that the socket did not take
// whole, and fires once when the socket can take more.
TEST_P(SendShortfall, WritableFollowsOnceTheSocketCanTakeMore) {
    ASSERT_EQ(client.socket.Send("ok", 2), 2);
    RunEventsFor(100ms);
    EXPECT_EQ(client.Count(E::Send), 0) << "a send taken whole arms nothing";

    // With the server no longer reading, the bytes stay in the buffers and the client's send comes
    // up short.
    server->readOnReceive = false;
    // Counts every byte that the server should receive in the end: the 2 of "ok", the filling if
    // there was one, and below it the part taken of the big send.
    size_t total = 2 + (GetParam().bufferFullBefore ? FillSendBuffer(client.socket) : 0);
    const std::string bytes(GetParam().sendSize, 'L');
    errno = 0;
    const std::ptrdiff_t taken = client.socket.Send(bytes.data(), bytes.size());
    // With full buffers nothing is taken and the call reports that it would block. Otherwise a
    // part is taken, more than 0 and less than the 32 MiB offered.
    if (GetParam().bufferFullBefore) {
        ASSERT_EQ(taken, -1);
        EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
    } else {
        ASSERT_GT(taken, 0);
        ASSERT_LT(taken, static_cast<std::ptrdiff_t>(bytes.size()));
        total += static_cast<size_t>(taken);
    }
    RunEventsFor(100ms);
    EXPECT_EQ(client.Count(E::Send), 0) << "nothing can be sent while the peer does not read";

    server->readSize = 1024 * 1024;
    server->readOnReceive = true;
    // The server was already notified of this data and is not told again until it calls Receive,
    // so the first read has to be made by hand. Turning readOnReceive back on would not start the
    // flow alone.
    server->ReadSome();
    ASSERT_TRUE(RunEventsUntil([&] { return server->received.size() == total; }));
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(E::Send) == 1; }));
    // The socket stays writable from here on, so a notification that kept repeating would show up
    // in this time.
    RunEventsFor(100ms);
    EXPECT_EQ(client.Count(E::Send), 1);
}

INSTANTIATE_TEST_SUITE_P(Sends, SendShortfall,
                         // 32 MiB is more than any loopback socket buffers hold together.
                         testing::Values(ShortfallCase{"TakenInPart", false, 32u << 20},
                                         ShortfallCase{"NotTakenAtAll", true, 1000}),
                         [](const testing::TestParamInfo<ShortfallCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SocketConnect, RefusalArrivesOnceThroughConnected) {
    const std::uint16_t port = ClosedLoopbackPort();
    SocketRecorder client;
    ASSERT_FALSE(client.socket.Open());
    EXPECT_FALSE(client.socket.Connect("127.0.0.1", port));
    // No event loop has run since Connect, so an event logged here would have been delivered from
    // inside the call.
    EXPECT_TRUE(client.events.empty()) << "the outcome never arrives inside Connect";
    ASSERT_TRUE(RunEventsUntil([&] { return !client.events.empty(); }));
    RunEventsFor(200ms);
    EXPECT_EQ(client.events, (std::vector<RecordedEvent>{{E::Connect, Errno(ECONNREFUSED)}}));
}

TEST(SocketConnect, HostNamesAreLookedUpAndUnknownOnesFailAtOnce) {
    SocketRecorder listener;
    const std::uint16_t port = ListenOnLoopback(listener.socket);
    SocketRecorder named;
    ASSERT_FALSE(named.socket.Open());
    EXPECT_FALSE(named.socket.Connect("localhost", port));
    ASSERT_TRUE(RunEventsUntil([&] { return named.Count(E::Connect) == 1; }));
    EXPECT_EQ(named.events.front(), (RecordedEvent{E::Connect, {}}));

    // A label longer than 63 characters is refused by the resolver itself,
    // so this lookup fails without asking any name server.
    SocketRecorder unknown;
    ASSERT_FALSE(unknown.socket.Open());
    // The label has 70 characters. The failure is returned by the call itself, so no connect event
    // may follow it.
    EXPECT_EQ(unknown.socket.Connect(std::string(70, 'x') + ".invalid", port), Errno(EINVAL));
    RunEventsFor(100ms);
    EXPECT_TRUE(unknown.events.empty());
}

TEST(SocketConnect, NeedsASocketThatIsOpenAndNotYetUsed) {
    SocketRecorder listener;
    const std::uint16_t port = ListenOnLoopback(listener.socket);
    Socket unopened, connecting;
    EXPECT_EQ(unopened.Connect("127.0.0.1", port), Errno(EINVAL));
    ASSERT_FALSE(connecting.Open());
    // Begins a connection whose outcome is not awaited; having started one is enough for the next
    // Connect to be refused.
    ASSERT_FALSE(connecting.Connect("127.0.0.1", port));
    EXPECT_EQ(connecting.Connect("127.0.0.1", port), Errno(EINVAL)) << "a second connect";
    EXPECT_EQ(listener.socket.Connect("127.0.0.1", port), Errno(EINVAL)) << "a listener";
}

TEST(SocketAccept, FailsWithoutAWaitingConnectionOrAFreeTarget) {
    SocketRecorder listener;
    Socket notListening, alreadyOpen, target;
    ListenOnLoopback(listener.socket);
    ASSERT_FALSE(notListening.Open());
    ASSERT_FALSE(alreadyOpen.Open());
    // Holds references, so the sockets examined after the loop are the very ones that the calls
    // worked on.
    struct {
        const char* name;
        Socket& from;
        Socket& into;
        int error;
    } const cases[] = {
        {"nothing waiting", listener.socket, target, EAGAIN},
        {"not listening", notListening, target, EINVAL},
        {"target already open", listener.socket, alreadyOpen, EINVAL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.from.Accept(c.into), Errno(c.error)) << c.name;
    }
    EXPECT_FALSE(target.IsOpen());
    EXPECT_TRUE(alreadyOpen.IsOpen());
}

// A socket may leave handlers empty; the events it has handlers for still come.
TEST(SocketEvents, EmptyHandlersAreSkipped) {
    SocketRecorder listener;
    const std::uint16_t port = ListenOnLoopback(listener.socket);
    std::string received;
    std::vector<std::error_code> closes;
    // The handler names client inside its own initializer. That works because it captures by
    // reference and runs from the event loop, after construction is done.
    Socket client(Socket::Events{
        .readable =
            [&] {
                char buffer[16];
                const std::ptrdiff_t count = client.Receive(buffer, sizeof buffer);
                if (count > 0) received.append(buffer, static_cast<size_t>(count));
            },
        .closed = [&](std::error_code error) { closes.push_back(error); },
    });
    ASSERT_FALSE(client.Open());
    ASSERT_FALSE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(RunEventsUntil([&] { return listener.accepted.size() == 1; }));
    ASSERT_EQ(listener.accepted.front()->socket.Send("hi", 2), 2);
    // Sent before the close, "hi" has to reach the readable handler first, so waiting for the
    // close alone is enough to check both.
    listener.accepted.front()->socket.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return !closes.empty(); }));
    EXPECT_EQ(received, "hi");
    // Exactly one entry, holding no error, which is how an orderly close is reported.
    EXPECT_EQ(closes, (std::vector<std::error_code>{{}}));
}

}  // namespace
