#include <arpa/inet.h>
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
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/AsyncSocket.h"
#include "platform/backend/SocketReserve.h"
#include "tests/support/DescriptorLimit.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"
#include "tests/support/ProcessorTime.h"
#include "tests/support/SocketRecorder.h"

extern char** environ;

using namespace std::chrono_literals;

// This binary also serves as the child process of the test below: started
// with kChildVariable set, it runs one scenario with a low descriptor limit,
// prints one report line and exits before any test runs.

namespace {

constexpr const char* kChildVariable = "KESTROVA_ACCEPT_LIMIT_CHILD";
constexpr const char* kReportPrefix = "accept-limit:";

int ConnectBlocking(UINT port) {
    int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target = IPv4Address("127.0.0.1", static_cast<int>(port));
    if (peer >= 0 && connect(peer, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        close(peer);
        return -1;
    }
    return peer;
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

// Whether the connection that waited was taken and closed by the listener.
bool PeerWasDropped(int peer) {
    char byte = 0;
    ssize_t result = recv(peer, &byte, 1, MSG_DONTWAIT);
    return result == 0 || (result < 0 && errno == ECONNRESET);
}

// Runs the event loop for this long, with no wake-ups of its own.
void RunQuietly(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

void RunChildScenario(bool keepReserve) {
    SocketRecorder listener;
    UINT port = ListenOnLoopback(listener);
    int waiting = ConnectBlocking(port);
    if (!keepReserve) AfxSocketTerm();
    // Room for the reserve the layer keeps free, so that it accepts again
    // once the test gives its descriptors back.
    DescriptorLimit limit(ReservedDescriptors() + 31);
    std::vector<int> taken = TakeEveryDescriptorLeft();
    const std::chrono::milliseconds cpuBefore = ProcessorTime();
    RunQuietly(1s);
    const long cpuUsed = static_cast<long>((ProcessorTime() - cpuBefore).count());
    int acceptCalls = listener.Count(SocketEvent::Accept);
    bool dropped = PeerWasDropped(waiting);

    for (int fd : taken) close(fd);
    int later = ConnectBlocking(port);
    bool recovered = RunEventsUntil([&] { return !listener.accepted.empty(); });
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
        RunChildScenario(std::string(mode) == "reserve");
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
    size_t start = output.find(kReportPrefix);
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

// Out of descriptors, a connection waits on the listener for a second. The
// layer must neither spin on it (a busy-loop detector, not a speed target)
// nor stop accepting once descriptors are free again.
TEST_P(AcceptOutOfDescriptors, DoesNotSpinAndRecovers) {
    ChildReport report = RunChild(GetParam().mode);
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
                         testing::Values(LimitCase{"reserve", true},
                                         LimitCase{"no_reserve", false}),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                             return std::string(info.param.mode);
                         });

}  // namespace
