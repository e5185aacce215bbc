#include "bench/flood/TranscriptCheck.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "bench/flood/FloodMessages.h"
#include "chat/ChatDlg.h"

namespace {

void CheckEntry(TranscriptSummary& summary, const QString& heading, const QString& text,
                const QString& expectedHeading) {
    summary.lastText = text.toStdString();
    if (summary.firstMisplaced < 0 &&
        (heading != expectedHeading || summary.lastText != FloodText(summary.entries))) {
        summary.firstMisplaced = summary.entries;
    }
    ++summary.entries;
}

}  // namespace

QTextDocument& TranscriptDocument(CChatDlg& chat) {
    return *qobject_cast<QTextEdit*>(chat.Transcript().GetSafeHwnd())->document();
}

TranscriptSummary SummariseTranscript(const QTextDocument& document, const std::string& sender) {
    TranscriptSummary summary;
    const QString expectedHeading = QString::fromStdString(sender + " says:");
    QTextBlock block = document.firstBlock();
    summary.wellFormed = block.text().isEmpty();
    for (block = block.next(); block.isValid(); block = block.next()) {
        const QTextBlock text = block.next();
        if (!text.isValid()) {
            summary.wellFormed = false;
            break;
        }
        CheckEntry(summary, block.text(), text.text(), expectedHeading);
        block = text;
    }
    return summary;
}
