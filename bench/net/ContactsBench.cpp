// The processor time that listing one more contact, and taking one out,
// costs while the contact window is shown, when it lists 10 contacts and when
// it lists 2,000: the whole of it (from the peer's connect until the window
// has laid out and painted), the list's own part (a line added or taken out,
// laid out and painted), and one turn of the event loop with nothing to do,
// which polls every connection's descriptor. Each peer is a plain socket of
// this process bound to a loopback address of its own (127.1.x.y), so every
// contact is a peer of its own and no bound on connections per address is met.

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QTimer>
#include <ctime>
#include <string>
#include <vector>

#include "bench/net/BenchApp.h"
#include "bench/net/LoneInstance.h"
#include "bench/net/Measure.h"
#include "bench/net/Report.h"
#include "tests/support/EventLoop.h"

namespace {

constexpr int kSamples = 40;
constexpr int kBatch = 50;
constexpr auto kGuard = std::chrono::seconds(20);
constexpr auto kSettle = std::chrono::milliseconds(30);

sockaddr_in PeerAddress(int index) {
    sockaddr_in address = LoopbackAddress(0, 0);
    address.sin_addr.s_addr = htonl((127u << 24) | (1u << 16) | static_cast<uint32_t>(index + 1));
    return address;
}

class Contacts {
  public:
    explicit Contacts(LoneInstance& lone) : m_lone(lone) {}
    ~Contacts() {
        for (int fd : m_peers) close(fd);
    }
    Contacts(const Contacts&) = delete;
    Contacts& operator=(const Contacts&) = delete;

    size_t Listed() const { return m_lone.instance.Window().Contacts().Count(); }

    void Connect() {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const sockaddr_in own = PeerAddress(static_cast<int>(m_peers.size()) + m_closed);
        const sockaddr_in target = LoopbackAddress(LoneInstance::kHost, m_lone.port);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0) Fail("bind failed");
        connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        m_peers.push_back(fd);
    }
    void Grow(size_t count) {
        while (m_peers.size() < count) {
            for (int i = 0; i < kBatch && m_peers.size() < count; ++i) Connect();
            AwaitOrFail([&] { return Listed() == m_peers.size(); }, "peers were not listed",
                        kGuard);
        }
        RunEventsFor(kSettle);
    }
    // Processor time from the connect until the contact is listed and the
    // window has laid out and painted it.
    double AddOne() {
        const double before = CpuSeconds();
        Connect();
        AwaitOrFail([&] { return Listed() == m_peers.size(); }, "a peer was not listed", kGuard);
        RunEventsFor(kSettle);
        return (CpuSeconds() - before) * 1e6;
    }
    // The same for the oldest contact leaving: its line is the list's first.
    double RemoveOne() {
        const double before = CpuSeconds();
        close(m_peers.front());
        m_peers.erase(m_peers.begin());
        ++m_closed;
        AwaitOrFail([&] { return Listed() == m_peers.size(); }, "a peer was not removed", kGuard);
        RunEventsFor(kSettle);
        return (CpuSeconds() - before) * 1e6;
    }

  private:
    LoneInstance& m_lone;
    std::vector<int> m_peers;
    int m_closed = 0;
};

double ThreadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The list's own work for one line: added at the end (or the first taken
// out), laid out and painted, as the contact window's list box does it. The
// rows are the contact window's, so what was added goes again and what was
// taken out comes back, untimed.
double ListLineCost(QListWidget& list, bool add) {
    QListWidgetItem* takenOut = nullptr;
    const double before = ThreadMicroseconds();
    if (add) {
        list.addItem(QStringLiteral("127.1.255.255"));
    } else {
        takenOut = list.takeItem(0);
    }
    list.doItemsLayout();
    list.viewport()->repaint();
    const double cost = ThreadMicroseconds() - before;
    if (add) {
        delete list.takeItem(list.count() - 1);
    } else {
        list.insertItem(0, takenOut);
    }
    return cost;
}

// One turn of the event loop that only runs a zero-time timer.
double IdleTurnCost() {
    constexpr int kTurns = 1000;
    int turns = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++turns; });
    timer.start(0);
    const double before = ThreadMicroseconds();
    while (turns < kTurns) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return (ThreadMicroseconds() - before) / kTurns;
}

struct Costs {
    double add = 0;
    double remove = 0;
    double listAdd = 0;
    double listRemove = 0;
    double idleTurn = 0;
};

Costs MeasureAt(size_t contacts) {
    LoneInstance lone;
    lone.instance.Window().ComeBack();
    Contacts peers(lone);
    peers.Grow(contacts);
    QListWidget& list = lone.instance.Window().List();
    std::vector<double> adds, removes, listAdds, listRemoves;
    for (int i = 0; i < kSamples; ++i) {
        adds.push_back(peers.AddOne());
        removes.push_back(peers.RemoveOne());
        listAdds.push_back(ListLineCost(list, true));
        listRemoves.push_back(ListLineCost(list, false));
    }
    return {Percentile(adds, 0.5), Percentile(removes, 0.5), Percentile(listAdds, 0.5),
            Percentile(listRemoves, 0.5), IdleTurnCost()};
}

void PrintCosts(const std::string& measure, double many, double few, int decimals) {
    PrintRow(measure, "at 2,000: " + Format(many, decimals, "µs"),
             "at 10: " + Format(few, decimals, "µs"), "ratio " + Format(many / few, 2, ""));
}

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    const Costs few = MeasureAt(10);
    const Costs many = MeasureAt(2000);
    PrintCosts("Listing one more contact, window shown, processor time (median of 40)", many.add,
               few.add, 0);
    PrintCosts("Taking the first contact out, window shown, processor time (median of 40)",
               many.remove, few.remove, 0);
    PrintCosts("The list's own part: a line added, laid out and painted (median of 40)",
               many.listAdd, few.listAdd, 1);
    PrintCosts("The list's own part: the first line taken out, laid out and painted",
               many.listRemove, few.listRemove, 1);
    PrintCosts("One turn of the event loop with nothing to do (mean of 1,000)", many.idleTurn,
               few.idleTurn, 1);
}
