#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatWindow.h"
#include "chat/ChatWindows.h"
#include "chat/Transcript.h"
#include "chat/TranscriptBudget.h"
#include "net/ContactList.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"
#include "tests/support/Instances.h"
#include "tests/support/ReliabilityReport.h"
#include "tests/support/ShownEntries.h"
#include "ui/ContactWindow.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr const char* kInstanceAddress = "127.0.0.2";

// A plain socket that connects to the instance from an address of the
// test's choosing, as a peer host would.
class Caller {
  public:
    // Binding to port 0 lets the system choose the port, so many Callers can share one address.
    // The connect finishes in the kernel's listen queue, before the instance accepts, so it needs
    // no turn of the event loop.
    Caller(const char* from, int port) : m_socket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in local = IPv4Address(from, 0);
        sockaddr_in instance = IPv4Address(kInstanceAddress, port);
        EXPECT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        EXPECT_EQ(connect(m_socket, reinterpret_cast<sockaddr*>(&instance), sizeof instance), 0);
    }
    ~Caller() { close(m_socket); }
    // The destructor closes the socket, so a copy would close it twice.
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

    bool Write(const std::string& bytes) {
        return send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Ends what this side sends (the peer's FIN) and goes on reading.
    void HalfClose() { shutdown(m_socket, SHUT_WR); }
    // Whether the instance has closed this connection.
    bool WasClosed() {
        char byte = 0;
        const ssize_t result = recv(m_socket, &byte, 1, MSG_DONTWAIT);
        return result == 0 || (result < 0 && errno == ECONNRESET);
    }

  private:
    int m_socket;
};

class PeerBoundsTest : public testing::Test {
  protected:
    explicit PeerBoundsTest(size_t transcriptBudgetBytes = TranscriptBudget::kDefaultBudgetBytes)
        : m_port(FreeLoopbackPort()),
          m_settings(std::to_string(m_port) + " 2 1 127.0.0.\n"),
          m_instance(kInstanceAddress, transcriptBudgetBytes) {}

    ContactWindow& Window() { return m_instance.Window(); }
    size_t Listed() { return Window().Contacts().Count(); }

    // Members are initialized in this order, and the settings text contains m_port, so the port
    // must come first.
    int m_port;
    Recorder m_recorder;
    SettingsDirectory m_settings;
    Instance m_instance;
};

TEST_F(PeerBoundsTest, OneAddressHoldsAsManyConnectionsAsAPeerCanAndAnotherIsStillServed) {
    constexpr int kAttempts = 50;
    std::vector<std::unique_ptr<Caller>> flood;
    for (int i = 0; i < kAttempts; ++i) {
        flood.push_back(std::make_unique<Caller>("127.0.0.9", m_port));
    }
    const int kept = ContactList::kMaxConnectionsPerAddress;
    const auto open = [&] {
        std::vector<Caller*> callers;
        for (auto& caller : flood) {
            if (!caller->WasClosed()) callers.push_back(caller.get());
        }
        return callers;
    };
    ASSERT_TRUE(RunEventsUntil([&] { return open().size() == static_cast<size_t>(kept); }));
    EXPECT_EQ(Listed(), static_cast<size_t>(kept));
    EXPECT_EQ(m_instance.ContactLines(), std::vector<std::string>{"127.0.0.9"});
    EXPECT_EQ(m_recorder.Count("newClient.wav"), 1);

    Caller other("127.0.0.10", m_port);
    ASSERT_TRUE(other.Write("still heard"s + '\0'));
    ASSERT_TRUE(RunEventsUntil([&] { return m_instance.ChatTitled("127.0.0.10") != nullptr; }));
    EXPECT_EQ(ShownEntries(m_instance.ChatTitled("127.0.0.10")).back().text, "still heard");
    EXPECT_EQ(m_instance.ChatTitled("127.0.0.9"), nullptr);
    EXPECT_EQ(Listed(), static_cast<size_t>(kept) + 1);

    Caller returning("127.0.0.9", m_port);
    ASSERT_TRUE(RunEventsUntil([&] { return open().size() == static_cast<size_t>(kept) - 1; }));
    EXPECT_EQ(Listed(), static_cast<size_t>(kept) + 1);
    EXPECT_FALSE(returning.WasClosed()) << "the newest connection of an address is kept";
    ReportReliability("Fault", std::to_string(kAttempts) + " connections from one address at once",
                      std::to_string(kept) + " listed in one row, each older one closed for a " +
                          "newer; a peer at another address listed and its message shown");
}

// Connections from one address that each send NULs and half-close while the
// instance has not read them yet: at no moment does the address hold more
// than its open and its closed connections' bounds, and those kept go once
// their last messages are read. A peer at another address is served
// meanwhile.
TEST_F(PeerBoundsTest, HalfClosedConnectionsOfOneAddressAreBoundedAndGoOnceRead) {
    constexpr int kAttempts = 20;
    const size_t most = ContactList::kMaxConnectionsPerAddress + ContactList::kMaxClosingPerAddress;
    size_t mostListed = 0;
    QObject::connect(&Window().Contacts(), &ContactList::Added,
                     [&] { mostListed = std::max(mostListed, Listed()); });
    std::vector<std::unique_ptr<Caller>> siege;
    for (int i = 0; i < kAttempts; ++i) {
        siege.push_back(std::make_unique<Caller>("127.0.0.9", m_port));
        ASSERT_TRUE(siege.back()->Write(std::string(2048, '\0')));
        siege.back()->HalfClose();
    }
    Caller other("127.0.0.10", m_port);
    ASSERT_TRUE(other.Write("still heard"s + '\0'));
    ASSERT_TRUE(RunEventsUntil([&] { return m_instance.ChatTitled("127.0.0.10") != nullptr; }));
    EXPECT_EQ(ShownEntries(m_instance.ChatTitled("127.0.0.10")).back().text, "still heard");

    ASSERT_TRUE(RunEventsUntil([&] {
        return std::all_of(siege.begin(), siege.end(), [](auto& c) { return c->WasClosed(); });
    }));
    ASSERT_TRUE(RunEventsUntil([&] { return Listed() == 1; })) << "read out, they go";
    EXPECT_LE(mostListed, most + 1) << "with the other peer's one";
    EXPECT_EQ(m_instance.ContactLines(), std::vector<std::string>{"127.0.0.10"});
    ReportReliability("Fault",
                      std::to_string(kAttempts) +
                          " connections from one address, each sending 2,048 NULs and "
                          "half-closing before it is read",
                      "at most " + std::to_string(mostListed) +
                          " listed at once with a peer at another address, whose message was "
                          "shown; every one closed once read or made room");
}

// Many connections flood empty messages at once: no turn of the event loop
// hands on more than the round's messages (counted between the ticks of a
// zero-interval timer, which fires once a turn), and a peer whose window is
// open has its messages shown in order while most of the flood still waits.
TEST_F(PeerBoundsTest, ATurnHandsOnABoundedShareOfAFloodAndAnotherPeerIsShownMeanwhile) {
    constexpr int kFlooders = 60;
    constexpr int kEach = 8192;
    int thisTurn = 0, mostInATurn = 0, shownInAll = 0;
    QObject::connect(&Window().Contacts(), &ContactList::Added, [&](Connection* connection) {
        QObject::connect(connection, &Connection::MessagesArrived,
                         [&](Connection*, const QList<QByteArray>& messages) {
                             thisTurn += static_cast<int>(messages.size());
                             shownInAll += static_cast<int>(messages.size());
                         });
    });
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout,
                     [&] { mostInATurn = std::max(mostInATurn, std::exchange(thisTurn, 0)); });
    turns.start();
    Caller honest("127.0.0.10", m_port);
    ASSERT_TRUE(honest.Write("hello"s + '\0'));
    ASSERT_TRUE(
        RunEventsUntil([&] { return ShownEntryCount(m_instance.ChatTitled("127.0.0.10")) == 1; }));
    std::vector<std::unique_ptr<Caller>> flood;
    for (int i = 0; i < kFlooders; ++i) {
        const std::string address = "127.0.1." + std::to_string(10 + i / 3);
        flood.push_back(std::make_unique<Caller>(address.c_str(), m_port));
        ASSERT_TRUE(flood.back()->Write(std::string(kEach, '\0')));
    }
    ASSERT_TRUE(RunEventsUntil([&] { return Listed() == kFlooders + 1; }));
    ASSERT_TRUE(honest.Write("one"s + '\0' + "two" + '\0' + "three" + '\0'));
    ASSERT_TRUE(
        RunEventsUntil([&] { return ShownEntryCount(m_instance.ChatTitled("127.0.0.10")) == 4; }));
    EXPECT_LT(shownInAll, kFlooders * kEach / 2) << "the other peer waited for the flood";
    std::vector<std::string> texts;
    for (const ShownEntry& entry : ShownEntries(m_instance.ChatTitled("127.0.0.10"))) {
        texts.push_back(entry.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"hello", "one", "two", "three"}));
    EXPECT_LE(mostInATurn, ReadingRound::kMessagesPerTurn);
    EXPECT_GT(mostInATurn, 0);
    ReportReliability("Load",
                      std::to_string(kFlooders) + " connections from 20 addresses flood " +
                          WithThousands(kEach) + " empty messages each; another peer writes 3",
                      "at most " + std::to_string(mostInATurn) +
                          " handed on in one turn of the event loop; the other peer's 3 shown "
                          "in order after " +
                          WithThousands(static_cast<std::uint64_t>(shownInAll) - 4) +
                          " of the flood");
}

