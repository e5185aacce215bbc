#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "net/Connection.h"
#include "net/ReadingRound.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"
#include "tests/support/IsolatedNetwork.h"

// One connection on its own, its far end a plain socket: what it reports, in
// which order, and that nothing comes after its end.

using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

// Everything a connection reports, in order, as text: "established",
// "failed" or "not started", "message:<text>" for each message, "closed".
// `react` runs after each report, with "messages" for a batch of messages.
class Reports {
  public:
    explicit Reports(Connection& connection) {
        QObject::connect(&connection, &Connection::Established, [this] { Add("established"); });
        QObject::connect(
            &connection, &Connection::ConnectFailed,
            [this](Connection*, bool started) { Add(started ? "failed" : "not started"); });
        QObject::connect(&connection, &Connection::MessagesArrived,
                         [this](Connection*, const QList<QByteArray>& messages) {
                             ++messageReports;
                             for (const QByteArray& message : messages) {
                                 all.push_back("message:" + message.toStdString());
                             }
                             if (react) react("messages");
                         });
        QObject::connect(&connection, &Connection::Closed, [this] { Add("closed"); });
    }

    bool Has(const std::string& report) const {
        return std::find(all.begin(), all.end(), report) != all.end();
    }
    bool WaitFor(const std::string& report) {
        return RunEventsUntil([&] { return Has(report); });
    }

    std::vector<std::string> all;
    int messageReports = 0;
    std::function<void(const std::string&)> react;

  private:
    void Add(const std::string& report) {
        all.push_back(report);
        if (react) react(report);
    }
};

