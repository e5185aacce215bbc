#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QPushButton>

#include "chat/ChatWindow.h"
#include "net/Connection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"
#include "tests/support/Instances.h"
#include "tests/support/LoopGapMeter.h"
#include "tests/support/ReliabilityReport.h"
#include "tests/support/ShownEntries.h"
#include "ui/ContactWindow.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kPeers = 50;
constexpr const char* kInstanceAddress = "127.0.0.2";
// Printable text, with characters that look like formatting among it.
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz ABC 0123456789 .,;:!?\\{}";

std::chrono::seconds ChurnTime() {
    const char* seconds = std::getenv("KESTROVA_CHURN_SECONDS");
    return std::chrono::seconds(seconds == nullptr ? 30 : std::atoi(seconds));
}

// Keeps at most four connections waiting to be accepted, so that the
// instance's listen queue (the system's maximum, net.core.somaxconn) does not
// fill even where that maximum is set low. A full queue makes the kernel
// answer with SYN cookies, and a connection completed from a cookie after its
// first data segment was dropped starts past those bytes: the peer's first
// bytes are lost in the kernel, before the program could read them. The peers
// take a place before they connect; the place is given back when the instance
// has listed the connection or the connect has failed.
class ConnectGate {
  public:
    static constexpr int kWaitingAtMost = 4;

    // Waits for a place until the time is up; false when none came.
    bool Enter(Clock::time_point until) {
        while (Clock::now() < until) {
            {
                std::lock_guard lock(m_mutex);
                if (m_entered - m_failed - m_accepted.load() < kWaitingAtMost) {
                    ++m_entered;
                    return true;
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    void ConnectFailed() {
        std::lock_guard lock(m_mutex);
        ++m_failed;
    }
    // Called from the event loop with the count of connections listed so far.
    void SetAccepted(int accepted) { m_accepted = accepted; }

  private:
    std::mutex m_mutex;
    int m_entered = 0;
    int m_failed = 0;
    std::atomic<int> m_accepted = 0;
};

// A scripted peer on a loopback address of its own: it connects, sends
// messages of random sizes, in one write, byte by byte or in random pieces,
// leaves and comes back until the time is up. Its messages carry a tag
// "p<peer>c<connection>m<message> " when they are long enough for one.
class ChurnPeer {
  public:
    ChurnPeer(int index, int port, ConnectGate& gate)
        : m_index(index), m_port(port), m_gate(gate), m_random(1000 + index) {}
    ~ChurnPeer() { Disconnect(); }

    std::string Address() const { return "127.0.0." + std::to_string(10 + m_index); }
    bool Connected() const { return m_socket >= 0; }
    int Connections() const { return m_connections; }
    const std::vector<std::string>& Sent() const { return m_sent; }

    // Peers join one after another, 20 ms apart, and then come and go at
    // random, pausing for at most 300 ms between messages: fast enough that
    // some 2,000 connections and 9,000 messages come and go in half a
    // minute.
    void Run(Clock::time_point until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * m_index));
        while (Clock::now() < until) {
            if (!m_gate.Enter(until)) break;
            if (!Connect()) {
                m_gate.ConnectFailed();
                Pause(25);
                continue;
            }
            SendSome(until);
            if (Clock::now() >= until && Chance(2)) break;
            Disconnect();
            Pause(100);
        }
    }

  private:
    bool Connect() {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in own = IPv4Address(Address().c_str(), 0);
        sockaddr_in instance = IPv4Address(kInstanceAddress, m_port);
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0 ||
            connect(m_socket, reinterpret_cast<sockaddr*>(&instance), sizeof instance) != 0) {
            Disconnect();
            return false;
        }
        ++m_connections;
        m_messages = 0;
        return true;
    }

    void Disconnect() {
        if (m_socket >= 0) close(m_socket);
        m_socket = -1;
    }

    void SendSome(Clock::time_point until) {
        const int count = Uniform(1, 8);
        for (int i = 0; i < count && Clock::now() < until; ++i) {
            const std::string text = NextMessage();
            if (!Write(text + '\0')) return;
            m_sent.push_back(text);
            Pause(300);
        }
    }

    std::string NextMessage() {
        const std::string tag = "p" + std::to_string(m_index) + "c" +
                                std::to_string(m_connections) + "m" + std::to_string(m_messages++) +
                                " ";
        const size_t size = static_cast<size_t>(Uniform(0, 4095));
        std::string text = size >= tag.size() ? tag : std::string();
        while (text.size() < size)
            text += kAlphabet[static_cast<size_t>(Uniform(0, kAlphabet.size() - 1))];
        return text;
    }

    // Sends all at once, byte by byte or in random pieces.
    bool Write(const std::string& bytes) {
        const int way = Uniform(0, 2);
        for (size_t at = 0; at < bytes.size();) {
            const size_t piece = way == 0   ? bytes.size() - at
                                 : way == 1 ? 1
                                            : std::min<size_t>(bytes.size() - at, Uniform(1, 700));
            const ssize_t sent = send(m_socket, bytes.data() + at, piece, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            at += static_cast<size_t>(sent);
        }
        return true;
    }

    int Uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }
    bool Chance(int oneIn) { return Uniform(1, oneIn) == 1; }
    void Pause(int upToMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(Uniform(0, upToMs)));
    }