// A budget of 400 short entries beside the windows' own cost, so that a
// flood reaches it quickly.
constexpr size_t kBudgetEntries = 400;

size_t SmallBudget(size_t windows) {
    return windows * TranscriptBudget::kWindowBytes +
           kBudgetEntries * TranscriptBudget::MessageCost(8);
}

class SmallBudgetTest : public PeerBoundsTest {
  protected:
    explicit SmallBudgetTest(size_t windows = 2) : PeerBoundsTest(SmallBudget(windows)) {}
};

// A flood in one window gives up that window's oldest entries; a quiet
// window keeps all of its own. The newest entries stay whole and in order,
// and the first line says how many went. Closing the flooded window and
// letting the flood open it again does not get past the budget.
TEST_F(SmallBudgetTest, FloodedWindowGivesUpItsOldestEntriesWithinTheBudget) {
    constexpr int kFlood = 3000;
    const size_t budget = SmallBudget(2);
    Caller quiet("127.0.0.20", m_port);
    Caller flooder("127.0.0.21", m_port);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(quiet.Write("quiet " + std::to_string(i) + '\0'));
    ASSERT_TRUE(
        RunEventsUntil([&] { return ShownEntryCount(m_instance.ChatTitled("127.0.0.20")) == 20; }));

    auto floodText = [](int i) { return "f" + std::to_string(100000 + i); };
    std::string bytes;
    for (int i = 0; i < kFlood; ++i) bytes += floodText(i) + '\0';
    ASSERT_TRUE(flooder.Write(bytes));
    auto flooded = [&] { return m_instance.ChatTitled("127.0.0.21"); };
    ASSERT_TRUE(RunEventsUntil([&] {
        return flooded() != nullptr && !ShownEntries(flooded()).empty() &&
               ShownEntries(flooded()).back().text == floodText(kFlood - 1);
    }));

    const std::vector<ShownEntry> kept = ShownEntries(flooded());
    ASSERT_LT(kept.size(), static_cast<size_t>(kFlood));
    const int removed = kFlood - static_cast<int>(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(kept[i].text, floodText(removed + static_cast<int>(i))) << "entry " << i;
    }
    const std::string transcript = Instance::TranscriptText(*flooded());
    EXPECT_EQ(transcript.substr(0, transcript.find('\n')),
              std::to_string(removed) + " earlier messages were removed to save memory.");
    EXPECT_TRUE(LastLineInView(flooded()->TranscriptView())) << "the newest entry is in view";
    EXPECT_EQ(ShownEntryCount(m_instance.ChatTitled("127.0.0.20")), 20u);
    EXPECT_LE(Window().Chats().Budget().TotalBytes(), budget);

    QTest::keyClick(flooded(), Qt::Key_Escape);
    ASSERT_TRUE(RunEventsUntil([&] { return flooded() == nullptr; }));
    ASSERT_TRUE(flooder.Write(bytes));
    ASSERT_TRUE(RunEventsUntil([&] {
        return flooded() != nullptr && ShownEntries(flooded()).size() > 1 &&
               ShownEntries(flooded()).back().text == floodText(kFlood - 1);
    }));
    EXPECT_LE(Window().Chats().Budget().TotalBytes(), budget);
    EXPECT_EQ(ShownEntryCount(m_instance.ChatTitled("127.0.0.20")), 20u);
    ReportReliability("Load",
                      "one peer floods " + WithThousands(kFlood) +
                          " messages, closes its window and floods again, into a transcript "
                          "budget of " +
                          WithThousands(kBudgetEntries) + " entries, beside a quiet window",
                      "the flooded window kept its newest " + WithThousands(kept.size()) +
                          " in order, its first line said " + WithThousands(removed) +
                          " had gone; the quiet window kept all 20; the budget held after the "
                          "window was opened again");
}