// A plain listening socket on 127.0.0.1 and the one connection it accepts.
class FarEnd {
  public:
    FarEnd() : m_listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address = IPv4Address("127.0.0.1", 0);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(m_listener, 4), 0);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~FarEnd() {
        Close();
        close(m_listener);
    }
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    // Waits, without the event loop, for the connection to come.
    bool Accept() {
        pollfd waiting{m_listener, POLLIN, 0};
        if (poll(&waiting, 1, 60000) != 1) return false;
        m_peer = accept(m_listener, nullptr, nullptr);
        return m_peer >= 0;
    }
    bool Write(const std::string& bytes) {
        return send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    std::string Read(size_t expected) {
        std::string bytes;
        RunEventsUntil([&] {
            char buffer[4096];
            ssize_t n;
            while ((n = recv(m_peer, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
                bytes.append(buffer, static_cast<size_t>(n));
            }
            return bytes.size() >= expected;
        });
        return bytes;
    }
    void Close() {
        if (m_peer >= 0) close(m_peer);
        m_peer = -1;
    }
    void Reset() {
        const linger abortive{1, 0};
        setsockopt(m_peer, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        Close();
    }
    int PeerPort() const {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getpeername(m_peer, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

    int port = 0;

  private:
    int m_listener;
    int m_peer = -1;
};

// A loopback port where nobody listens: one the system handed out a moment ago.
int ClosedLoopbackPort() {
    return FarEnd().port;
}

// Waits, without the event loop, until the system knows that the peer has
// closed, so that the close and the bytes before it are all due at once.
bool WaitForHangUp(const Connection& connection) {
    pollfd hangUp{static_cast<int>(connection.Socket().socketDescriptor()), POLLRDHUP, 0};
    return poll(&hangUp, 1, 60000) == 1 && (hangUp.revents & (POLLRDHUP | POLLHUP)) != 0;
}

bool ReusesAddress(qintptr descriptor) {
    int reuse = 0;
    socklen_t length = sizeof reuse;
    EXPECT_EQ(getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_REUSEADDR, &reuse, &length),
              0);
    return reuse != 0;
}

class ConnectionEvents : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(connection->ConnectTo("127.0.0.1", static_cast<quint16>(far.port), ""));
        ASSERT_TRUE(far.Accept());
        ASSERT_TRUE(reports.WaitFor("established"));
    }

    FarEnd far;
    std::unique_ptr<Connection> connection = std::make_unique<Connection>();
    Reports reports{*connection};
};

TEST_F(ConnectionEvents, IsEstablishedOnceAndBothEndsSeeEachOther) {
    RunEventsFor(100ms);
    EXPECT_EQ(reports.all, std::vector<std::string>{"established"});
    EXPECT_EQ(connection->PeerAddress(), "127.0.0.1");
    EXPECT_EQ(far.PeerPort(), connection->Socket().localPort());
    EXPECT_FALSE(connection->IsClosedByPeer());
    EXPECT_FALSE(ReusesAddress(connection->Socket().socketDescriptor()))
        << "a socket on any port that only connects";
    EXPECT_EQ(Connection().PeerAddress(), "") << "a connection that never connected";
}

TEST_F(ConnectionEvents, MessagesTravelBothWaysAsTextAndOneNul) {
    ASSERT_TRUE(connection->SendText("hello"));
    EXPECT_EQ(far.Read(6), "hello\0"s);
    ASSERT_TRUE(far.Write("one\0\0two\0"s));
    ASSERT_TRUE(reports.WaitFor("message:two"));
    EXPECT_EQ(reports.all,
              (std::vector<std::string>{"established", "message:one", "message:", "message:two"}));
}

struct PeerEndCase {
    const char* name;
    bool reset;    // an abortive close instead of an orderly one
    bool inRound;  // read in a round, as a listed connection is
};

void PrintTo(const PeerEndCase& c, std::ostream* out) {
    *out << c.name;
}

class PeerEnd : public ConnectionEvents, public testing::WithParamInterface<PeerEndCase> {};

// The peer sends far more than one read takes and ends while all of it still
// waits: its end is known at once, and reported once, after every message
// that came before an orderly close (and the bytes without a NUL as a last
// one), read at most 512 bytes at a time: each read of these short messages
// completes some.
TEST_P(PeerEnd, IsKnownAtOnceAndReportedOnceAfterEveryByteBeforeIt) {
    ReadingRound round;
    if (GetParam().inRound) connection->ReadIn(round);
    std::string sent;
    std::vector<std::string> expected{"established"};
    for (int i = 0; i < 300; ++i) {
        const std::string text = "message " + std::to_string(i);
        sent += text + '\0';
        expected.push_back("message:" + text);
    }
    sent += "no NUL";
    expected.push_back("message:no NUL");
    expected.push_back("closed");
    ASSERT_TRUE(far.Write(sent));
    if (GetParam().reset) {
        far.Reset();
    } else {
        far.Close();
    }
    ASSERT_TRUE(WaitForHangUp(*connection));
    EXPECT_TRUE(connection->IsClosedByPeer());

    ASSERT_TRUE(reports.WaitFor("closed"));
    RunEventsFor(100ms);
    EXPECT_EQ(std::count(reports.all.begin(), reports.all.end(), "closed"), 1);
    EXPECT_EQ(reports.all.back(), "closed");
    if (!GetParam().reset) {
        EXPECT_EQ(reports.all, expected);
    }
    if (!GetParam().reset) {
        EXPECT_GE(reports.messageReports, static_cast<int>(sent.size()) / Connection::kReadBytes);
    }
    EXPECT_TRUE(connection->IsClosedByPeer());
    EXPECT_EQ(connection->PeerAddress(), "127.0.0.1") << "the address stays known";
}

INSTANTIATE_TEST_SUITE_P(Ends, PeerEnd,
                         testing::Values(PeerEndCase{"Orderly", false, false},
                                         PeerEndCase{"Reset", true, false},
                                         PeerEndCase{"OrderlyInARound", false, true},
                                         PeerEndCase{"ResetInARound", true, true}),
                         [](const testing::TestParamInfo<PeerEndCase>& info) {
                             return std::string(info.param.name);
                         });

// SIGPIPE would end the process at a send to a peer that has gone.
TEST_F(ConnectionEvents, SendingToAPeerThatHasGoneRaisesNoSignalAndEndsInClosed) {
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
    ASSERT_EQ(current.sa_handler, SIG_DFL) << "this test relies on SIGPIPE ending the process";
    far.Reset();
    ASSERT_TRUE(RunEventsUntil([&] {
        connection->SendText("still there?");
        return reports.Has("closed");
    }));
    EXPECT_FALSE(connection->SendText("after the end")) << "nothing is queued after the end";
}

struct CloseCase {
    const char* name;
    const char* closeOn;  // the report inside which the owner closes it
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class CloseInside : public testing::TestWithParam<CloseCase> {};

// The owner closes and deletes the connection from inside one report while
// more is due behind it (messages and the close behind the connect, the
// close behind the messages): nothing more is reported, and nothing touches
// the connection afterwards (the address sanitizer would tell).
TEST_P(CloseInside, NothingIsReportedAfterwards) {
    FarEnd far;
    auto* connection = new Connection;
    Reports reports(*connection);
    bool closed = false;
    size_t reportsAtClose = 0;
    reports.react = [&](const std::string& report) {
        if (report != GetParam().closeOn || closed) return;
        closed = true;
        reportsAtClose = reports.all.size();
        connection->Close();
        connection->deleteLater();
    };
    ASSERT_TRUE(connection->ConnectTo("127.0.0.1", static_cast<quint16>(far.port), ""));
    ASSERT_TRUE(far.Accept());
    ASSERT_TRUE(far.Write("first\0second\0"s));
    far.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return closed; }));
    RunEventsFor(200ms);
    EXPECT_EQ(reports.all.size(), reportsAtClose);
}

INSTANTIATE_TEST_SUITE_P(Reports, CloseInside,
                         testing::Values(CloseCase{"Established", "established"},
                                         CloseCase{"Messages", "messages"},
                                         CloseCase{"Closed", "closed"}),
                         [](const testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.name);
                         });