    int m_index;
    int m_port;
    ConnectGate& m_gate;
    std::mt19937 m_random;
    int m_socket = -1;
    int m_connections = 0;
    int m_messages = 0;
    std::vector<std::string> m_sent;
};

// The connection number and message number of a tagged message of this peer.
struct Tag {
    int connection = -1;
    int message = -1;
};

Tag ReadTag(const std::string& text, int peer) {
    Tag tag;
    const std::string prefix = "p" + std::to_string(peer) + "c";
    if (text.rfind(prefix, 0) != 0) return tag;
    std::sscanf(text.c_str() + prefix.size(), "%dm%d ", &tag.connection, &tag.message);
    return tag;
}

// The beginning of the first of the sorted texts that the other sorted list
// lacks, for the failure message.
std::string FirstLacking(const std::vector<std::string>& texts,
                         const std::vector<std::string>& other) {
    std::vector<std::string> lacking;
    std::set_difference(texts.begin(), texts.end(), other.begin(), other.end(),
                        std::back_inserter(lacking));
    return lacking.empty() ? "none" : "\"" + lacking[0].substr(0, 40) + "\"";
}

class ChurnTest : public testing::Test {
  protected:
    ChurnTest()
        : m_port(FreeLoopbackPort()), m_settings(std::to_string(m_port) + "\n2 2\n127.0.0.\n") {}

    // Runs every peer in a thread of its own while the event loop turns.
    void RunPeers(std::chrono::seconds duration) {
        for (int i = 0; i < kPeers; ++i) {
            m_peers.push_back(std::make_unique<ChurnPeer>(i, m_port, m_gate));
        }
        const Clock::time_point until = Clock::now() + duration;
        std::atomic<int> finished = 0;
        std::vector<std::thread> threads;
        for (auto& peer : m_peers) {
            threads.emplace_back([&, p = peer.get()] {
                p->Run(until);
                ++finished;
            });
        }
        EXPECT_TRUE(RunEventsUntil(
            [&] {
                m_gate.SetAccepted(ListedSoFar());
                return finished == kPeers;
            },
            duration + 60s));
        for (std::thread& thread : threads) thread.join();
    }

    // Connections listed so far, counted by their sound; only the sounds
    // played since the last call are read.
    int ListedSoFar() {
        for (; m_soundsRead < m_recorder.sounds.size(); ++m_soundsRead) {
            if (m_recorder.sounds[m_soundsRead] == "newClient.wav") ++m_listed;
        }
        return m_listed;
    }