// Many peers flooding at once, each in a window of its own: the windows'
// own cost is charged too, so what the windows show stays within the budget
// however many there are, and a quiet window, which holds less than a fair
// share, keeps its conversation while the flooders pay.
constexpr int kFlooders = 24;

class ManyFloodersTest : public SmallBudgetTest {
  protected:
    ManyFloodersTest() : SmallBudgetTest(kFlooders + 1) {}

    static std::string FloodText(int i) { return "f" + std::to_string(100000 + i); }
    ChatWindow* Flooded(int i) { return m_instance.ChatTitled(FlooderAddress(i)); }
    static std::string FlooderAddress(int i) { return "127.0.0." + std::to_string(30 + i); }
};

TEST_F(ManyFloodersTest, EachWindowIsChargedAndTheQuietOneKeepsItsEntries) {
    constexpr int kFlood = 100;
    constexpr size_t kQuiet = 10;
    Caller quiet("127.0.0.20", m_port);
    for (size_t i = 0; i < kQuiet; ++i) {
        ASSERT_TRUE(quiet.Write("quiet " + std::to_string(i) + '\0'));
    }
    ASSERT_TRUE(RunEventsUntil(
        [&] { return ShownEntryCount(m_instance.ChatTitled("127.0.0.20")) == kQuiet; }));
    std::string bytes;
    for (int i = 0; i < kFlood; ++i) bytes += FloodText(i) + '\0';
    std::vector<std::unique_ptr<Caller>> flooders;
    for (int i = 0; i < kFlooders; ++i) {
        flooders.push_back(std::make_unique<Caller>(FlooderAddress(i).c_str(), m_port));
        ASSERT_TRUE(flooders.back()->Write(bytes));
    }
    auto newestShown = [&](int i) {
        return Flooded(i) != nullptr && !ShownEntries(Flooded(i)).empty() &&
               ShownEntries(Flooded(i)).back().text == FloodText(kFlood - 1);
    };
    ASSERT_TRUE(RunEventsUntil([&] {
        for (int i = 0; i < kFlooders; ++i) {
            if (!newestShown(i)) return false;
        }
        return true;
    }));

    size_t shown = kQuiet;
    for (int i = 0; i < kFlooders; ++i) shown += ShownEntries(Flooded(i)).size();
    EXPECT_LE((kFlooders + 1) * TranscriptBudget::kWindowBytes +
                  shown * TranscriptBudget::MessageCost(FloodText(0).size()),
              SmallBudget(kFlooders + 1))
        << shown << " entries shown in " << kFlooders + 1 << " windows";
    EXPECT_EQ(ShownEntryCount(m_instance.ChatTitled("127.0.0.20")), kQuiet);
    ReportReliability("Load",
                      std::to_string(kFlooders) + " peers flood " + WithThousands(kFlood) +
                          " messages each into a budget of " + std::to_string(kFlooders + 1) +
                          " windows and " + WithThousands(kBudgetEntries) +
                          " entries, beside a quiet window",
                      "every flooded window shows its newest message; " + WithThousands(shown) +
                          " entries shown in all, within the budget with each window charged; "
                          "the quiet window kept all " +
                          std::to_string(kQuiet));
}

