// Builds a byte stream from a list of messages, feeds it to the framer in
// reads cut at places the input chooses, and checks that every complete
// message comes out once, in order, and nothing else; then feeds the same
// stream in one piece and checks that it gives the same messages.
//
// The input is read with FuzzedDataProvider: first the messages (a count,
// then for each a kind and its bytes), then the length of every read.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/MessageFramer.h"

namespace {

constexpr size_t kMaxMessageBytes = static_cast<size_t>(MessageFramer::kMaxMessageBytes);

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "message framer: %s\n", what);
    std::abort();
}

// The bytes on the wire and what the framer must make of them: the complete
// messages, and the unfinished one at the end that only Flush gives.
struct Stream {
    std::string bytes;
    std::vector<std::string> messages;
    std::string unfinished;
};

std::string WithoutNuls(std::string text) {
    std::erase(text, '\0');
    return text;
}

// A short pattern repeated to a length, so that long messages come from
// short inputs.
std::string Repeated(FuzzedDataProvider& input, size_t length) {
    std::string text = WithoutNuls(input.ConsumeRandomLengthString(16));
    if (text.empty()) text = "k";
    text.reserve(length);
    while (text.size() < length) text.append(text, 0, std::min(text.size(), length - text.size()));
    text.resize(length);
    return text;
}

// A message ends with a NUL, or, at the largest size, without one.
void AddMessage(FuzzedDataProvider& input, Stream& stream) {
    std::string text;
    bool terminated = true;
    switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0:
            text = WithoutNuls(input.ConsumeRandomLengthString(kMaxMessageBytes - 1));
            break;
        case 1:
            text = Repeated(input, input.ConsumeIntegralInRange<size_t>(0, kMaxMessageBytes - 1));
            break;
        default:
            text = Repeated(input, kMaxMessageBytes);
            terminated = false;
            break;
    }
    stream.bytes += text;
    if (terminated) stream.bytes += '\0';
    stream.messages.push_back(text);
}

Stream BuildStream(FuzzedDataProvider& input) {
    Stream stream;
    const int count = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i) AddMessage(input, stream);
    stream.unfinished =
        Repeated(input, input.ConsumeIntegralInRange<size_t>(0, kMaxMessageBytes - 1));
    stream.bytes += stream.unfinished;
    return stream;
}

// Each read is handed over in a buffer of its own exact size, so that a read
// past its end is caught.
void FeedRead(MessageFramer& framer, const char* bytes, size_t length,
              std::vector<std::string>& out) {
    const std::unique_ptr<char[]> buffer(new char[length]);
    std::memcpy(buffer.get(), bytes, length);
    for (const QByteArray& message :
         framer.Feed(QByteArrayView(buffer.get(), static_cast<qsizetype>(length))))
        out.push_back(message.toStdString());
}

// Reads of the lengths the input chooses; zero-length reads included. When
// the input runs out, the rest comes in one read.
std::vector<std::string> FeedInCuts(MessageFramer& framer, const std::string& bytes,
                                    FuzzedDataProvider& input) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t rest = bytes.size() - at;
        const size_t length =
            input.remaining_bytes() > 0 ? input.ConsumeIntegralInRange<size_t>(0, rest) : rest;
        FeedRead(framer, bytes.data() + at, length, out);
        at += length;
    }
    return out;
}

std::vector<std::string> Expected(const std::string& unfinished) {
    if (unfinished.empty()) return {};
    return {unfinished};
}

std::vector<std::string> Flushed(MessageFramer& framer) {
    std::vector<std::string> out;
    for (const QByteArray& message : framer.Flush()) out.push_back(message.toStdString());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const Stream stream = BuildStream(input);

    MessageFramer cut;
    Require(FeedInCuts(cut, stream.bytes, input) == stream.messages,
            "reads cut apart gave other messages");
    Require(Flushed(cut) == Expected(stream.unfinished), "flush gave another last message");
    Require(cut.Flush().isEmpty(), "a second flush gave a message");

    MessageFramer whole;
    std::vector<std::string> inOnePiece;
    FeedRead(whole, stream.bytes.data(), stream.bytes.size(), inOnePiece);
    Require(inOnePiece == stream.messages, "the stream in one piece gave other messages");
    Require(Flushed(whole) == Expected(stream.unfinished), "flush after one piece differs");
    return 0;
}
