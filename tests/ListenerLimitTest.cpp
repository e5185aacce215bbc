#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QSignalSpy>

#include "net/Connection.h"
#include "net/ContactList.h"
#include "net/DescriptorReserve.h"
#include "net/Listener.h"
#include "tests/support/DescriptorLimit.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"
#include "tests/support/ProcessorTime.h"

extern char** environ;

using namespace std::chrono_literals;

// Connections keep a reserve of descriptors free for the program's own
// needs, and a listener out of descriptors neither spins on a waiting
// connection nor stops accepting. This binary also serves as the child process of the
// last test: started with kChildVariable set, it runs one scenario at the
// hard descriptor limit, prints one report line and exits before any test
// runs.

namespace {

constexpr const char* kChildVariable = "KESTROVA_ACCEPT_LIMIT_CHILD";
constexpr const char* kReportPrefix = "accept-limit:";

// A listener on 127.0.0.1 whose contact list counts what it lists; out of
// descriptors it makes room as dropPending does.
class CountingListener {
  public:
    explicit CountingListener(
        Listener::PendingDrop dropPending = &DescriptorReserve::DropPendingConnection)
        : m_listener(m_contacts, nullptr, dropPending) {
        QObject::connect(&m_contacts, &ContactList::Added, [this] { ++listed; });
        EXPECT_FALSE(m_listener.Listen("127.0.0.1", 0));
    }
    quint16 Port() const { return m_listener.serverPort(); }
    Listener& Server() { return m_listener; }

    int listed = 0;

