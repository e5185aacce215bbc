/*
 * Reads the entries back out of a chat window's transcript document, so tests check what is
 * displayed. Paragraphs are taken in pairs, sender line and text line, after the empty first one.
 * A null chat window counts as having no entries. LastLineInView works on the layout instead and
 * tells whether the view is scrolled to the end.
 */
#include "tests/support/ShownEntries.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextLayout>

#include "chat/ChatWindow.h"
#include "chat/Transcript.h"

namespace {

constexpr std::string_view kSays = " says:";

bool InFormat(const QTextBlock& block, const QColor& colour) {
    // Each fragment must be no bolder than normal and have the given colour. A paragraph without
    // fragments passes.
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
    // The first fragment speaks for the whole line; an empty line gives an invalid colour.
    return first.atEnd() ? QColor() : first.fragment().charFormat().foreground().color();
}

ShownEntry ReadEntry(const QTextBlock& senderLine, const QTextBlock& textLine) {
    ShownEntry entry;
    entry.sender = senderLine.text().toStdString();
    if (entry.sender.ends_with(kSays)) entry.sender.resize(entry.sender.size() - kSays.size());
    entry.text = textLine.text().toStdString();
    entry.plain = InFormat(textLine, SenderColour(senderLine));
    return entry;
}

QTextDocument* Document(ChatWindow* chat) {
    return chat == nullptr ? nullptr : chat->TranscriptView().document();
}

}  // namespace

// Every entry begins a new paragraph for its sender line and another for its
// text; the document's first paragraph is the empty one they follow.
std::vector<ShownEntry> ShownEntries(ChatWindow* chat) {
    const QTextDocument* document = Document(chat);
    std::vector<ShownEntry> entries;
    if (document == nullptr) return entries;
    QTextBlock block = document->begin().next();
    // Both paragraphs must exist, so a sender line without a text line is not an entry.
    while (block.isValid() && block.next().isValid()) {
        entries.push_back(ReadEntry(block, block.next()));
        block = block.next().next();
    }
    return entries;
}

size_t ShownEntryCount(ChatWindow* chat) {
    const QTextDocument* document = Document(chat);
    // Five paragraphs are (5 - 1) / 2 = 2 entries, and an empty document with its one paragraph
    // gives 0.
    return document == nullptr ? 0 : static_cast<size_t>(document->blockCount() - 1) / 2;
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
    // The whole line must fit: scrolled to 100 with a height of 200, a line from 280 to 295 is in
    // view, one from 290 to 305 is not.
    return line.top() >= top && line.bottom() <= top + view.viewport()->height();
}
