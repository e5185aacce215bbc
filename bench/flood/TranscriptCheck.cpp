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
    for (const ShownEntry& entry : ShownEntries(&chat)) {
        summary.lastText = entry.text;
        if (summary.firstMisplaced < 0 &&
            (entry.sender != sender || entry.text != FloodText(summary.entries))) {
            summary.firstMisplaced = summary.entries;
        }
        ++summary.entries;
    }
    // The empty first line, two lines for every entry, and, once the flood's
    // peer has closed, the notice that it left.
    const int entryLines = 1 + 2 * summary.entries;
    const bool leftNotice =
        document.blockCount() == entryLines + 1 &&
        document.lastBlock().text() == QString::fromStdString(sender) + QStringLiteral(" left");
    summary.wellFormed = document.firstBlock().text().isEmpty() &&
                         (document.blockCount() == entryLines || leftNotice);
    return summary;
}
