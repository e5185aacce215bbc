#include "bench/flood/EntrySteps.h"

#include <functional>
#include <vector>

#include "bench/flood/FloodMessages.h"
#include "bench/net/Measure.h"
#include "chat/TranscriptEntry.h"
#include "platform/backend/RtfReader.h"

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

EntrySteps MeasureEntrySteps(CRichEditCtrl& transcript, const CString& sender) {
    const CString text = FloodText(0);
    const CString entry = ComposeEntry(sender, kPeerColour, text);
    // The results go somewhere, so that the compiler keeps the work.
    volatile size_t sink = 0;
    EntrySteps steps{};
    steps.compose =
        MedianMicroseconds([&] { sink = ComposeEntry(sender, kPeerColour, text).size(); });
    steps.readRtf = MedianMicroseconds([&] { sink = CRtfReader::Read(entry).size(); });
    steps.replaceSel = MedianMicroseconds([&] {
        transcript.SetSel(-1, -1);
        transcript.ReplaceSel(entry, FALSE);
    });
    steps.append = MedianMicroseconds([&] { AppendEntry(transcript, sender, kPeerColour, text); });
    steps.added = 2 * kSamples;
    return steps;
}
