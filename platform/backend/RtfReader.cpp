/*
 * Walks the RTF once, byte by byte, with m_state holding the format and destination in force.
 * Braces save and restore that state, control words change it, and other bytes go to AddText,
 * which collects them as pending text while the format stays the same. FlushText turns the pending
 * text into a run of the last paragraph, so it must run before a new paragraph starts and at the
 * end of the input. Colours are looked up at that moment, so the colour table has to come before
 * the text that uses it.
 */
#include "platform/backend/RtfReader.h"

#include <algorithm>
#include <array>

#include "platform/backend/Utf8.h"

namespace {

// Destinations whose groups hold nothing to show. Fonts are not read: the
// view shows every run in its own font.
constexpr std::array<std::string_view, 14> kSkippedDestinations = {
    "fonttbl",  "stylesheet", "info",      "pict",   "object",  "header",    "footer",
    "footnote", "fldinst",    "listtable", "revtbl", "rsidtbl", "generator", "themedata"};

// Caps a parameter while its digits are read: even 16777216 * 10 + 9 still fits an int, so no run
// of digits can overflow.
constexpr int kMaxParameter = 1 << 24;

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

unsigned char ColourComponent(std::optional<int> parameter) {
    return static_cast<unsigned char>(std::clamp(parameter.value_or(0), 0, 255));
}

}  // namespace

std::vector<RtfParagraph> CRtfReader::Read(std::string_view rtf) {
    CRtfReader reader(rtf);
    reader.ReadAll();
    return std::move(reader.m_paragraphs);
}

void CRtfReader::ReadAll() {
    while (m_at < m_input.size()) {
        const char c = m_input[m_at++];
        switch (c) {
            case '{':
                OpenGroup();
                break;
            case '}':
                CloseGroup();
                break;
            case '\\':
                ReadControl();
                break;
            case '\r':
            case '\n':
            case '\0':
                // Raw line breaks are not text; only "\par" starts a paragraph.
                break;
            default:
                AddText(c);
                break;
        }
    }
    FlushText();
}

void CRtfReader::OpenGroup() {
    // The whole state is saved and stays in force, so a group starts with the format and
    // destination around it, and its changes end at its closing brace.
    m_groups.push_back(m_state);
}

// A closing brace without an open group is ignored.
void CRtfReader::CloseGroup() {
    if (m_groups.empty()) return;
    m_state = m_groups.back();
    m_groups.pop_back();
}

void CRtfReader::ReadControl() {
    if (m_at >= m_input.size()) return;
    const char c = m_input[m_at];
    if (IsLetter(c)) {
        ApplyWord(ReadWord());
        return;
    }
    ++m_at;
    switch (c) {
        case '\\':
        case '{':
        case '}':
            AddText(c);
            break;
        case '\'':
            ReadHexByte();
            break;
        case '*':
            // Holds until the group closes, when CloseGroup brings back the destination from
            // before it.
            m_state.destination = Destination::Skipped;
            break;
        default:
            break;
    }
}

// A control word is a run of letters with an optional signed decimal
// parameter; one blank after it belongs to the word.
CRtfReader::ControlWord CRtfReader::ReadWord() {
    const size_t start = m_at;
    while (m_at < m_input.size() && IsLetter(m_input[m_at])) ++m_at;
    // For "\cf2 Hi" this gives the name "cf" and the parameter 2; the blank is then dropped and
    // "Hi" is left as text.
    ControlWord word{m_input.substr(start, m_at - start), ReadParameter()};
    if (m_at < m_input.size() && m_input[m_at] == ' ') ++m_at;
    return word;
}

std::optional<int> CRtfReader::ReadParameter() {
    const bool negative = m_at < m_input.size() && m_input[m_at] == '-';
    const size_t digits = m_at + (negative ? 1 : 0);
    // A minus sign without a digit after it is not consumed and is read as text later.
    if (digits >= m_input.size() || !IsDigit(m_input[digits])) return std::nullopt;
    m_at = digits;
    int value = 0;
    while (m_at < m_input.size() && IsDigit(m_input[m_at])) {
        value = std::min(value * 10 + (m_input[m_at] - '0'), kMaxParameter);
        ++m_at;
    }
    return negative ? -value : value;
}

