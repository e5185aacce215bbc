// Reads arbitrary bytes as transcript RTF and checks the shape of what the
// reader gives back; then wraps the same bytes, escaped, as the text of a
// document and checks that the reader gives that text back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RtfReader.h"
#include "platform/Utf8.h"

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

std::string Escaped(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The reader drops line breaks and NULs between text; the rest, escaped,
// must come back as one run in the document's format.
void CheckTextComesBack(std::string_view bytes, std::string_view header, const RtfRun& format) {
    std::string text;
    for (char c : bytes) {
        if (c != '\r' && c != '\n' && c != '\0') text += c;
    }
    const std::vector<RtfParagraph> paragraphs =
        CRtfReader::Read(std::string(header) + Escaped(text) + "}");
    Require(paragraphs.size() == 1, "escaped text split into paragraphs");
    const std::vector<RtfRun>& runs = paragraphs.front().runs;
    if (text.empty()) {
        Require(runs.empty(), "a run from no text");
        return;
    }
    RtfRun expected = format;
    expected.text = ToValidUtf8(text);
    Require(runs.size() == 1 && runs.front() == expected, "escaped text did not come back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckShape(CRtfReader::Read(bytes), bytes);
    CheckTextComesBack(bytes, "{\\rtf ", RtfRun{});
    CheckTextComesBack(bytes, "{\\rtf{\\colortbl;\\red1\\green2\\blue3;}\\cf1\\b ",
                       RtfRun{"", true, RtfColour{1, 2, 3}});
    return 0;
}