  private:
    ContactList m_contacts;
    Listener m_listener;
};

int ConnectBlocking(std::uint16_t port) {
    const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in target = IPv4Address("127.0.0.1", port);
    if (peer >= 0 &&
        connect(peer, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        close(peer);
        return -1;
    }
    return peer;
}

// Whether the peer's connection has been closed by the far end.
bool PeerWasDropped(int peer) {
    char byte = 0;
    const ssize_t result = recv(peer, &byte, 1, MSG_DONTWAIT);
    return result == 0 || (result < 0 && errno == ECONNRESET);
}

// A socket opened inside the reserve is closed again at once: the connect
// is not started while descriptors are still free, and the open ones are as
// before.
TEST(ConnectionReserve, ConnectFailsInsideTheReserveAndLeavesNothingOpen) {
    constexpr size_t kRoom = 4;
    CountingListener listener;
    Connection first;
    ASSERT_TRUE(first.ConnectTo("127.0.0.1", listener.Port(), ""))
        << "the spare is held from the first socket on";
    std::vector<std::unique_ptr<Connection>> opened;
    bool failed = false;
    int openBefore = -1, openAfter = -1;
    bool freeAfterFailure = false;
    {
        DescriptorLimit limit(DescriptorReserve::Reserved() + static_cast<int>(kRoom));
        while (!failed && opened.size() <= kRoom) {
            auto connection = std::make_unique<Connection>();
            openBefore = DescriptorReserve::OpenDescriptors();
            failed = !connection->ConnectTo("127.0.0.1", listener.Port(), "");
            if (!failed) opened.push_back(std::move(connection));
        }
        openAfter = DescriptorReserve::OpenDescriptors();
        const int extra = open("/dev/null", O_RDONLY | O_CLOEXEC);
        freeAfterFailure = extra >= 0;
        if (extra >= 0) close(extra);
    }
    EXPECT_TRUE(failed);
    EXPECT_GE(opened.size(), 1u);
    EXPECT_LE(opened.size(), kRoom) << "a socket was kept inside the reserve";
    EXPECT_EQ(openAfter, openBefore) << "the refused socket stayed open";
    EXPECT_TRUE(freeAfterFailure) << "the failure came at the hard limit, not at the reserve";

    Connection afterwards;
    EXPECT_TRUE(afterwards.ConnectTo("127.0.0.1", listener.Port(), ""))
        << "once descriptors are free again";
}

// A connection that would take a descriptor of the reserve is closed
// unseen, and the listener accepts the next one once there is room again.
TEST(ListenerReserve, AcceptInsideTheReserveClosesTheWaitingConnection) {
    CountingListener listener;
    const int waiting = ConnectBlocking(listener.Port());
    ASSERT_GE(waiting, 0);
    bool dropped = false;
    {
        DescriptorLimit limit(DescriptorReserve::Reserved());
        dropped = RunEventsUntil([&] { return PeerWasDropped(waiting); });
    }
    EXPECT_TRUE(dropped);
    EXPECT_EQ(listener.listed, 0);
    close(waiting);

    const int later = ConnectBlocking(listener.Port());
    ASSERT_GE(later, 0);
    EXPECT_TRUE(RunEventsUntil([&] { return listener.listed == 1; }));
    close(later);
}

// Takes every descriptor that the limit leaves.
std::vector<int> TakeEveryDescriptorLeft() {
    std::vector<int> taken;
    for (int fd = open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0;
         fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) {
        taken.push_back(fd);
    }
    return taken;
}

// Runs the event loop for this long, with no wake-ups of its own.
void RunQuietly(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// A listener whose spare could not be opened again has no way to make room.
bool NoSpareToMakeRoom(int) {
    return false;
}

void RunChildScenario(bool keepSpare) {
    CountingListener listener(keepSpare ? &DescriptorReserve::DropPendingConnection
                                        : &NoSpareToMakeRoom);
    QSignalSpy acceptErrors(&listener.Server(), &QTcpServer::acceptError);
    const quint16 port = listener.Port();
    const int waiting = ConnectBlocking(port);
    // Room for the reserve that sockets keep free, so that the listener
    // accepts again once the test gives its descriptors back.
    DescriptorLimit limit(DescriptorReserve::Reserved() + 31);
    std::vector<int> taken = TakeEveryDescriptorLeft();
    const std::chrono::milliseconds cpuBefore = ProcessorTime();
    RunQuietly(1s);
    const long cpuUsed = static_cast<long>((ProcessorTime() - cpuBefore).count());
    const auto acceptCalls = static_cast<int>(acceptErrors.count());
    const bool dropped = PeerWasDropped(waiting);

    for (int fd : taken) close(fd);
    const int later = ConnectBlocking(port);
    const bool recovered = RunEventsUntil([&] { return listener.listed > 0; });
    std::printf("%s waiting=%d filled=%zu cpu_ms=%ld accept_calls=%d dropped=%d recovered=%d\n",
                kReportPrefix, waiting >= 0, taken.size(), cpuUsed, acceptCalls, dropped,
                recovered);
    std::fflush(stdout);
    close(later);
    close(waiting);
}

class ChildScenario : public testing::Environment {
  public:
    void SetUp() override {
        const char* mode = std::getenv(kChildVariable);
        if (mode == nullptr) return;
        RunChildScenario(std::string(mode) == "spare");
        std::_Exit(0);
    }
};

const testing::Environment* const g_childScenario =
    testing::AddGlobalTestEnvironment(new ChildScenario);

struct ChildReport {
    std::string output;
    std::string line;
    long cpuMs = -1;
    int waiting = 0, acceptCalls = -1, dropped = -1, recovered = -1;
    size_t filled = 0;
};

// Reads the child's output until it ends; a child still silent after the
// guard time is killed.
std::string ReadWithGuard(int fd, pid_t child) {
    std::string output;
    char buffer[4096];
    pollfd readable{fd, POLLIN, 0};
    ssize_t count = 1;
    while (count > 0) {
        if (poll(&readable, 1, 60000) <= 0) {
            kill(child, SIGKILL);
            break;
        }
        count = read(fd, buffer, sizeof buffer);
        if (count > 0) output.append(buffer, static_cast<size_t>(count));
    }
    waitpid(child, nullptr, 0);
    return output;
}

ChildReport RunChild(const std::string& mode) {
    int pipeEnds[2];
    EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<std::string> variables{std::string(kChildVariable) + "=" + mode};
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.push_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe", filter = "--gtest_filter=*AcceptOutOfDescriptors.*";
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = -1;
    EXPECT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output = ReadWithGuard(pipeEnds[0], child);
    close(pipeEnds[0]);

    ChildReport report;
    report.output = output;
    const size_t start = output.find(kReportPrefix);
    if (start == std::string::npos) return report;
    report.line = output.substr(start, output.find('\n', start) - start);
    std::sscanf(report.line.c_str(),
                "accept-limit: waiting=%d filled=%zu cpu_ms=%ld accept_calls=%d dropped=%d "
                "recovered=%d",
                &report.waiting, &report.filled, &report.cpuMs, &report.acceptCalls,
                &report.dropped, &report.recovered);
    return report;
}

struct LimitCase {
    const char* mode;
    bool dropsTheWaitingConnection;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.mode;
}

class AcceptOutOfDescriptors : public testing::TestWithParam<LimitCase> {};

// Out of descriptors, a connection waits on the listener for a second. With
// the spare, the listener takes it and drops it; without, it rests between
// tries. It must neither spin on it (a busy-loop detector, not a speed
// target) nor stop accepting once descriptors are free again.
TEST_P(AcceptOutOfDescriptors, DoesNotSpinAndRecovers) {
    const ChildReport report = RunChild(GetParam().mode);
    ASSERT_FALSE(report.line.empty()) << "the child printed no report:\n" << report.output;
    SCOPED_TRACE(report.line);
    ASSERT_EQ(report.waiting, 1);
    ASSERT_GT(report.filled, 0u);
    EXPECT_LT(report.cpuMs, 300);
    EXPECT_GE(report.acceptCalls, 1);
    EXPECT_LT(report.acceptCalls, 20);
    EXPECT_EQ(report.dropped, GetParam().dropsTheWaitingConnection ? 1 : 0);
    EXPECT_EQ(report.recovered, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, AcceptOutOfDescriptors,
                         testing::Values(LimitCase{"spare", true}, LimitCase{"no_spare", false}),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                             return std::string(info.param.mode);
                         });

}  // namespace
