// Reads arbitrary bytes as transcript RTF and checks the shape of what the
// reader gives back; then makes an entry of the same bytes, as a sender name
// and a message, and checks that the reader gives both back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "chat/EntryText.h"
#include "platform/backend/RtfReader.h"
#include "platform/backend/Utf8.h"

namespace {

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "RTF reader: %s\n", what);
    std::abort();
}

// Decodes each sequence and rejects bad lead or continuation bytes, truncated
// sequences, overlong forms, surrogates and values above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at++]);
        int continuations = 0;
        if ((lead & 0xE0) == 0xC0) continuations = 1;
        if ((lead & 0xF0) == 0xE0) continuations = 2;
        if ((lead & 0xF8) == 0xF0) continuations = 3;
        if (lead >= 0x80 && continuations == 0) return false;
        char32_t value = lead & (0x7F >> continuations);
        for (int i = 0; i < continuations; ++i, ++at) {
            if (at >= text.size()) return false;
            const auto next = static_cast<unsigned char>(text[at]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        if (value < kSmallest[continuations] || value > 0x10FFFF) return false;
        if (value >= 0xD800 && value <= 0xDFFF) return false;
    }
    return true;
}

size_t Occurrences(std::string_view text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Every run holds text in valid UTF-8, and two runs side by side differ in
// format (else they would be one run). Each input byte gives at most one
// character, of at most three bytes.
void CheckShape(const std::vector<RtfParagraph>& paragraphs, std::string_view rtf) {
    Require(!paragraphs.empty(), "no paragraph at all");
    Require(paragraphs.size() <= 1 + Occurrences(rtf, "\\par"), "more paragraphs than \\par");
    size_t textBytes = 0;
    for (const RtfParagraph& paragraph : paragraphs) {
        for (size_t i = 0; i < paragraph.runs.size(); ++i) {
            const RtfRun& run = paragraph.runs[i];
            Require(!run.text.empty(), "empty run");
            Require(IsValidUtf8(run.text), "run text is not valid UTF-8");
            const bool sameAsBefore = i > 0 && paragraph.runs[i - 1].bold == run.bold &&
                                      paragraph.runs[i - 1].colour == run.colour;
            Require(!sameAsBefore, "two neighbouring runs in the same format");
            textBytes += run.text.size();
        }
    }
    Require(textBytes <= 3 * rtf.size(), "more text than the input can hold");
}

std::string WithoutBreaks(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        if (c != '\r' && c != '\n' && c != '\0') text += c;
    }
    return text;
}

// The run a stretch of entry text must come back as: the reader drops line
// breaks and NULs between text, and shows bad UTF-8 as U+FFFD.
std::vector<RtfRun> ExpectedRuns(std::string_view bytes, bool bold, const RtfColour& colour) {
    const std::string text = WithoutBreaks(bytes);
    if (text.empty()) return {};
    return {RtfRun{ToValidUtf8(text), bold, colour}};
}

// Whatever name and text an entry is made of, the reader gives back exactly
// three paragraphs: the one the entry continues (empty), the bold sender
// line and the plain text, both in the side's colour. Nothing in the name or
// the text can become formatting.
void CheckEntryComesBack(std::string_view bytes) {
    const size_t nameLength = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 64;
    const std::string_view rest = bytes.substr(bytes.empty() ? 0 : 1);
    const std::string_view name = rest.substr(0, nameLength);
    const std::string_view text = rest.substr(name.size());
    const int colour = bytes.size() % 2 == 0 ? kPeerColour : kOwnColour;
    const RtfColour shown = colour == kPeerColour ? RtfColour{255, 0, 0} : RtfColour{0, 0, 255};

    const std::vector<RtfParagraph> paragraphs =
        CRtfReader::Read(ComposeEntry(CString(name), colour, CString(text)));
    Require(paragraphs.size() == 3, "an entry is not three paragraphs");
    Require(paragraphs[0].runs.empty(), "text before the entry");
    Require(paragraphs[1].runs == ExpectedRuns(std::string(name) + " says:", true, shown),
            "the sender line did not come back");
    Require(paragraphs[2].runs == ExpectedRuns(text, false, shown),
            "the message text did not come back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckShape(CRtfReader::Read(bytes), bytes);
    CheckEntryComesBack(bytes);
    return 0;
}
