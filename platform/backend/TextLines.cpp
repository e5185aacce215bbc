/*
 * Converts between vertical offsets in a document and line numbers that run on across its blocks.
 * Positions come from the document's layout and the first line number of a block from LineIndex,
 * so both must describe the same layout.
 */
#include "platform/backend/TextLines.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

#include "platform/backend/LineIndex.h"

namespace {

qreal BlockTop(const QTextDocument& document, const QTextBlock& block) {
    return document.documentLayout()->blockBoundingRect(block).top();
}

// The block whose bottom is the first one below y, found by halving: block
// numbers and vertical positions grow together.
QTextBlock BlockAtOffset(const QTextDocument& document, int y) {
    int low = 0;
    int high = document.blockCount() - 1;
    while (low < high) {
        // With four blocks 20 high and y = 45, block 1 ends at 40 and is passed, block 2 ends at
        // 60 and is kept. A y below the document leaves the last block.
        const int middle = low + (high - low) / 2;
        const QTextBlock block = document.findBlockByNumber(middle);
        if (document.documentLayout()->blockBoundingRect(block).bottom() > y) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return document.findBlockByNumber(low);
}

}  // namespace

std::vector<int> LaidOutLineCounts(const QTextDocument& document, int firstBlock) {
    // Asked only for its side effect: the layout works lazily, and blocks it has not reached would
    // report no lines.
    document.documentLayout()->blockBoundingRect(document.lastBlock());
    std::vector<int> counts;
    for (QTextBlock block = document.findBlockByNumber(firstBlock); block.isValid();
         block = block.next()) {
        counts.push_back(block.layout()->lineCount());
    }
    return counts;
}

int LineAtOffset(const QTextDocument& document, const LineIndex& lines, int y) {
    const QTextBlock block = BlockAtOffset(document, y);
    const qreal top = BlockTop(document, block);
    const QTextLayout* layout = block.layout();
    int line = 0;
    // A line ending exactly at y counts as above it. The last line is never passed, so space below
    // it still belongs to it.
    while (line + 1 < layout->lineCount() && top + layout->lineAt(line).rect().bottom() <= y) {
        ++line;
    }
    return lines.FirstLineOf(block.blockNumber()) + line;
}

int LineOffset(const QTextDocument& document, const LineIndex& lines, int line) {
    const int blockNumber = lines.BlockOfLine(line);
    const QTextBlock block = document.findBlockByNumber(blockNumber);
    const QTextLayout* layout = block.layout();
    const int lineInBlock = line - lines.FirstLineOf(blockNumber);
    qreal top = BlockTop(document, block);
    // A line the block has not laid out falls back to the block's top.
    if (lineInBlock >= 0 && lineInBlock < layout->lineCount()) {
        top += layout->lineAt(lineInBlock).y();
    }
    // If the line above ends at 30.4, 30 would still hit that line in LineAtOffset, while 31 hits
    // this one.
    return static_cast<int>(std::ceil(top));
}