void CRtfReader::ReadHexByte() {
    int value = 0;
    int digits = 0;
    // Takes at most two digits: "\'e9" gives 14 * 16 + 9 = 233. With no hex digit nothing is
    // added.
    while (digits < 2 && m_at < m_input.size() && HexValue(m_input[m_at]) >= 0) {
        value = value * 16 + HexValue(m_input[m_at]);
        ++m_at;
        ++digits;
    }
    if (digits > 0) AddText(static_cast<char>(value));
}

void CRtfReader::ApplyWord(const ControlWord& word) {
    if (word.name == "bin") {
        // The bytes after "\bin" are raw data and may contain braces or backslashes, so they are
        // jumped over unread. A negative length counts as 0 and one that is too long stops at the
        // end of the input.
        const size_t length = static_cast<size_t>(std::max(word.parameter.value_or(0), 0));
        m_at = std::min(m_input.size(), m_at + length);
        return;
    }
    if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word.name) !=
        kSkippedDestinations.end()) {
        m_state.destination = Destination::Skipped;
        return;
    }
    if (word.name == "colortbl") {
        m_state.destination = Destination::ColourTable;
        m_colours.clear();
        return;
    }
    if (m_state.destination == Destination::Text) ApplyFormatWord(word);
    if (m_state.destination == Destination::ColourTable) ApplyColourWord(word);
}

void CRtfReader::ApplyFormatWord(const ControlWord& word) {
    if (word.name == "par") {
        // The pending text belongs to the paragraph that ends here, so it must be stored before
        // the new one becomes the last.
        FlushText();
        m_paragraphs.emplace_back();
    } else if (word.name == "b") {
        // "\b" alone turns bold on, "\b0" turns it off.
        m_state.bold = word.parameter.value_or(1) != 0;
    } else if (word.name == "cf") {
        m_state.colourIndex = word.parameter.value_or(0);
    } else if (word.name == "plain") {
        m_state.bold = false;
        // No index at all, which ColourAt answers with the default colour.
        m_state.colourIndex = -1;
    }
}

void CRtfReader::ApplyColourWord(const ControlWord& word) {
    if (word.name == "red") m_colourEntry.red = ColourComponent(word.parameter);
    if (word.name == "green") m_colourEntry.green = ColourComponent(word.parameter);
    if (word.name == "blue") m_colourEntry.blue = ColourComponent(word.parameter);
    m_bColourEntrySet =
        m_bColourEntrySet || word.name == "red" || word.name == "green" || word.name == "blue";
}

void CRtfReader::AddText(char byte) {
    if (m_state.destination == Destination::ColourTable && byte == ';') {
        // Each semicolon ends one entry. In "\colortbl;\red255;" the first entry names no
        // component and stays empty, meaning the default colour, so "\cf1" is the red one.
        m_colours.push_back(m_bColourEntrySet ? std::optional(m_colourEntry) : std::nullopt);
        m_colourEntry = {};
        m_bColourEntrySet = false;
    }
    if (m_state.destination != Destination::Text) return;
    const bool sameFormat =
        m_pendingFormat.bold == m_state.bold && m_pendingFormat.colourIndex == m_state.colourIndex;
    // Text in another format may not join the pending run, which has to be stored under its old
    // format first.
    if (!sameFormat) FlushText();
    m_pendingFormat = m_state;
    m_pendingText += byte;
}

// Ends the pending text as a run of the last paragraph; a run in the same
// format as the one before it joins that one.
void CRtfReader::FlushText() {
    if (m_pendingText.empty()) return;
    // The bytes are checked only now, as a whole, so a character written as several escapes, such
    // as "\'c3\'a9", is put together first.
    RtfRun run{ToValidUtf8(m_pendingText), m_pendingFormat.bold,
               ColourAt(m_pendingFormat.colourIndex)};
    m_pendingText.clear();
    std::vector<RtfRun>& runs = m_paragraphs.back().runs;
    if (!runs.empty() && runs.back().bold == run.bold && runs.back().colour == run.colour) {
        runs.back().text += run.text;
    } else {
        runs.push_back(std::move(run));
    }
}

std::optional<RtfColour> CRtfReader::ColourAt(int index) const {
    // An index outside the table gives the default colour.
    if (index < 0 || static_cast<size_t>(index) >= m_colours.size()) return std::nullopt;
    return m_colours[static_cast<size_t>(index)];
}
