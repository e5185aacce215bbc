#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEvent>
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "net/Connection.h"
#include "net/ContactList.h"
#include "net/DescriptorReserve.h"
#include "net/DiscoveryScan.h"
#include "tests/support/DescriptorLimit.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"
#include "tests/support/Instances.h"
#include "ui/Tray.h"

// Runs in a network namespace of its own (see tests/CMakeLists.txt), so that
// the lookup of a target that is not an address cannot reach any resolver.

namespace {

using std::chrono::milliseconds;

// A plain listening socket that counts the connections made to it.
class CountingListener {
  public:
    CountingListener(const std::string& address, int port) {
        // Non-blocking, so that the accept loop in Accepted ends once no connection is waiting.
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sin = IPv4Address(address.c_str(), port);
        // A constructor cannot use ASSERT_EQ, so a failed bind is recorded and the test runs on.
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin), 0) << address;
        listen(m_fd, 16);
    }
    ~CountingListener() {
        // Accepted sockets stay open until here; closing them earlier would end connections that
        // the tests expect to remain listed.
        for (int fd : m_accepted) close(fd);
        close(m_fd);
    }
    // A copy would close the same descriptors a second time.
    CountingListener(const CountingListener&) = delete;
    CountingListener& operator=(const CountingListener&) = delete;

    // Takes in whatever is waiting and returns the total since the start, not just the new
    // arrivals, so it can be polled repeatedly.
    int Accepted() {
        for (int fd; (fd = accept(m_fd, nullptr, nullptr)) >= 0;) m_accepted.push_back(fd);
        return static_cast<int>(m_accepted.size());
    }

  private:
    int m_fd = -1;
    std::vector<int> m_accepted;
};

class ScanTest : public testing::Test {
  protected:
    void Configure(const std::string& rangeAndPrefix) {
        m_directory = std::make_unique<SettingsDirectory>(std::to_string(m_port) + " " +
                                                          rangeAndPrefix + "\n");
    }
    void Listen(std::initializer_list<const char*> addresses) {
        for (const char* address : addresses) {
            m_listeners.push_back(std::make_unique<CountingListener>(address, m_port));
        }
    }
    std::unique_ptr<Instance> StartAndScan() {
        return AwaitScan(std::make_unique<Instance>("127.0.0.2", TestDesktopWithTray(true)));
    }
    static std::unique_ptr<Instance> AwaitScan(std::unique_ptr<Instance> instance) {
        EXPECT_TRUE(RunEventsUntil([&] { return instance->HasScanned(); }));
        return instance;
    }
    DiscoveryScan::Range Range(int first, int last) const {
        return {QStringLiteral("127.0.0."), first, last, m_port};
    }
    std::vector<int> AcceptedCounts() {
        std::vector<int> counts;
        for (auto& listener : m_listeners) counts.push_back(listener->Accepted());
        return counts;
    }

    // Chosen once per test and shared by Configure and Listen; with different ports the scan would
    // miss the listeners.
    const int m_port = FreeLoopbackPort();
    Recorder m_recorder;
    std::unique_ptr<SettingsDirectory> m_directory;
    std::vector<std::unique_ptr<CountingListener>> m_listeners;
};

TEST_F(ScanTest, ConnectsToEveryHostOfTheRangeOnceAndNeverAgain) {
    Configure("10 11 127.0.0.");
    Listen({"127.0.0.10", "127.0.0.11"});
    auto instance = StartAndScan();
    EXPECT_TRUE(RunEventsUntil([&] { return AcceptedCounts() == std::vector<int>{1, 1}; }));
    EXPECT_TRUE(RunEventsUntil([&] { return instance->ContactLines().size() == 2; }));
    // Keeps running for 2.2 seconds after the contacts are listed, so that a repeated scan within
    // that time would raise a count above 1.
    RunEventsFor(milliseconds(2200));
    EXPECT_EQ(AcceptedCounts(), (std::vector<int>{1, 1}));
    EXPECT_TRUE(m_recorder.messageBoxes.empty());
}

TEST_F(ScanTest, EmptyRangeTriesNothing) {
    Configure("11 10 127.0.0.");
    Listen({"127.0.0.10", "127.0.0.11"});
    auto instance = StartAndScan();
    // There is no event to wait for when nothing should happen, so a fixed time is allowed for a
    // stray connection to arrive.
    RunEventsFor(milliseconds(300));
    EXPECT_EQ(AcceptedCounts(), (std::vector<int>{0, 0}));
    EXPECT_TRUE(m_recorder.messageBoxes.empty());
}

TEST_F(ScanTest, RangeOfOnlyTheOwnAddressTriesNothing) {
    Configure("2 2 127.0.0.");
    auto instance = StartAndScan();
    RunEventsFor(milliseconds(300));
    EXPECT_TRUE(instance->ContactLines().empty());
    EXPECT_TRUE(m_recorder.sounds.empty());
}

TEST_F(ScanTest, NoPassTargetsAnOwnAddress) {
    Listen({"127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13"});
    ContactList contacts;
    for (const DiscoveryScan::Pass pass :
         {DiscoveryScan::Pass::First, DiscoveryScan::Pass::Rescan}) {
        ASSERT_TRUE(DiscoveryScan(contacts).Run(Range(10, 13), "127.0.0.2",
                                                {"127.0.0.11", "127.0.0.13"}, pass));
    }
    EXPECT_TRUE(RunEventsUntil([&] { return contacts.Count() >= 2; }));
    EXPECT_EQ(AcceptedCounts(), (std::vector<int>{1, 0, 1, 0}));
}

