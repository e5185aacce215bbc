#include <gtest/gtest.h>

#include <QRect>

#include "chat/WindowPlacement.h"

namespace {

struct FrameCase {
    const char* what;
    QRect frame;
    QRect client;
    bool isFrame;
};

// The first four are readings the toolkit gave under openbox while it framed
// a message box at scale 2, the last two the edges of the rule.
const FrameCase kFrames[] = {
    {"the settled frame, border and title bar", {159, 198, 320, 95}, {160, 208, 318, 84}, true},
    {"not framed yet: the frame is the window", {161, 214, 318, 84}, {161, 214, 318, 84}, false},
    {"an empty frame while reparenting", {0, 0, 0, 0}, {0, 0, 318, 84}, false},
    {"a frame that starts where the window does", {0, 0, 319, 95}, {0, 0, 318, 84}, false},
    {"a frame that does not enclose the window", {0, 6, 320, 95}, {1, 16, 318, 95}, false},
    {"a border only, no title bar", {99, 99, 102, 102}, {100, 100, 100, 100}, true},
};

class WindowFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(WindowFrameTest, OnlyAFrameAroundTheWindowIsItsFrame) {
    const FrameCase& reading = GetParam();
    EXPECT_EQ(IsFrameOf(reading.frame, reading.client), reading.isFrame) << reading.what;
}

INSTANTIATE_TEST_SUITE_P(Readings, WindowFrameTest, testing::ValuesIn(kFrames));

}  // namespace