// Closed outside its reports while its messages and the peer's close are
// due, or right after a connect whose refusal is due, it hears nothing more.
TEST(ConnectionClose, NothingDueIsReportedAfterClose) {
    FarEnd far;
    Connection talking, refused;
    Reports talkingReports(talking), refusedReports(refused);
    ASSERT_TRUE(talking.ConnectTo("127.0.0.1", static_cast<quint16>(far.port), ""));
    ASSERT_TRUE(far.Accept());
    ASSERT_TRUE(talkingReports.WaitFor("established"));
    ASSERT_TRUE(far.Write("late\0"s));
    far.Close();
    ASSERT_TRUE(WaitForHangUp(talking));
    talking.Close();
    ASSERT_TRUE(refused.ConnectTo("127.0.0.1", static_cast<quint16>(ClosedLoopbackPort()), ""));
    refused.Close();
    RunEventsFor(300ms);
    EXPECT_EQ(talkingReports.all, std::vector<std::string>{"established"});
    EXPECT_TRUE(refusedReports.all.empty());
}

TEST(ConnectionConnect, RefusalArrivesOnceFromTheEventLoop) {
    Connection connection;
    Reports reports(connection);
    ASSERT_TRUE(connection.ConnectTo("127.0.0.1", static_cast<quint16>(ClosedLoopbackPort()), ""));
    EXPECT_TRUE(reports.all.empty()) << "the outcome never arrives inside ConnectTo";
    ASSERT_TRUE(RunEventsUntil([&] { return !reports.all.empty(); }));
    RunEventsFor(200ms);
    EXPECT_EQ(reports.all, std::vector<std::string>{"failed"});
}

// The port starts listening after the refusal came back but before the
// event loop has seen it: the connect was refused, and it is not tried
// again (which would list a peer twice that the scan did not find).
TEST(ConnectionConnect, ARefusalIsFinalAndTheConnectIsNotTriedAgain) {
    const int port = ClosedLoopbackPort();
    Connection connection;
    Reports reports(connection);
    ASSERT_TRUE(connection.ConnectTo("127.0.0.1", static_cast<quint16>(port), ""));
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_in address = IPv4Address("127.0.0.1", port);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return !reports.all.empty(); }));
    RunEventsFor(100ms);
    EXPECT_EQ(reports.all, std::vector<std::string>{"failed"});
    EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "a second connect came";
    close(listener);
}

// A host name is looked up beside the event loop; one that cannot be found
// is a connect that could not be started. A label longer than 63
// characters is refused by the resolver itself, without asking any name
// server.
TEST(ConnectionConnect, HostNamesAreLookedUpAndUnknownOnesAreNotStarted) {
    FarEnd far;
    Connection named, unknown;
    Reports namedReports(named), unknownReports(unknown);
    ASSERT_TRUE(named.ConnectTo("localhost", static_cast<quint16>(far.port), ""));
    ASSERT_TRUE(namedReports.WaitFor("established"));
    EXPECT_EQ(named.PeerAddress(), "127.0.0.1");

    ASSERT_TRUE(
        unknown.ConnectTo(QString(70, 'x') + ".invalid", static_cast<quint16>(far.port), ""));
    ASSERT_TRUE(RunEventsUntil([&] { return !unknownReports.all.empty(); }));
    RunEventsFor(100ms);
    EXPECT_EQ(unknownReports.all, std::vector<std::string>{"not started"});
}

TEST(ConnectionConnect, NeedsAnUnusedConnectionAndAnIPv4BindAddress) {
    FarEnd far;
    const auto port = static_cast<quint16>(far.port);
    Connection badBind, twice;
    Reports badBindReports(badBind), twiceReports(twice);
    EXPECT_FALSE(badBind.ConnectTo("127.0.0.1", port, "not an address"));
    EXPECT_FALSE(badBind.ConnectTo("127.0.0.1", port, "::1"));
    ASSERT_TRUE(twice.ConnectTo("127.0.0.1", port, "127.0.0.1"));
    EXPECT_FALSE(twice.ConnectTo("127.0.0.1", port, "127.0.0.1")) << "a second connect";
    ASSERT_TRUE(twiceReports.WaitFor("established"));
    RunEventsFor(100ms);
    EXPECT_EQ(twiceReports.all, std::vector<std::string>{"established"});
    EXPECT_TRUE(badBindReports.all.empty());
}

// Outcomes that the system knows inside the connect call arrive once, from
// the event loop, and never after Close or deletion.
TEST(ConnectionConnect, OutcomeKnownAtOnceArrivesLaterAndCloseCancelsIt) {
    Connection reported, closed;
    auto deleted = std::make_unique<Connection>();
    Reports reportedReports(reported), closedReports(closed);
    {
        IsolatedNetwork network;
        if (!network.Inside()) GTEST_SKIP() << "no network namespace can be made here";
        for (Connection* connection : {&reported, &closed, deleted.get()}) {
            EXPECT_TRUE(connection->ConnectTo("198.51.100.1", 9, ""));
        }
        ASSERT_TRUE(network.Leave());
    }
    closed.Close();
    deleted.reset();
    EXPECT_TRUE(reportedReports.all.empty());
    ASSERT_TRUE(RunEventsUntil([&] { return !reportedReports.all.empty(); }));
    RunEventsFor(200ms);
    EXPECT_EQ(reportedReports.all, std::vector<std::string>{"failed"});
    EXPECT_TRUE(closedReports.all.empty());
}

}  // namespace
