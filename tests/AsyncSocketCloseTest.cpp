/*
 * Tests that a socket's handlers fall silent once the socket is closed or deleted, even when that
 * happens inside one of them. Those tests bring events about, close or delete the socket, then
 * keep the event loop running for 200 or 300 ms so that a stray event has time to show. One
 * further test covers sending to a peer that has gone, which must give an error and not a signal.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>

#include "platform/AsyncSocket.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IsolatedNetwork.h"
#include "tests/support/SocketRecorder.h"

using namespace std::chrono_literals;

namespace {

using E = SocketEvent;

// Deletes itself in the handler of one event; any later call into it is a
// use after free that the address sanitizer reports.
class SelfDeletingSocket : public CAsyncSocket {
  public:
    // The counter and the flag live in the test and are held by reference, because this object's
    // own members are gone by the time the test checks them.
    SelfDeletingSocket(SocketEvent deleteOn, int& handled, bool& destroyed)
        : m_deleteOn(deleteOn), m_handled(handled), m_destroyed(destroyed) {}
    ~SelfDeletingSocket() override { m_destroyed = true; }

  protected:
    void OnConnect(int) override { Handle(E::Connect); }
    // Reads before calling Handle, since the object may no longer exist when Handle returns. The
    // buffer of 16 bytes takes the 4 bytes the test sends in one read.
    void OnReceive(int) override {
        char buffer[16];
        Receive(buffer, sizeof buffer);
        Handle(E::Receive);
    }
    void OnClose(int) override { Handle(E::Close); }

  private:
    void Handle(SocketEvent event) {
        if (event != m_deleteOn) return;
        ++m_handled;
        // Nothing may follow this: m_handled was raised first because no member can be used from
        // here on, and the handlers above return straight after Handle.
        delete this;
    }

    SocketEvent m_deleteOn;
    int& m_handled;
    bool& m_destroyed;
};

struct DeleteCase {
    const char* name;
    // Says which handler deletes the socket. When refused is set the two server fields below are
    // ignored, as there is no accepted end to act on.
    SocketEvent deleteOn;
    bool refused;       // nobody listens at the target
    bool serverWrites;  // the accepted end sends a few bytes
    bool serverCloses;  // and then closes
};

void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << c.name;
}

class DeleteInsideHandler : public testing::TestWithParam<DeleteCase> {};

// The socket deletes itself while more of its events are due (data and a
// close behind the connect, a close behind the data).
TEST_P(DeleteInsideHandler, NothingTouchesTheSocketAfterwards) {
    const DeleteCase& c = GetParam();
    SocketRecorder listener;
    UINT port = c.refused ? ClosedLoopbackPort() : ListenOnLoopback(listener);
    int handled = 0;
    bool destroyed = false;
    auto* client = new SelfDeletingSocket(c.deleteOn, handled, destroyed);
    ASSERT_TRUE(client->Create());
    // The last use of client in this test. The object may delete itself in any later run of the
    // event loop, including the wait for the accept just below, so only handled and destroyed are
    // looked at afterwards.
    client->Connect("127.0.0.1", port);
    if (!c.refused) {
        ASSERT_TRUE(RunEventsUntil([&] { return listener.accepted.size() == 1; }));
        SocketRecorder& server = *listener.accepted.front();
        if (c.serverWrites) {
            ASSERT_EQ(server.Send("data", 4), 4);
        }
        if (c.serverCloses) server.Close();
    }
    ASSERT_TRUE(RunEventsUntil([&] { return destroyed; }));
    RunEventsFor(200ms);
    EXPECT_EQ(handled, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, DeleteInsideHandler,
    testing::Values(DeleteCase{"OnConnectEstablished", E::Connect, false, true, true},
                    DeleteCase{"OnConnectRefused", E::Connect, true, false, false},
                    DeleteCase{"OnReceive", E::Receive, false, true, true},
                    DeleteCase{"OnClose", E::Close, false, false, true}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

TEST(AsyncSocketClose, NoEventAfterCloseRightAfterARefusedConnect) {
    UINT port = ClosedLoopbackPort();
    SocketRecorder client;
    ASSERT_TRUE(client.Create());
    client.Connect("127.0.0.1", port);
    // The event loop has not run since Connect, so a refusal that is already known has not been
    // delivered yet; Close must drop it.
    client.Close();
    RunEventsFor(300ms);
    EXPECT_TRUE(client.events.empty());
}

TEST_F(ConnectedPair, NoOnCloseAfterCloseInsideOnReceive) {
    // The byte and the peer's close are both due when this runs, so the close would be reported
    // next if the socket were not closed here.
    client.react = [](SocketRecorder& self, SocketEvent event) {
        if (event == E::Receive) self.Close();
    };
    ASSERT_EQ(server->Send("x", 1), 1);
    server->Close();
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(E::Receive) == 1; }));
    RunEventsFor(200ms);
    EXPECT_EQ(client.events, (std::vector<RecordedEvent>{{E::Connect, 0}, {E::Receive, 0}}));
}

TEST_F(ConnectedPair, SendToAPeerThatHasGoneFailsWithoutSignal) {
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
    ASSERT_EQ(current.sa_handler, SIG_DFL) << "this test relies on SIGPIPE ending the process";
    server->Close();
    // Repeats the send because the first one may still succeed: the system learns that the peer is
    // gone only when the peer's side answers those bytes with a reset.
    ASSERT_TRUE(RunEventsUntil([&] { return client.Send("x", 1) == SOCKET_ERROR; }));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAECONNRESET);
    EXPECT_EQ(client.Send("x", 1), SOCKET_ERROR) << "a send after the reset is known";
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAECONNRESET);
}

// Outcomes the system knows inside connect() are queued: they arrive once,
// from the event loop, and never after Close or deletion.
TEST(AsyncSocketConnect, OutcomeKnownAtOnceArrivesLaterAndCloseCancelsIt) {
    SocketRecorder reported, closed;
    auto deleted = std::make_unique<SocketRecorder>();
    {
        IsolatedNetwork network;
        if (!network.Inside()) GTEST_SKIP() << "no network namespace can be made here";
        for (SocketRecorder* socket : {&reported, &closed, deleted.get()}) {
            ASSERT_TRUE(socket->Create());
            EXPECT_FALSE(socket->Connect("198.51.100.1", 9));
            EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
        }
        ASSERT_TRUE(network.Leave());
    }
    // Both happen before the event loop runs again, while the outcomes of all three connects are
    // still undelivered. The socket in reported is left alone and shows that an outcome does
    // arrive.
    closed.Close();
    deleted.reset();
    EXPECT_TRUE(reported.events.empty());
    ASSERT_TRUE(RunEventsUntil([&] { return !reported.events.empty(); }));
    RunEventsFor(200ms);
    EXPECT_EQ(reported.events, (std::vector<RecordedEvent>{{E::Connect, WSAENETUNREACH}}));
    EXPECT_TRUE(closed.events.empty());
}

}  // namespace
