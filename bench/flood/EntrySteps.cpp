/*
 * Times the steps of one entry by running each 500 times in a row and keeping the median, which a
 * few slow runs hardly move. The steps are nested: append repeats the work of addEntry and then
 * scrolls, so the cost of scrolling alone is the difference of the two.
 */
#include "bench/flood/EntrySteps.h"

#include <functional>
#include <vector>

#include "bench/flood/FloodMessages.h"
#include "bench/net/Measure.h"
#include "chat/ShownText.h"
#include "chat/Transcript.h"

namespace {

constexpr int kSamples = 500;

double MedianMicroseconds(const std::function<void()>& step) {
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
        const Clock::time_point start = Clock::now();
        step();
        samples.push_back(MicrosecondsBetween(start, Clock::now()));
    }
    return Percentile(samples, 0.5);
}

}  // namespace

EntrySteps MeasureEntrySteps(Transcript& transcript, const QString& sender) {
    const std::string text = FloodText(0);
    // The results go somewhere, so that the compiler keeps the work.
    volatile qsizetype sink = 0;
    EntrySteps steps{};
    steps.shownText = MedianMicroseconds([&] { sink = ShownText(text).size(); });
    steps.addEntry =
        MedianMicroseconds([&] { transcript.AddEntry(sender, Transcript::Side::Peer, text); });
    steps.append = MedianMicroseconds([&] {
        transcript.AddEntry(sender, Transcript::Side::Peer, text);
        transcript.ScrollToEnd();
    });
    // The addEntry and append samples insert one entry each, 2 * 500 = 1000 in all; the shownText
    // samples insert none.
    steps.added = 2 * kSamples;
    return steps;
}
