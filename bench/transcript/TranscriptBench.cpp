// Appends transcript entries to a chat transcript that is shown and repaints
// after every entry, as it does when messages arrive, and prints the cost of
// one entry when the transcript holds 1,000 entries and when it holds 20,000,
// the rate of a burst of entries, and the heap that one entry holds for an
// empty message and for one of 4,095 characters, beside what the transcripts'
// memory budget charges for it. An entry is added as a chat window adds a
// message that arrived alone: the entry, then the scroll to the end.
#include <malloc.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/net/Measure.h"
#include "chat/Transcript.h"
#include "chat/TranscriptBudget.h"

namespace {

constexpr int kSamples = 500;
constexpr int kBurst = 5000;
constexpr int kMemoryEntries = 2000;

// Counts the repaints of the transcript's visible area.
class PaintCounter : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
    long paints = 0;
};

// A chat window's transcript at 486 x 177 pixels, the size the benchmark has
// always measured it at, in a window at this horizontal position.
struct TranscriptWindow {
    explicit TranscriptWindow(int left) : transcript(new Transcript(&window)) {
        window.setGeometry(left, 0, 500, 220);
        transcript->setGeometry(7, 7, 486, 177);
        transcript->viewport()->installEventFilter(&paintCounter);
        window.show();
    }
    QWidget window;
    Transcript* transcript;
    PaintCounter paintCounter;
    int entries = 0;
};

// Messages of mixed length; every fifth one wraps over several lines.
std::string MessageText(int n) {
    std::string text = "message " + std::to_string(n) + ": see you at the {usual} place";
    if (n % 5 == 0) {
        for (int i = 0; i < 8; ++i) text += " and bring the notes from the last meeting";
    }
    return text;
}

// Lets the event loop handle what an entry caused, its repaint among it.
void HandleEvents() {
    QCoreApplication::processEvents();
}

// One entry and the scroll to the end, as a chat window shows one message.
void AppendEntry(Transcript& transcript, const QString& sender, Transcript::Side side,
                 const std::string& text) {
    transcript.AddEntry(sender, side, text);
    transcript.ScrollToEnd();
}

void AppendOne(TranscriptWindow& w) {
    const bool own = w.entries % 2 == 1;
    AppendEntry(*w.transcript, own ? QStringLiteral("bench-host") : QStringLiteral("192.168.1.20"),
                own ? Transcript::Side::Own : Transcript::Side::Peer, MessageText(w.entries));
    ++w.entries;
}

// The cost of one entry with the events it causes.
double EntryCost(TranscriptWindow& w) {
    const Clock::time_point start = Clock::now();
    AppendOne(w);
    HandleEvents();
    return MicrosecondsSince(start);
}

// Entries per second for a burst in which the event loop, and with it the
// repaint, runs after every passSize entries: 1 when every message arrives
// on its own, more when one read completes several messages.
double BurstRate(TranscriptWindow& w, int count, int passSize) {
    const Clock::time_point start = Clock::now();
    for (int i = 1; i <= count; ++i) {
        AppendOne(w);
        if (i % passSize == 0 || i == count) HandleEvents();
    }
    return count / (MicrosecondsSince(start) / 1e6);
}

void FillTo(TranscriptWindow& w, int entries) {
    while (w.entries < entries) AppendOne(w);
    HandleEvents();
}

double HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The heap that one entry of this text holds in a transcript of its own,
// laid out and painted.
double HeapPerEntry(const std::string& text) {
    TranscriptWindow w(1040);
    HandleEvents();
    const double before = HeapInUse();
    for (int i = 0; i < kMemoryEntries; ++i) {
        AppendEntry(*w.transcript, QStringLiteral("192.168.1.20"), Transcript::Side::Peer, text);
    }
    HandleEvents();
    return (HeapInUse() - before) / kMemoryEntries;
}

void PrintEntryMemory(const char* label, const std::string& text) {
    std::printf("| heap of one entry, %s | %.0f B | the budget charges %zu B |\n", label,
                HeapPerEntry(text), TranscriptBudget::MessageCost(text.size()));
}

// The lines the transcript shows, wrapped lines counted each: every
// paragraph's lines once the view has laid the document out to its end.
int LaidOutLines(const QTextDocument& document) {
    document.documentLayout()->blockBoundingRect(document.lastBlock());
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        lines += block.layout()->lineCount();
    }
    return lines;
}

void PrintCosts(const char* label, const std::vector<double>& costs) {
    std::printf("| one entry, holding %s | median %.1f us | p90 %.1f us |\n", label,
                Percentile(costs, 0.5), Percentile(costs, 0.9));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The two transcripts take entries in turn, so that both sizes see the
    // same conditions on the machine.
    TranscriptWindow small(0);
    TranscriptWindow large(520);
    for (int i = 0; i < 10; ++i) HandleEvents();
    FillTo(small, 1000);
    FillTo(large, 20000);
    std::vector<double> smallCosts;
    std::vector<double> largeCosts;
    for (int i = 0; i < kSamples; ++i) {
        smallCosts.push_back(EntryCost(small));
        largeCosts.push_back(EntryCost(large));
    }
    const double burstAlone = BurstRate(small, kBurst, 1);
    const double burstInReads = BurstRate(small, kBurst, kBurst);

    const double ratio = Percentile(largeCosts, 0.5) / Percentile(smallCosts, 0.5);
    std::printf("| Measure | Figure | |\n|---|---|---|\n");
    PrintCosts("1,000 entries", smallCosts);
    PrintCosts("20,000 entries", largeCosts);
    std::printf("| cost at 20,000 / cost at 1,000 (goal <= 1.3) | %.2f | |\n", ratio);
    std::printf(
        "| burst of %d entries, repainted after each (goal >= 5,000/s) | %.0f entries/s | |\n",
        kBurst, burstAlone);
    std::printf(
        "| burst of %d entries, repainted after the burst (goal >= 5,000/s) | %.0f entries/s | |\n",
        kBurst, burstInReads);
    std::printf("| lines in the larger transcript | %d | repaints: %ld |\n",
                LaidOutLines(*large.transcript->document()), large.paintCounter.paints);
    PrintEntryMemory("empty message", "");
    PrintEntryMemory("4,095 characters", std::string(4095, 'x'));
    return 0;
}
