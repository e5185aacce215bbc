/*
 * Keeps running sums of line counts, one first line per block, and finds the block of a line by
 * binary search.
 */
#include "platform/backend/LineIndex.h"

#include <algorithm>

void LineIndex::Clear() {
    m_firstLines.clear();
    m_nTotalLines = 0;
}

void LineIndex::ReplaceFrom(int firstBlock, const std::vector<int>& lineCounts) {
    const int kept = std::clamp(firstBlock, 0, BlockCount());
    if (kept < BlockCount()) {
        // With counts 2, 3, 1 the first lines are 0, 2, 5; replacing from block 1 takes the total
        // back to 2 before the new counts are added.
        m_nTotalLines = m_firstLines[static_cast<size_t>(kept)];
        m_firstLines.resize(static_cast<size_t>(kept));
    }
    for (int count : lineCounts) {
        m_firstLines.push_back(m_nTotalLines);
        m_nTotalLines += count;
    }
}

int LineIndex::FirstLineOf(int block) const {
    if (block < 0 || block >= BlockCount()) return m_nTotalLines;
    return m_firstLines[static_cast<size_t>(block)];
}

int LineIndex::BlockOfLine(int line) const {
    const auto after = std::upper_bound(m_firstLines.begin(), m_firstLines.end(), line);
    const auto block = static_cast<int>(after - m_firstLines.begin()) - 1;
    return std::clamp(block, 0, std::max(BlockCount() - 1, 0));
}
