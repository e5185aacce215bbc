/*
 * Reads a transcript back from the paragraphs and character formats of the view's document, so
 * tests see what is shown. A paragraph whose first fragment is bolder than normal counts as a
 * sender line and the next one as its text; ShownEntries and ShownEntryCount walk by this same
 * rule and so agree on the number. LastLineInView works apart from them, on the layout's geometry.
 */
#include "tests/support/ShownEntries.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextLayout>
#include <algorithm>
#include <string_view>

#include "chat/ChatWindow.h"
#include "chat/Transcript.h"

namespace {

constexpr std::string_view kSays = " says:";
constexpr std::string_view kMarkAfter = " \xE2\x80\x94 ";

// An empty paragraph has no fragments and passes.
bool InFormat(const QTextBlock& block, const QColor& colour) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.fontWeight() > QFont::Normal || format.foreground().color() != colour) {
            return false;
        }
    }
    return true;
}

QColor SenderColour(const QTextBlock& block) {
    const auto first = block.begin();
    return first.atEnd() ? QColor() : first.fragment().charFormat().foreground().color();
}

// The sender line is "<sender> says:" and, after a dash, the mark if there
// is one, which never says "says:".
void ReadSenderLine(const std::string& line, ShownEntry& entry) {
    entry.sender = line;
    // The last match counts, as a sender's name may hold the same words. "A says:" gives sender
    // "A" and no mark; with a dash and "late" after it, the mark is "late". A line of another form
    // stays whole as the sender.
    const size_t says = line.rfind(kSays);
    if (says == std::string::npos) return;
    const std::string_view rest = std::string_view(line).substr(says + kSays.size());
    if (!rest.empty() && !rest.starts_with(kMarkAfter)) return;
    entry.sender = line.substr(0, says);
    entry.mark = rest.substr(std::min(rest.size(), kMarkAfter.size()));
}

ShownEntry ReadEntry(const QTextBlock& senderLine, const QTextBlock& textLine) {
    ShownEntry entry;
    ReadSenderLine(senderLine.text().toStdString(), entry);
    entry.text = textLine.text().toStdString();
    entry.plain = InFormat(textLine, SenderColour(senderLine));
    return entry;
}

bool IsSenderLine(const QTextBlock& block) {
    const auto first = block.begin();
    return !first.atEnd() && first.fragment().charFormat().fontWeight() > QFont::Normal;
}

QTextDocument* Document(ChatWindow* chat) {
    return chat == nullptr ? nullptr : chat->TranscriptView().document();
}

}  // namespace

// Every entry begins a new paragraph for its bold sender line and another
// for its text; notices, one grey paragraph each, and the document's first
// paragraph lie between them.
std::vector<ShownEntry> ShownEntries(ChatWindow* chat) {
    const QTextDocument* document = Document(chat);
    std::vector<ShownEntry> entries;
    if (document == nullptr) return entries;
    for (QTextBlock block = document->begin().next(); block.isValid(); block = block.next()) {
        if (!IsSenderLine(block) || !block.next().isValid()) continue;
        entries.push_back(ReadEntry(block, block.next()));
        // Together with the loop's own step this passes over the text, so bold text is not taken
        // for a sender line.
        block = block.next();
    }
    return entries;
}

size_t ShownEntryCount(ChatWindow* chat) {
    const QTextDocument* document = Document(chat);
    if (document == nullptr) return 0;
    size_t count = 0;
    for (QTextBlock block = document->begin().next(); block.isValid(); block = block.next()) {
        if (IsSenderLine(block) && block.next().isValid()) {
            ++count;
            block = block.next();
        }
    }
    return count;
}

bool LastLineInView(const QTextEdit& view) {
    const QTextDocument* document = view.document();
    const QTextBlock block = document->lastBlock();
    const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    if (layout == nullptr || layout->lineCount() == 0) return false;
    // A line's rectangle is relative to its paragraph, so it is moved into document coordinates,
    // which the scroll bar's value shares.
    const QRectF line =
        layout->lineAt(layout->lineCount() - 1).rect().translated(blockRect.topLeft());
    const int top = view.verticalScrollBar()->value();
    // With top 300 and a viewport 200 high, a line from 480 to 500 is in view and one from 490 to
    // 510 is not.
    return line.top() >= top && line.bottom() <= top + view.viewport()->height();
}