    std::vector<std::string> OpenAddresses() const {
        std::vector<std::string> addresses;
        for (const auto& peer : m_peers) {
            if (peer->Connected()) addresses.push_back(peer->Address());
        }
        return addresses;
    }

    std::vector<std::string> SortedContactLines() {
        std::vector<std::string> lines = m_instance.ContactLines();
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    bool EverythingShown() {
        for (const auto& peer : m_peers) {
            if (ShownEntryCount(m_instance.ChatTitled(peer->Address())) < peer->Sent().size()) {
                return false;
            }
        }
        return true;
    }

    // Every message of the peer once, under its address, in the order each
    // connection sent them; a connection still open owns the window.
    void CheckPeer(const ChurnPeer& peer, int index) {
        ChatWindow* chat = m_instance.ChatTitled(peer.Address());
        if (peer.Sent().empty()) return;
        ASSERT_NE(chat, nullptr) << peer.Address();
        std::vector<std::string> shown;
        std::map<int, int> lastMessage;
        for (const ShownEntry& entry : ShownEntries(chat)) {
            EXPECT_EQ(entry.sender, peer.Address());
            const Tag tag = ReadTag(entry.text, index);
            if (tag.connection >= 0) {
                auto [last, fresh] = lastMessage.try_emplace(tag.connection, -1);
                EXPECT_LT(last->second, tag.message) << peer.Address() << " out of order";
                last->second = tag.message;
            }
            shown.push_back(entry.text);
        }
        std::vector<std::string> sent = peer.Sent();
        std::sort(sent.begin(), sent.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_TRUE(shown == sent) << peer.Address() << ": " << shown.size() << " shown of "
                                   << sent.size() << ", first lost " << FirstLacking(sent, shown)
                                   << ", first unexpected " << FirstLacking(shown, sent);
        m_shown += shown.size();
        if (peer.Connected()) {
            EXPECT_TRUE(chat->SendButton().isEnabled()) << peer.Address();
            EXPECT_EQ(m_instance.Window().Links().LinkedConnection(
                          QString::fromStdString(peer.Address())),
                      m_instance.ConnectionTo(peer.Address()))
                << peer.Address();
        }
    }

    int m_port;
    Recorder m_recorder;
    SettingsDirectory m_settings;
    Instance m_instance{kInstanceAddress};
    ConnectGate m_gate;
    size_t m_soundsRead = 0;
    int m_listed = 0;
    std::vector<std::unique_ptr<ChurnPeer>> m_peers;
    size_t m_shown = 0;
};

TEST_F(ChurnTest, PeersComingAndGoingLoseNoMessageAndLeaveTheListRight) {
    LoopGapMeter gaps;
    RunPeers(ChurnTime());
    // The gap while the peers came and went; the checks below read every
    // window's transcript between turns of the loop.
    const std::chrono::milliseconds longestGap = gaps.Longest();

    std::vector<std::string> open = OpenAddresses();
    std::sort(open.begin(), open.end());
    EXPECT_TRUE(
        RunEventsUntil([&] { return SortedContactLines() == open && EverythingShown(); }, 120s));
    EXPECT_EQ(SortedContactLines(), open);
    int connections = 0;
    for (int i = 0; i < kPeers; ++i) {
        CheckPeer(*m_peers[static_cast<size_t>(i)], i);
        connections += m_peers[static_cast<size_t>(i)]->Connections();
    }
    ReportReliability("Load",
                      std::to_string(kPeers) +
                          " peers connect, send messages of 0 to 4,095 bytes "
                          "(whole, byte by byte, in pieces), leave and return for " +
                          std::to_string(ChurnTime().count()) + " s",
                      WithThousands(static_cast<uint64_t>(connections)) + " connections, " +
                          WithThousands(m_shown) +
                          " messages, each shown once in order in its peer's window; the list "
                          "ended with the " +
                          std::to_string(open.size()) +
                          " connections still open; longest event-loop gap " +
                          std::to_string(longestGap.count()) + " ms");
}

}  // namespace
