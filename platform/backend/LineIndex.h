#pragma once

#include <vector>

// The laid-out lines of a text view, block by block: keeps the index of each
// block's first line so that the total, the first line of a block and the
// block holding a line are found without walking the document. Blocks that
// change are replaced from the first changed one to the end, which for text
// appended at the end costs only the new blocks.
class LineIndex {
  public:
    void Clear();
    // Drops the blocks from firstBlock on and appends blocks with these line counts.
    void ReplaceFrom(int firstBlock, const std::vector<int>& lineCounts);

    int BlockCount() const { return static_cast<int>(m_firstLines.size()); }
    int TotalLines() const { return m_nTotalLines; }
    int FirstLineOf(int block) const;
    // The block that holds the line; lines outside the index are clamped to it.
    int BlockOfLine(int line) const;

  private:
    std::vector<int> m_firstLines;
    int m_nTotalLines = 0;
};
