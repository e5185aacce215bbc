#include "bench/flood/FloodWatch.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "bench/flood/FloodMessages.h"
#include "bench/net/Report.h"
#include "chat/ChatWindow.h"
#include "chat/Transcript.h"
#include "tests/support/Instances.h"
#include "ui/ContactWindow.h"
#include "ui/Sounds.h"

FloodWatch::FloodWatch(ContactWindow& contacts) : m_contacts(contacts) {
    SendSoundsTo([this](const QString& sound) {
        if (sound == Sounds::kNewMessage) Shown();
    });
}

FloodWatch::~FloodWatch() {
    SendSoundsTo([](const QString&) {});
}

ChatWindow& FloodWatch::Chat() const {
    ChatWindow* chat = FirstChat(m_contacts);
    if (chat == nullptr) Fail("no chat window is open");
    return *chat;
}

Clock::time_point FloodWatch::LastShownAt() const {
    if (m_reads.empty()) Fail("nothing was shown");
    return m_reads.back().at;
}

void FloodWatch::Shown() {
    const QString last = Chat().TranscriptView().document()->lastBlock().text();
    // Numbers start at 0, so a last line of "flood 000041" means 42 shown. A last line that is no
    // flood message gives -1 + 1 = 0.
    m_shown = FloodNumber(last.toStdString()) + 1;
    m_reads.push_back({m_shown, Clock::now()});
}

const FloodWatch::Read& FloodWatch::FirstReadShowing(int messages) const {
    const auto read = std::find_if(m_reads.begin(), m_reads.end(),
                                   [&](const Read& r) { return r.shown >= messages; });
    if (read == m_reads.end()) Fail("fewer messages shown than asked for");
    return *read;
}

double FloodWatch::RateBetween(int from, int to, Clock::time_point start) const {
    const Read begin = from == 0 ? Read{0, start} : FirstReadShowing(from);
    const Read& end = FirstReadShowing(to);
    // A read can overshoot the mark, so the counts really shown are used: if the first read past
    // 10000 shows 10050 after 0.5 s, the rate from 0 is 20100.
    return (end.shown - begin.shown) / (MicrosecondsBetween(begin.at, end.at) / 1e6);
}