// The second pass comes while the first one's connects are still under way
// (their outcomes wait for the event loop), the third once they are listed.
TEST_F(ScanTest, RescanConnectsOnlyWhereNoConnectionIsListedOrUnderWay) {
    Listen({"127.0.0.10", "127.0.0.11"});
    ContactList contacts;
    DiscoveryScan scan(contacts);
    ASSERT_TRUE(scan.Run(Range(10, 12), "127.0.0.2", {}, DiscoveryScan::Pass::First));
    ASSERT_TRUE(scan.Run(Range(10, 12), "127.0.0.2", {}, DiscoveryScan::Pass::Rescan));
    ASSERT_TRUE(RunEventsUntil([&] { return contacts.Count() >= 2; }));
    EXPECT_EQ(AcceptedCounts(), (std::vector<int>{1, 1}));
    Listen({"127.0.0.12"});
    ASSERT_TRUE(scan.Run(Range(10, 12), "127.0.0.2", {}, DiscoveryScan::Pass::Rescan));
    EXPECT_TRUE(RunEventsUntil([&] { return contacts.Count() >= 3; }));
    EXPECT_EQ(AcceptedCounts(), (std::vector<int>{1, 1, 1}));
}

// Two instances started together find each other from both sides, whichever
// connect arrives first.
TEST_F(ScanTest, FirstPassConnectsAlsoWhereAConnectionIsListed) {
    Listen({"127.0.0.10"});
    ContactList contacts;
    DiscoveryScan scan(contacts);
    ASSERT_TRUE(scan.Run(Range(10, 10), "127.0.0.2", {}, DiscoveryScan::Pass::First));
    ASSERT_TRUE(RunEventsUntil([&] { return contacts.Count() == 1; }));
    ASSERT_TRUE(scan.Run(Range(10, 10), "127.0.0.2", {}, DiscoveryScan::Pass::First));
    EXPECT_TRUE(RunEventsUntil([&] { return contacts.Count() >= 2; }));
    EXPECT_EQ(AcceptedCounts(), std::vector<int>{2});
}

// The window told that the network changed scans its range again and finds
// the peer that came meanwhile, without a second connection to the others.
TEST_F(ScanTest, NetworkChangeFindsTheNewPeerOnly) {
    Configure("10 12 127.0.0.");
    Listen({"127.0.0.10", "127.0.0.11"});
    auto instance = StartAndScan();
    ASSERT_TRUE(RunEventsUntil([&] { return instance->ContactLines().size() == 2; }));
    Listen({"127.0.0.12"});
    instance->Window().Discoverer().NetworkChanged();
    instance->Window().Discoverer().NetworkChanged();
    EXPECT_TRUE(RunEventsUntil([&] { return instance->ContactLines().size() == 3; }));
    EXPECT_EQ(AcceptedCounts(), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(m_recorder.messageBoxes.empty());
}

// The lookup of the target that is not an address runs beside the scan, and
// its failure is told once it is known.
TEST_F(ScanTest, UnresolvableTargetIsReportedOnceAndTheScanGoesOn) {
    // Targets: "127.0.0.1-1" (not an address, no such host), "127.0.0.10", "127.0.0.11".
    Configure("-1 1 127.0.0.1");
    Listen({"127.0.0.10", "127.0.0.11"});
    auto instance = StartAndScan();
    EXPECT_TRUE(RunEventsUntil([&] { return AcceptedCounts() == std::vector<int>{1, 1}; }));
    EXPECT_TRUE(RunEventsUntil([&] { return !m_recorder.messageBoxes.empty(); }));
    RunEventsFor(milliseconds(200));
    EXPECT_EQ(m_recorder.messageBoxes,
              std::vector<std::string>{"Failed to init connect for certain client socket"});
}

// Lowers the descriptor limit as the contact window hides for the scan,
// once the tray icon has taken what it needs, so that the descriptors left
// above the reserve make room for two of the scan's sockets only.
class LimitAtTheScan : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && !m_limit) {
            m_limit = std::make_unique<DescriptorLimit>(DescriptorReserve::Reserved() + 2);
        }
        return false;
    }
    void Lift() { m_limit.reset(); }

  private:
    std::unique_ptr<DescriptorLimit> m_limit;
};

TEST_F(ScanTest, SocketThatCannotBeCreatedStopsTheScanWhileEarlierConnectsGoOn) {
    Configure("10 14 127.0.0.");
    Listen({"127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14"});
    auto instance = std::make_unique<Instance>("127.0.0.2", TestDesktopWithTray(true));
    // The toolkit's first outgoing socket also opens what the toolkit keeps
    // for all later ones.
    Connection first;
    bool ended = false;
    QObject::connect(&first, &Connection::ConnectFailed, [&] { ended = true; });
    ASSERT_TRUE(first.ConnectTo("127.0.0.2", static_cast<quint16>(FreeLoopbackPort()), ""));
    ASSERT_TRUE(RunEventsUntil([&] { return ended; }));
    LimitAtTheScan limit;
    instance->Window().installEventFilter(&limit);
    instance = AwaitScan(std::move(instance));
    limit.Lift();
    EXPECT_EQ(m_recorder.messageBoxes,
              std::vector<std::string>{"Failed to create a client socket, will not ping the rest"});
    EXPECT_TRUE(RunEventsUntil([&] { return instance->ContactLines().size() == 2; }));
    RunEventsFor(milliseconds(200));
    EXPECT_EQ(AcceptedCounts(), (std::vector<int>{1, 1, 0, 0, 0}));
    EXPECT_EQ(instance->ContactLines(), (std::vector<std::string>{"127.0.0.10", "127.0.0.11"}));
}

}  // namespace
