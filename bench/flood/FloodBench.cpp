// One plain-socket peer floods an instance with 100,000 short messages as
// fast as it can. The instance listens on 127.0.0.2, the peer connects from
// 127.0.0.10; the peer's chat window opens by itself and shows every message.
// Prints the messages shown per second (from the first byte sent to the last
// entry shown), the longest gap between two turns of the event loop during
// the flood, and the memory the transcript takes per message. Fails when a
// message is missing or out of order.

#include <QPointer>
#include <QTextDocument>
#include <string>

#include "bench/flood/EntrySteps.h"
#include "bench/flood/FloodMessages.h"
#include "bench/flood/FloodPeer.h"
#include "bench/flood/FloodWatch.h"
#include "bench/flood/Memory.h"
#include "bench/flood/TranscriptCheck.h"
#include "bench/flood/TurnGapMeter.h"
#include "bench/net/BenchApp.h"
#include "bench/net/LoneInstance.h"
#include "bench/net/Measure.h"
#include "bench/net/Report.h"
#include "chat/ChatWindow.h"
#include "chat/Transcript.h"
#include "tests/support/EventLoop.h"

namespace {

constexpr int kMessages = 100000;
constexpr int kStretch = 10000;
constexpr int kPeerHost = 10;
constexpr char kPeerAddress[] = "127.0.0.10";
constexpr auto kGuard = std::chrono::seconds(5);
// The flood fails when no message is shown for this long.
constexpr auto kStall = std::chrono::seconds(10);
constexpr auto kSettle = std::chrono::milliseconds(300);

double PerMessage(double bytes) {
    return bytes / kMessages;
}

// Pumps events until the last message is shown; false when no message is
// shown for kStall before that.
bool AwaitFlood(const FloodWatch& watch) {
    while (watch.MessagesShown() < kMessages) {
        const int before = watch.MessagesShown();
        if (!RunEventsUntil([&] { return watch.MessagesShown() != before; }, kStall)) {
            return false;
        }
    }
    return true;
}

std::string Misplacement(const TranscriptSummary& summary) {
    std::string text;
    if (summary.firstMisplaced >= 0) {
        text += ", first misplaced entry " + std::to_string(summary.firstMisplaced);
    }
    if (!summary.wellFormed) text += ", not entry after entry";
    return text;
}

// Every message must be there, once, in order; the benchmark ends otherwise.
void CheckTranscript(ChatWindow& chat) {
    const TranscriptSummary summary = SummariseTranscript(chat, kPeerAddress);
    const bool complete = summary.entries == kMessages && summary.firstMisplaced < 0 &&
                          summary.wellFormed && summary.lastText == FloodText(kMessages - 1);
    PrintRow(
        "Every message shown once, in order",
        std::string(complete ? "PASS" : "FAIL") + ": " + std::to_string(summary.entries) +
            " entries, the last \"" + summary.lastText + "\"" + Misplacement(summary),
        "expected " + std::to_string(kMessages) + ", the last \"" + FloodText(kMessages - 1) + "\"",
        "");
    if (!complete) std::exit(1);
}

struct Flood {
    double shownMs;
    double writtenMs;
    double firstStretchRate;
    double lastStretchRate;
    long reads;
    long writes;
    TurnGapMeter gaps;
};

// Floods the instance and follows the flood until every message is shown.
void RunFlood(Flood& flood, FloodWatch& watch, int port) {
    flood.gaps.Start();
    FloodPeer peer(kPeerHost, LoneInstance::kHost, port, FloodBytes(kMessages));
    if (!AwaitFlood(watch)) CheckTranscript(watch.Chat());
    flood.gaps.Stop();
    AwaitOrFail([&] { return peer.Finished(); }, "the peer did not finish writing", kGuard);
    if (peer.Failed()) Fail("the peer's writes failed");
    const Clock::time_point start = peer.FirstByteSent();
    flood.shownMs = MicrosecondsBetween(start, watch.LastShownAt()) / 1000;
    flood.writtenMs = MicrosecondsBetween(start, peer.LastByteTaken()) / 1000;
    flood.firstStretchRate = watch.RateBetween(0, kStretch, start);
    flood.lastStretchRate = watch.RateBetween(kMessages - kStretch, kMessages, start);
    flood.reads = watch.Reads();
    flood.writes = peer.Writes();
}

void PrintFlood(const Flood& flood) {
    PrintRow("Messages shown per second, 100,000 messages",
             Format(kMessages / flood.shownMs * 1000, 0, "/s"),
             "the peer wrote all in " + Format(flood.writtenMs, 0, "ms") + " (" +
                 std::to_string(flood.writes) + " send calls)",
             "shown in " + Format(flood.shownMs, 0, "ms") + ", " + std::to_string(flood.reads) +
                 " reads");
    PrintRow(
        "Messages shown per second, first and last 10,000",
        Format(flood.firstStretchRate, 0, "/s") + ", " + Format(flood.lastStretchRate, 0, "/s"), "",
        "ratio " + Format(flood.lastStretchRate / flood.firstStretchRate, 2, ""));
    PrintRow("Longest gap between two turns of the event loop (limit 1 s)",
             Format(flood.gaps.LongestMilliseconds(), 1, "ms"),
             "ended " + Format(flood.gaps.LongestEndedAt(), 0, "ms") + " into the flood",
             std::to_string(flood.gaps.Turns()) + " turns");
}

struct TranscriptFigures {
    int characters;
    double documentBytes;
    double closeMs;
    // The flood's messages and the entries that measuring the steps added.
    int entries;
};

struct Memories {
    Memory before;  // before the flood
    Memory after;   // after the flood
    Memory full;    // with the flood and the measured entries in the transcript
    Memory closed;  // after the chat window closed
};

void PrintMemory(const Memories& memory, const TranscriptFigures& transcript) {
    const double residentBytes =
        (memory.after.residentKilobytes - memory.before.residentKilobytes) * 1024.0;
    PrintRow("Resident memory per message (VmRSS growth over 100,000)",
             Format(PerMessage(residentBytes), 0, "B"), "", "");
    PrintRow(
        "Heap per message (bytes in use after the flood)",
        Format(PerMessage(memory.after.heapBytes - memory.before.heapBytes), 0, "B"),
        "the transcript holds " + Format(static_cast<double>(transcript.characters) / kMessages, 1,
                                         "characters per message"),
        "");
    PrintRow("Heap the chat window frees when it closes, per entry",
             Format((memory.full.heapBytes - memory.closed.heapBytes) / transcript.entries, 0, "B"),
             "closing took " + Format(transcript.closeMs, 0, "ms"), "");
    PrintRow("Heap of a copy of the transcript's document (no layout), per message",
             Format(PerMessage(transcript.documentBytes), 0, "B"), "", "");
}

// The text made valid for showing is part of inserting the entry.
void PrintSteps(const EntrySteps& steps) {
    PrintRow("One entry on the flooded transcript, median of 500", Format(steps.append, 1, "µs"),
             "text to show " + Format(steps.shownText, 1, "µs") + ", insert both paragraphs " +
                 Format(steps.addEntry - steps.shownText, 1, "µs") + ", scroll to the end " +
                 Format(steps.append - steps.addEntry, 1, "µs"),
             "");
}

// Closes the chat window as the user does and returns how long it took until
// the window and its transcript were gone: the window goes once the event
// loop is back.
double CloseChat(ChatWindow& chat) {
    const QPointer<ChatWindow> window(&chat);
    const Clock::time_point closing = Clock::now();
    chat.close();
    AwaitOrFail([&] { return window.isNull(); }, "the chat window did not go", kGuard);
    const double closeMs = MillisecondsSince(closing);
    RunEventsFor(kSettle);
    return closeMs;
}

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    LoneInstance lone;

    Memories memory;
    memory.before = MeasureMemory();
    FloodWatch watch(lone.instance.Window());
    Flood flood;
    RunFlood(flood, watch, lone.port);
    RunEventsFor(kSettle);
    memory.after = MeasureMemory();
    ChatWindow& chat = watch.Chat();
    CheckTranscript(chat);
    PrintFlood(flood);

    TranscriptFigures transcript{};
    transcript.characters = chat.TranscriptView().document()->characterCount();
    transcript.documentBytes = DocumentCopyBytes(*chat.TranscriptView().document());
    const EntrySteps steps = MeasureEntrySteps(chat.TranscriptView(), kPeerAddress);
    PrintSteps(steps);
    transcript.entries = kMessages + steps.added;
    memory.full = MeasureMemory();
    transcript.closeMs = CloseChat(chat);
    memory.closed = MeasureMemory();
    PrintMemory(memory, transcript);
}
