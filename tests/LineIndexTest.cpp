/*
 * Checks the mapping between text blocks and line numbers in both directions, and that it stays
 * right when the tail is replaced, extended or cleared.
 */
#include <gtest/gtest.h>

#include "platform/backend/LineIndex.h"

namespace {

// Blocks of 1, 3, 0 and 2 lines: first lines 0, 1, 4, 4; six lines in all.
LineIndex FourBlocks() {
    LineIndex lines;
    lines.ReplaceFrom(0, {1, 3, 0, 2});
    return lines;
}

TEST(LineIndexTest, FindsFirstLinesAndTheBlockOfALine) {
    const LineIndex lines = FourBlocks();
    EXPECT_EQ(lines.TotalLines(), 6);
    EXPECT_EQ(lines.BlockCount(), 4);
    const int firstLines[] = {0, 1, 4, 4};
    for (int block = 0; block < 4; ++block) EXPECT_EQ(lines.FirstLineOf(block), firstLines[block]);
    const int blockOfLine[] = {0, 1, 1, 1, 3, 3};
    for (int line = 0; line < 6; ++line) EXPECT_EQ(lines.BlockOfLine(line), blockOfLine[line]);
    // Lines out of range are clamped to the first or last block.
    EXPECT_EQ(lines.BlockOfLine(-5), 0);
    EXPECT_EQ(lines.BlockOfLine(99), 3);
}

TEST(LineIndexTest, ReplacingFromABlockKeepsTheBlocksBeforeIt) {
    LineIndex lines = FourBlocks();
    lines.ReplaceFrom(1, {2, 2});  // Blocks 1 to 3 become two blocks of two lines.
    EXPECT_EQ(lines.BlockCount(), 3);
    EXPECT_EQ(lines.TotalLines(), 5);
    // Block 0 keeps its one line and the new block 1 has two, so block 2 starts at 3.
    EXPECT_EQ(lines.FirstLineOf(2), 3);

    lines.ReplaceFrom(3, {4});  // Appending after the last block.
    EXPECT_EQ(lines.TotalLines(), 9);
    EXPECT_EQ(lines.BlockOfLine(8), 3);

    lines.Clear();
    EXPECT_EQ(lines.TotalLines(), 0);
    EXPECT_EQ(lines.BlockCount(), 0);
}

}  // namespace
