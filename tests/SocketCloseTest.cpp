#include <gtest/gtest.h>
#include <poll.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "net/Socket.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IsolatedNetwork.h"
#include "tests/support/SocketRecorder.h"

using namespace std::chrono_literals;

namespace {

using E = SocketEvent;

struct DeleteCase {
    const char* name;
    SocketEvent deleteOn;
    bool refused;       // nobody listens at the target
    bool serverWrites;  // the accepted end sends a few bytes
    bool serverCloses;  // and then closes
};

void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << c.name;
}

class DeleteInsideHandler : public testing::TestWithParam<DeleteCase> {};

// The socket's owner deletes it, from inside the handler of one event, while
// more of its events are due (data and a close behind the connect, a close
// behind the data). Any later call into it is a use after free that the
// address sanitizer reports.
TEST_P(DeleteInsideHandler, NothingTouchesTheSocketAfterwards) {
    const DeleteCase& c = GetParam();
    SocketRecorder listener;
    const std::uint16_t port = c.refused ? ClosedLoopbackPort() : ListenOnLoopback(listener.socket);
    int handled = 0;
    bool destroyed = false;
    auto* client = new SocketRecorder;
    client->react = [&, deleteOn = c.deleteOn](SocketRecorder& self, SocketEvent event) {
        if (event != deleteOn) return;
        ++handled;
        delete &self;
        destroyed = true;
    };
    ASSERT_FALSE(client->socket.Open());
    ASSERT_FALSE(client->socket.Connect("127.0.0.1", port));
    if (!c.refused) {
        ASSERT_TRUE(RunEventsUntil([&] { return listener.accepted.size() == 1; }));
        Socket& server = listener.accepted.front()->socket;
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
    testing::Values(DeleteCase{"ConnectedEstablished", E::Connect, false, true, true},
                    DeleteCase{"ConnectedRefused", E::Connect, true, false, false},
                    DeleteCase{"Readable", E::Receive, false, true, true},
                    DeleteCase{"Closed", E::Close, false, false, true}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

// A listener deleted while accepting, with more connections still waiting.
TEST(SocketClose, ListenerDeletedInsideAcceptable) {
    auto* listener = new SocketRecorder;
    const std::uint16_t port = ListenOnLoopback(listener->socket);
    int handled = 0;
    std::unique_ptr<SocketRecorder> taken;
    listener->react = [&](SocketRecorder& self, SocketEvent) {
        ++handled;
        if (!self.accepted.empty()) taken = std::move(self.accepted.front());
        delete &self;
    };
    SocketRecorder clients[3];
    for (SocketRecorder& client : clients) {
        ASSERT_FALSE(client.socket.Open());
        ASSERT_FALSE(client.socket.Connect("127.0.0.1", port));
    }
    ASSERT_TRUE(RunEventsUntil([&] { return handled == 1; }));
    ASSERT_TRUE(RunEventsUntil([&] {
        for (const SocketRecorder& client : clients) {
            if (client.Count(E::Connect) == 0) return false;
        }
        return true;
    }));
    RunEventsFor(200ms);
    EXPECT_EQ(handled, 1);
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(taken->socket.IsOpen());
}

TEST(SocketClose, NoEventAfterCloseRightAfterARefusedConnect) {
    const std::uint16_t port = ClosedLoopbackPort();
    SocketRecorder client;
    ASSERT_FALSE(client.socket.Open());
    ASSERT_FALSE(client.socket.Connect("127.0.0.1", port));
    client.socket.Close();
    RunEventsFor(300ms);
    EXPECT_TRUE(client.events.empty());
}

// The data's readable closes the socket while the peer's close is already
// due behind it.
TEST_F(ConnectedPair, NoClosedAfterCloseInsideReadable) {
    client.react = [](SocketRecorder& self, SocketEvent event) {
        if (event == E::Receive) self.socket.Close();
    };
    ASSERT_EQ(server->socket.Send("x", 1), 1);
    server->socket.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(E::Receive) == 1; }));
    RunEventsFor(200ms);
    EXPECT_EQ(client.events, (std::vector<RecordedEvent>{{E::Connect, {}}, {E::Receive, {}}}));
    EXPECT_FALSE(client.socket.IsOpen());
}

// A socket closed outside its handlers while its data and the peer's close
// are waiting hears nothing more, and may be opened and used again. The wait
// for them does not run the event loop, so that they are still due at Close.
TEST_F(ConnectedPair, NothingDueArrivesAfterCloseAndTheSocketCanBeReused) {
    ASSERT_EQ(server->socket.Send("late", 4), 4);
    server->socket.Close();
    pollfd hangUp{client.socket.Descriptor(), POLLRDHUP, 0};
    ASSERT_EQ(poll(&hangUp, 1, 60000), 1);
    ASSERT_TRUE(hangUp.revents & POLLRDHUP);
    client.socket.Close();
    RunEventsFor(200ms);
    EXPECT_EQ(client.events, (std::vector<RecordedEvent>{{E::Connect, {}}}));
    EXPECT_EQ(client.received, "");

    ASSERT_FALSE(client.socket.Open());
    ASSERT_FALSE(client.socket.Connect("127.0.0.1", listener.socket.LocalPort()));
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(E::Connect) == 2; }));
    EXPECT_EQ(client.events.back(), (RecordedEvent{E::Connect, {}}));
}

TEST_F(ConnectedPair, SendToAPeerThatHasGoneFailsWithoutSignal) {
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
    ASSERT_EQ(current.sa_handler, SIG_DFL) << "this test relies on SIGPIPE ending the process";
    server->socket.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return client.socket.Send("x", 1) == -1; }));
    EXPECT_TRUE(errno == ECONNRESET || errno == EPIPE) << errno;
    EXPECT_EQ(client.socket.Send("x", 1), -1) << "a send after the reset is known";
    EXPECT_TRUE(errno == ECONNRESET || errno == EPIPE) << errno;
}

// Outcomes the system knows inside connect() are queued: they arrive once,
// from the event loop, and never after Close or deletion.
TEST(SocketConnect, OutcomeKnownAtOnceArrivesLaterAndCloseCancelsIt) {
    SocketRecorder reported, closed;
    auto deleted = std::make_unique<SocketRecorder>();
    {
        IsolatedNetwork network;
        if (!network.Inside()) GTEST_SKIP() << "no network namespace can be made here";
        for (SocketRecorder* recorder : {&reported, &closed, deleted.get()}) {
            ASSERT_FALSE(recorder->socket.Open());
            EXPECT_FALSE(recorder->socket.Connect("198.51.100.1", 9));
        }
        ASSERT_TRUE(network.Leave());
    }
    closed.socket.Close();
    deleted.reset();
    EXPECT_TRUE(reported.events.empty());
    ASSERT_TRUE(RunEventsUntil([&] { return !reported.events.empty(); }));
    RunEventsFor(200ms);
    EXPECT_EQ(reported.events,
              (std::vector<RecordedEvent>{
                  {E::Connect, std::error_code(ENETUNREACH, std::generic_category())}}));
    EXPECT_TRUE(closed.events.empty());
}

}  // namespace
