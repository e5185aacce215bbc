/*
 * Walks the shown entries once, comparing each sender and text with what belongs at that position,
 * and checks the line count: three entries need 1 + 2 * 3 = 7 lines.
 */
#include "bench/flood/TranscriptCheck.h"

#include <QTextBlock>
#include <QTextDocument>

#include "bench/flood/FloodMessages.h"
#include "chat/ChatWindow.h"
#include "chat/Transcript.h"
#include "tests/support/ShownEntries.h"

TranscriptSummary SummariseTranscript(ChatWindow& chat, const std::string& sender) {
    TranscriptSummary summary;
    const QTextDocument& document = *chat.TranscriptView().document();
    // The empty first line, then two lines for every entry.
    summary.wellFormed = document.firstBlock().text().isEmpty() && document.blockCount() % 2 == 1;
    for (const ShownEntry& entry : ShownEntries(&chat)) {
        summary.lastText = entry.text;
        // entries is still this entry's zero-based place here. If message 7 is missing, place 7
        // holds "flood 000008" and is recorded; later mismatches leave it alone.
        if (summary.firstMisplaced < 0 &&
            (entry.sender != sender || entry.text != FloodText(summary.entries))) {
            summary.firstMisplaced = summary.entries;
        }
        ++summary.entries;
    }
    return summary;
}
