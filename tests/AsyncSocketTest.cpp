/*
 * Exercises the socket layer over loopback connections, from connecting and exchanging bytes to
 * closing, resets and refused connects. The tests act on one end, run the event loop until the
 * expected event is recorded, and often run it a little longer to catch an event that is repeated
 * or should not come at all. The rules checked are that an outcome arrives through the event loop
 * and not inside the call, that OnReceive and OnSend are armed again by a Receive or by a Send
 * that falls short, and that the close comes after the data.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>

#include "platform/AsyncSocket.h"
#include "platform/backend/SocketInternals.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SocketRecorder.h"

using namespace std::chrono_literals;

namespace {

using E = SocketEvent;

TEST_F(ConnectedPair, ConnectEndsOnceAndBothEndsSeeEachOther) {
    RunEventsFor(100ms);
    EXPECT_EQ(client.events, (std::vector<RecordedEvent>{{E::Connect, 0}}));
    EXPECT_EQ(listener.events, (std::vector<RecordedEvent>{{E::Accept, 0}}));
    EXPECT_TRUE(server->events.empty()) << "an accepted socket never gets OnConnect";

    CString clientAddress, peerOfServer;
    UINT clientPort = 0, peerPortOfServer = 0;
    ASSERT_TRUE(client.GetSockName(clientAddress, clientPort));
    ASSERT_TRUE(server->GetPeerName(peerOfServer, peerPortOfServer));
    EXPECT_EQ(peerOfServer, "127.0.0.1");
    // Both ends must name the same port: the one the system chose for the client is the one the
    // server sees as its peer's.
    EXPECT_EQ(peerPortOfServer, clientPort);

    CString untouched = "as it was";
    CAsyncSocket unconnected;
    ASSERT_TRUE(unconnected.Create());
    EXPECT_FALSE(unconnected.GetPeerName(untouched, peerPortOfServer));
    EXPECT_EQ(untouched, "as it was") << "a failed lookup leaves the text alone";
}

TEST_F(ConnectedPair, BytesReachTheOtherEndInBothDirections) {
    // The length 6 is given so that the NUL is part of the string; without it the constructor
    // would stop at the NUL and the test would not show that a zero byte gets through.
    const std::string hello("hello\0", 6), reply = "and back";
    ASSERT_EQ(client.Send(hello.data(), static_cast<int>(hello.size())), 6);
    ASSERT_TRUE(RunEventsUntil([&] { return server->received == hello; }));
    ASSERT_EQ(server->Send(reply.data(), static_cast<int>(reply.size())), 8);
    ASSERT_TRUE(RunEventsUntil([&] { return client.received == reply; }));
    EXPECT_EQ(server->Count(E::Close) + client.Count(E::Close), 0);
}

TEST_F(ConnectedPair, ReceiveWithNothingThereWouldBlock) {
    char byte = 0;
    EXPECT_EQ(client.Receive(&byte, 1), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    // The global function and the static member must report the same error.
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
}

// A handler that leaves the data alone is not called again for it; the next
// Receive asks for the next notification.
TEST_F(ConnectedPair, OnReceiveIsNotRepeatedUntilTheDataIsRead) {
    server->readOnReceive = false;
    // One byte per read: the first ReadSome takes "a" and leaves "b", and that leftover is what
    // brings the second OnReceive.
    server->readSize = 1;
    ASSERT_EQ(client.Send("ab", 2), 2);
    ASSERT_TRUE(RunEventsUntil([&] { return server->Count(E::Receive) == 1; }));
    RunEventsFor(100ms);
    EXPECT_EQ(server->Count(E::Receive), 1);
    ASSERT_EQ(server->ReadSome(), 1);
    ASSERT_TRUE(RunEventsUntil([&] { return server->Count(E::Receive) == 2; }));
    RunEventsFor(100ms);
    EXPECT_EQ(server->Count(E::Receive), 2);
    EXPECT_EQ(server->received, "a");
}

// Small reads leave data behind, and every read that does is followed by
// another OnReceive; the close is reported once, after the last byte.
TEST_F(ConnectedPair, PeerCloseComesAfterAllData) {
    std::string sent;
    // Makes 1,000 each of a, b and c, 3,000 bytes in all, so that blocks in the wrong order would
    // not compare equal.
    for (char piece : std::string("abc")) sent += std::string(1000, piece);
    ASSERT_EQ(server->Send(sent.data(), static_cast<int>(sent.size())), 3000);
    server->Close();
    // At 7 bytes a read, 3,000 bytes need at least 429 reads (428 full ones make 2,996), so the
    // close is already waiting while much of the data is still unread.
    client.readSize = 7;
    size_t receivedAtClose = 0;
    client.react = [&](SocketRecorder& self, SocketEvent event) {
        // Notes how much had arrived at the moment of the close. The final length alone would not
        // show whether data came after it.
        if (event == E::Close) receivedAtClose = self.received.size();
    };
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(E::Close) == 1; }));
    RunEventsFor(100ms);
    EXPECT_EQ(client.received, sent);
    EXPECT_EQ(receivedAtClose, sent.size());
    EXPECT_EQ(client.Count(E::Close), 1);
    EXPECT_EQ(client.events.back(), (RecordedEvent{E::Close, 0}));
    char byte = 0;
    EXPECT_EQ(client.Receive(&byte, 1), 0) << "a read after the close gives 0";
}

TEST_F(ConnectedPair, ResetIsReportedOnceAsClose) {
    // Lingering switched on with a time of 0 makes close send a reset in place of an orderly end,
    // so it has to be set before server->Close.
    linger abort{1, 0};
    ASSERT_EQ(
        setsockopt(SocketInternals::Handle(*server), SOL_SOCKET, SO_LINGER, &abort, sizeof abort),
        0);
    server->Close();
    // The client's list already holds its Connect event, so a second entry is the first sign of
    // the reset.
    ASSERT_TRUE(RunEventsUntil([&] { return client.events.size() > 1; }));
    RunEventsFor(100ms);
    EXPECT_EQ(client.events,
              (std::vector<RecordedEvent>{{E::Connect, 0}, {E::Close, WSAECONNRESET}}));
}

// Fills the socket's buffers without going through the layer, so that no
// write notification is armed by it, until not one more byte fits; returns
// the count.
size_t FillSendBuffer(CAsyncSocket& socket) {
    const std::string chunk(64 * 1024, 'f');
    size_t total = 0, added = 1;
    // Each round first lets the system move bytes on to the peer, which can free room, then fills
    // up again. It ends after a round that adds nothing, or after 100 rounds, in which case the
    // check below fails. The peer must not be reading, or the buffers would keep emptying.
    for (int round = 0; round < 100 && added > 0; ++round) {
        RunEventsFor(20ms);
        added = 0;
        // Goes from large to small, 65,536 bytes down to 1, so that the last gap is closed too:
        // room for 300 bytes may not satisfy a larger send, but single bytes fill what is left.
        for (size_t size : {chunk.size(), size_t{4096}, size_t{256}, size_t{1}}) {
            ssize_t taken = 0;
            while ((taken = send(SocketInternals::Handle(socket), chunk.data(), size,
                                 MSG_DONTWAIT | MSG_NOSIGNAL)) > 0) {
                added += static_cast<size_t>(taken);
            }
        }
        total += added;
    }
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

// Takes the connected client and server from one base and the case from the other.
class SendShortfall : public ConnectedPair, public testing::WithParamInterface<ShortfallCase> {};

// The write notification is armed only by a send that the socket did not take
// whole, and fires once when the socket can take more.
TEST_P(SendShortfall, OnSendFollowsOnceTheSocketCanTakeMore) {
    ASSERT_EQ(client.Send("ok", 2), 2);
    RunEventsFor(100ms);
    EXPECT_EQ(client.Count(E::Send), 0) << "a send taken whole arms nothing";

    // Stops the server from reading, so that what the client sends piles up in the buffers and a
    // send can fall short.
    server->readOnReceive = false;
    // Counts the bytes the server should get in the end: the 2 of "ok", the filling if there was
    // any, and further down the part of the large send that was taken. A send that fails outright
    // adds nothing.
    size_t total = 2 + (GetParam().bufferFullBefore ? FillSendBuffer(client) : 0);
    const std::string bytes(GetParam().sendSize, 'L');
    int taken = client.Send(bytes.data(), static_cast<int>(bytes.size()));
    if (GetParam().bufferFullBefore) {
        ASSERT_EQ(taken, SOCKET_ERROR);
        EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    } else {
        ASSERT_GT(taken, 0);
        ASSERT_LT(taken, static_cast<int>(bytes.size()));
        total += static_cast<size_t>(taken);
    }
    RunEventsFor(100ms);
    EXPECT_EQ(client.Count(E::Send), 0) << "nothing can be sent while the peer does not read";

    server->readSize = 1024 * 1024;
    server->readOnReceive = true;
    // Needed to get going again: OnReceive has already been reported for the waiting data and is
    // not repeated until something reads. After this read the handler carries on by itself.
    server->ReadSome();
    ASSERT_TRUE(RunEventsUntil([&] { return server->received.size() == total; }));
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(E::Send) == 1; }));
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

TEST(AsyncSocketConnect, RefusalArrivesOnceThroughOnConnect) {
    UINT port = ClosedLoopbackPort();
    SocketRecorder client;
    ASSERT_TRUE(client.Create());
    EXPECT_FALSE(client.Connect("127.0.0.1", port));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    // The event loop has not run yet, so even a refusal the system already knows must not have
    // reached the handler.
    EXPECT_TRUE(client.events.empty()) << "the outcome never arrives inside Connect";
    ASSERT_TRUE(RunEventsUntil([&] { return !client.events.empty(); }));
    RunEventsFor(200ms);
    EXPECT_EQ(client.events, (std::vector<RecordedEvent>{{E::Connect, WSAECONNREFUSED}}));
}

TEST(AsyncSocketConnect, HostNamesAreLookedUpAndUnknownOnesFailAtOnce) {
    SocketRecorder listener;
    UINT port = ListenOnLoopback(listener);
    SocketRecorder named;
    ASSERT_TRUE(named.Create());
    EXPECT_FALSE(named.Connect("localhost", port));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(RunEventsUntil([&] { return named.Count(E::Connect) == 1; }));
    EXPECT_EQ(named.events.front(), (RecordedEvent{E::Connect, 0}));

    // A label longer than 63 characters is refused by the resolver itself,
    // so this lookup fails without asking any name server.
    SocketRecorder unknown;
    ASSERT_TRUE(unknown.Create());
    // Here Connect fails with the final error and not with WSAEWOULDBLOCK, and no OnConnect
    // follows; the empty event list below checks that.
    EXPECT_FALSE(unknown.Connect(std::string(70, 'x') + ".invalid", port));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEINVAL);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    RunEventsFor(100ms);
    EXPECT_TRUE(unknown.events.empty());
}

TEST(AsyncSocketAccept, FailsWithoutAWaitingConnectionOrAFreeTarget) {
    SocketRecorder listener, notListening, alreadyOpen, target;
    ListenOnLoopback(listener);
    ASSERT_TRUE(notListening.Create());
    ASSERT_TRUE(alreadyOpen.Create());
    struct {
        const char* name;
        CAsyncSocket& from;
        CAsyncSocket& into;
        int error;
    } const cases[] = {
        {"nothing waiting", listener, target, WSAEWOULDBLOCK},
        {"not listening", notListening, target, WSAEINVAL},
        {"target already open", listener, alreadyOpen, WSAEINVAL},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.from.Accept(c.into)) << c.name;
        EXPECT_EQ(CAsyncSocket::GetLastError(), c.error) << c.name;
    }
    // The same target served two of the failed calls, and a failed Accept must leave it without a
    // socket.
    EXPECT_EQ(SocketInternals::Handle(target), -1);
}

TEST(AsyncSocketEvents, OnlyTheEventsAskedForAreReported) {
    SocketRecorder listener;
    UINT port = ListenOnLoopback(listener);
    SocketRecorder client;
    ASSERT_TRUE(client.Create(0, SOCK_STREAM, FD_READ | FD_CLOSE));
    client.Connect("127.0.0.1", port);
    // Waits on the listener's side, because this client never records a Connect event to wait for.
    ASSERT_TRUE(RunEventsUntil([&] { return listener.accepted.size() == 1; }));
    ASSERT_EQ(listener.accepted.front()->Send("hi", 2), 2);
    listener.accepted.front()->Close();
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(E::Close) == 1; }));
    EXPECT_EQ(client.received, "hi");
    EXPECT_EQ(client.Count(E::Connect), 0) << "FD_CONNECT was not asked for";
}

}  // namespace