// The budget's own arithmetic: the largest transcript pays, down to 15/16 of
// the budget, counting notice lines as paragraphs but not as messages, and
// never gives up its newest entry.
TEST(TranscriptBudgetTest, TheLargestTranscriptGivesUpItsOldestEntries) {
    const size_t entry = TranscriptBudget::MessageCost(0);
    int quiet = 0, flooded = 0;
    TranscriptBudget budget(16 * entry);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(budget.AddMessage(&quiet, 0, 2));
    EXPECT_FALSE(budget.AddNotice(&flooded, 0));
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(budget.AddMessage(&flooded, 0, 2));
    EXPECT_EQ(budget.TotalBytes(), 16 * entry) << "exactly the budget is within it";

    const std::optional<TranscriptBudget::Trim> trim = budget.AddMessage(&flooded, 0, 2);
    ASSERT_TRUE(trim);
    EXPECT_EQ(trim->transcript, &flooded);
    EXPECT_EQ(trim->messages, 1);
    EXPECT_EQ(trim->paragraphs, 3);
    EXPECT_EQ(budget.TotalBytes(), 15 * entry);

    budget.Forget(&flooded);
    EXPECT_EQ(budget.TotalBytes(), 4 * entry);

    TranscriptBudget small(16 * entry);
    EXPECT_FALSE(small.AddMessage(&flooded, 40 * entry, 2)) << "the newest entry must stay";
}

