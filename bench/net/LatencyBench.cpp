// Latency of one chat message from Send in one instance's chat window to the
// entry appended in the peer's transcript (both instances in this process,
// on 127.0.0.2 and 127.0.0.3), over 1,000 messages. Its physical reference is
// a plain TCP round trip of the same bytes on loopback to an echoing thread.

#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include "bench/net/BenchApp.h"
#include "bench/net/Measure.h"
#include "bench/net/Report.h"

#include "chat/ChatWindow.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "ui/Sounds.h"

namespace {

constexpr int kMessages = 1000;
// Messages and round trips sent before the counted ones; their times are dropped from both series.
constexpr int kWarmUp = 20;
constexpr auto kGuard = std::chrono::seconds(5);

// Numbers 0 to 999 give texts of 16 to 18 characters.
std::string MessageText(int number) {
    return "message number " + std::to_string(number);
}

// Starts A, lets its scan pass, then starts B, whose scan finds A; then A
// opens the chat window for B and sends the messages.
class Conversation {
  public:
    Conversation() : m_directory(std::to_string(FreeLoopbackPort()) + " 2 3 127.0.0.\n") {
        m_a = std::make_unique<Instance>("127.0.0.2");
        AwaitOrFail([&] { return m_a->HasScanned(); }, "A's scan did not run", kGuard);
        m_b = std::make_unique<Instance>("127.0.0.3");
        AwaitOrFail([&] { return m_b->HasScanned() && m_a->ConnectionTo("127.0.0.3") != nullptr; },
                    "A and B did not connect", kGuard);
        m_a->Window().OpenChatAt(0);
        m_chat = m_a->ChatTitled("127.0.0.3");
        if (m_chat == nullptr) Fail("A's chat window did not open");
        SendSoundsTo([this](const QString& sound) {
            if (sound == Sounds::kNewMessage) m_arrived = Clock::now();
        });
    }
    ~Conversation() {
        SendSoundsTo([](const QString&) {});
    }

    // From Send to the message sound, which follows the entry in B's transcript.
    double SendMicroseconds(const std::string& text) {
        // Without the reset, the previous message's arrival would end the wait at once.
        m_arrived.reset();
        m_chat->MessageBox().setText(QString::fromStdString(text));
        // Started after the text is set, so filling the box is not counted.
        const auto start = Clock::now();
        m_chat->SendButton().click();
        AwaitOrFail([&] { return m_arrived.has_value(); }, "a message did not arrive", kGuard);
        // Uses the time the hook stored, not the time the wait returned, so events handled after
        // the sound do not add to the figure.
        return MicrosecondsBetween(start, *m_arrived);
    }

  private:
    // Declared first, so it is constructed before the instances and destroyed after them.
    SettingsDirectory m_directory;
    std::unique_ptr<Instance> m_a;
    std::unique_ptr<Instance> m_b;
    ChatWindow* m_chat = nullptr;
    std::optional<Clock::time_point> m_arrived;
};

std::vector<double> KestrovaLatencies() {
    Conversation conversation;
    for (int i = 0; i < kWarmUp; ++i) conversation.SendMicroseconds(MessageText(i));
    std::vector<double> latencies;
    for (int i = 0; i < kMessages; ++i)
        latencies.push_back(conversation.SendMicroseconds(MessageText(i)));
    return latencies;
}

// TCP may deliver a message in pieces: 19 bytes arriving as 12 and 7 take done from 0 to 12 to 19.
// End of stream or an error returns false, even after part of the bytes.
bool ReadFully(int fd, char* buffer, size_t length) {
    for (size_t done = 0; done < length;) {
        const ssize_t got = read(fd, buffer + done, length - done);
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Runs on its own thread until the other end closes, which makes ReadFully return false.
void Echo(int fd, size_t length) {
    std::vector<char> buffer(length);
    while (ReadFully(fd, buffer.data(), length)) {
        if (write(fd, buffer.data(), length) != static_cast<ssize_t>(length)) return;
    }
}

// A connected pair on 127.0.0.1: the returned socket and the accepted one.
std::pair<int, int> LoopbackPair() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel choose a free port; getsockname below writes it back into address for
    // the connect.
    sockaddr_in address = LoopbackAddress(1, 0);
    socklen_t length = sizeof address;
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Fail("no loopback connection for the reference");
    }
    // The kernel completes the connect through the listen queue, so one thread can connect first
    // and accept afterwards.
    const int server = accept(listener, nullptr, nullptr);
    close(listener);
    return {client, server};
}

std::vector<double> PlainRoundTrips() {
    const std::string text = MessageText(kMessages - 1);
    // The terminating zero is sent too: 18 characters make 19 bytes. Both ends must use the same
    // length, or one would wait for bytes that never come.
    const size_t length = text.size() + 1;
    const auto [client, server] = LoopbackPair();
    std::thread echo(Echo, server, length);
    std::vector<char> reply(length);
    std::vector<double> roundTrips;
    for (int i = 0; i < kWarmUp + kMessages; ++i) {
        const auto start = Clock::now();
        if (write(client, text.c_str(), length) != static_cast<ssize_t>(length) ||
            !ReadFully(client, reply.data(), length)) {
            Fail("the echo broke off");
        }
        // Rounds 0 to 19 are warm-up; rounds 20 to 1,019 give the 1,000 recorded times.
        if (i >= kWarmUp) roundTrips.push_back(MicrosecondsSince(start));
    }
    // Closing the client ends the echo thread's read, so join returns. The server descriptor stays
    // open until the thread has stopped using it.
    close(client);
    echo.join();
    close(server);
    return roundTrips;
}

// Both series are read at the same fraction, so a median is compared with a median. Figures of 60
// and 20 µs give the ratio 3.0.
void PrintComparison(const std::string& measure, double fraction,
                     const std::vector<double>& kestrova, const std::vector<double>& plain) {
    const double kestrovaFigure = Percentile(kestrova, fraction);
    const double plainFigure = Percentile(plain, fraction);
    PrintRow(measure, Format(kestrovaFigure, 0, "µs"),
             "plain TCP round trip " + Format(plainFigure, 0, "µs"),
             "ratio " + Format(kestrovaFigure / plainFigure, 1, ""));
}

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    // The conversation is destroyed before this returns, so neither instance is running during the
    // plain round trips.
    const std::vector<double> kestrova = KestrovaLatencies();
    const std::vector<double> plain = PlainRoundTrips();
    PrintComparison("Send to entry in the peer's transcript, median of 1,000", 0.5, kestrova,
                    plain);
    PrintComparison("Send to entry in the peer's transcript, 99th percentile", 0.99, kestrova,
                    plain);
}
