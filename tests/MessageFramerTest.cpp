/*
 * Checks how a byte stream is cut into messages, whatever the boundaries of the reads. The
 * parameterised test feeds a fresh framer one read at a time, compares what each read completes,
 * then flushes what is still pending. The table test asks BytesFor for the length of a prefix and
 * feeds just that prefix, so the count it promises is held against what Feed really returns.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "net/MessageFramer.h"

namespace {

struct FramingCase {
    const char* name;
    // Each element is one Feed call, and messagesPerRead holds the messages expected from the call
    // at the same index; an empty list there means the read completes nothing.
    std::vector<std::string> reads;
    std::vector<std::vector<std::string>> messagesPerRead;
    std::vector<std::string> atClose;
};

void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.name;
}

// The length is passed because construction from a bare const char* stops at the first NUL:
// "one\0two\0" would become "one" instead of 8 bytes.
std::string Bytes(const char* text, size_t length) {
    return std::string(text, length);
}

std::vector<std::string> Strings(const QList<QByteArray>& messages) {
    std::vector<std::string> strings;
    for (const QByteArray& message : messages) strings.push_back(message.toStdString());
    return strings;
}

class MessageFramerTest : public testing::TestWithParam<FramingCase> {};

TEST_P(MessageFramerTest, EveryNulEndsOneMessageInOrder) {
    const FramingCase& c = GetParam();
    MessageFramer framer;
    // A fatal check, since the loop indexes messagesPerRead by the read's number and would run
    // past a shorter list.
    ASSERT_EQ(c.reads.size(), c.messagesPerRead.size());
    for (size_t i = 0; i < c.reads.size(); ++i) {
        EXPECT_EQ(Strings(framer.Feed(QByteArrayView(c.reads[i]))), c.messagesPerRead[i])
            << "read " << i;
    }
    EXPECT_EQ(Strings(framer.Flush()), c.atClose);
    // The first Flush must also empty the framer, or the pending text would be shown twice.
    EXPECT_TRUE(framer.Flush().isEmpty());
}

// Defined above the table because objects in one file are initialised in order, and the table
// copies these strings.
const std::string k4096(4096, 'x');
const std::string k4095(4095, 'y');

const FramingCase kFramingCases[] = {
    {"OneMessage", {Bytes("hello\0", 6)}, {{"hello"}}, {}},
    {"TwoMessagesInOneRead", {Bytes("one\0two\0", 8)}, {{"one", "two"}}, {}},
    {"MessageSplitOverReads", {"hel", "l", Bytes("o\0", 2)}, {{}, {}, {"hello"}}, {}},
    {"LoneNulIsAnEmptyMessage", {Bytes("\0", 1)}, {{""}}, {}},
    {"NulStorm", {Bytes("\0\0\0", 3)}, {{"", "", ""}}, {}},
    {"SplitInsideSecondMessage", {Bytes("a\0b", 3), Bytes("c\0", 2)}, {{"a"}, {"bc"}}, {}},
    {"FullLengthMessage", {k4095 + '\0'}, {{k4095}}, {}},
    {"4096BytesWithoutNul", {k4096}, {{k4096}}, {}},
    {"4096BytesWithoutNulOverReads",
     {k4096.substr(0, 1000), k4096.substr(1000)},
     {{}, {k4096}},
     {}},
    {"OverlongRunIsCutEvery4096", {k4096 + "ab" + '\0'}, {{k4096, "ab"}}, {}},
    // The cut is a message of its own, so the NUL after it is one more: every
    // NUL a peer sends ends exactly one message, wherever the reads fall.
    {"NulRightAfterACutIsAnEmptyMessage", {k4096 + '\0'}, {{k4096, ""}}, {}},
    {"NulRightAfterACutInALaterRead", {k4096, Bytes("\0", 1)}, {{k4096}, {""}}, {}},
    {"PendingAtCloseIsShown", {Bytes("done\0part", 9)}, {{"done"}}, {"part"}},
    {"NothingPendingAtClose", {Bytes("done\0", 5)}, {{"done"}}, {}},
    {"HighBytesPassUnchanged", {Bytes("\xC3\xA9\xFF\0", 4)}, {{"\xC3\xA9\xFF"}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Reads, MessageFramerTest, testing::ValuesIn(kFramingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// How many bytes complete at most so many messages, after what waits from
// earlier reads; feeding exactly those bytes completes exactly that many,
// or all that the bytes hold when they hold fewer.
TEST(MessageFramerBytesFor, StopsRightAfterTheLastMessageAllowed) {
    struct Case {
        const char* name;
        // Must complete no message by itself, as the loop checks; it only sets how much is waiting
        // when BytesFor is asked.
        std::string earlier;
        std::string bytes;
        int messages;
        qsizetype expected;
        int completed;
    };
    // Waiting bytes count towards the cut: with 4000 waiting, 96 of the new bytes reach 4096, so
    // 96 is expected.
    const Case cases[] = {
        {"FirstOfThree", "", Bytes("a\0b\0c\0", 6), 1, 2, 1},
        {"TwoOfThree", "", Bytes("a\0b\0c\0", 6), 2, 4, 2},
        {"FewerThanAllowedTakeAll", "", Bytes("a\0bc", 4), 5, 4, 1},
        {"NoNulTakesAll", "", "abc", 1, 3, 0},
        {"LoneNuls", "", Bytes("\0\0\0", 3), 2, 2, 2},
        {"NoneAllowed", "", Bytes("a\0", 2), 0, 0, 0},
        {"Nothing", "", "", 3, 0, 0},
        {"EndsWhatWaits", "wait", Bytes("ing\0next\0", 9), 1, 4, 1},
        {"CutAt4096", "", k4096 + "ab" + '\0', 1, 4096, 1},
        {"CutOfWhatWaits", k4096.substr(0, 4000), k4096, 1, 96, 1},
    };
    for (const Case& c : cases) {
        MessageFramer framer;
        EXPECT_TRUE(framer.Feed(QByteArrayView(c.earlier)).isEmpty()) << c.name;
        const qsizetype taken = framer.BytesFor(QByteArrayView(c.bytes), c.messages);
        EXPECT_EQ(taken, c.expected) << c.name;
        EXPECT_EQ(framer.Feed(QByteArrayView(c.bytes).first(taken)).size(), c.completed) << c.name;
    }
}

}  // namespace