// The largest transcript pays only down to what the next largest holds, at
// least one entry each time: a conversation that has grown past a flooded
// window keeps as much as it does instead of all but its newest entry, and
// the flood then pays for itself, entry by entry, within the budget.
TEST(TranscriptBudgetTest, TheLargestPaysDownToTheNextLargestOnly) {
    const size_t entry = TranscriptBudget::MessageCost(0);
    int honest = 0, flooded = 0, quiet = 0;
    TranscriptBudget budget(32 * entry);
    for (int i = 0; i < 15; ++i) EXPECT_FALSE(budget.AddMessage(&flooded, 0, 2));
    EXPECT_FALSE(budget.AddMessage(&quiet, 0, 2));
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(budget.AddMessage(&honest, 0, 2));

    const std::optional<TranscriptBudget::Trim> first = budget.AddMessage(&honest, 0, 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->transcript, &honest);
    EXPECT_EQ(first->messages, 2) << "down to the flooded window's 15, not to 15/16 of the budget";

    int trimmed = 0;
    for (int i = 0; i < 40; ++i) {
        const std::optional<TranscriptBudget::Trim> flood = budget.AddMessage(&flooded, 0, 2);
        if (flood) {
            EXPECT_EQ(flood->transcript, &flooded) << i;
            trimmed += flood->messages;
        }
        EXPECT_LE(budget.TotalBytes(), budget.BudgetBytes()) << i;
    }
    EXPECT_EQ(trimmed, 40) << "the flood pays for every entry it adds";
}

// What a window costs empty is charged while it is open and never trimmed:
// a window opened past the budget makes the transcript whose entries hold
// the most pay, and a budget that the windows alone fill trims nothing.
TEST(TranscriptBudgetTest, WindowsAreChargedAndTheirEntriesPay) {
    const size_t entry = TranscriptBudget::MessageCost(0);
    const size_t window = TranscriptBudget::kWindowBytes;
    int quiet = 0, flooded = 0, newest = 0;
    TranscriptBudget budget(3 * window + 16 * entry);
    EXPECT_FALSE(budget.AddWindow(&quiet));
    EXPECT_FALSE(budget.AddWindow(&flooded));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(budget.AddMessage(&quiet, 0, 2));
    for (int i = 0; i < 13; ++i) EXPECT_FALSE(budget.AddMessage(&flooded, 0, 2));
    EXPECT_EQ(budget.TotalBytes(), 2 * window + 17 * entry);

    const std::optional<TranscriptBudget::Trim> trim = budget.AddWindow(&newest);
    ASSERT_TRUE(trim);
    EXPECT_EQ(trim->transcript, &flooded);
    EXPECT_LE(budget.TotalBytes(), budget.BudgetBytes());

    budget.Forget(&flooded);
    EXPECT_EQ(budget.TotalBytes(), 2 * window + 4 * entry);

    TranscriptBudget windowsOnly(window);
    EXPECT_FALSE(windowsOnly.AddWindow(&quiet));
    EXPECT_FALSE(windowsOnly.AddWindow(&flooded)) << "nothing to trim";
}

}  // namespace
