#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RtfColour {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    bool operator==(const RtfColour&) const = default;
};

// A stretch of text in one character format; the text is valid UTF-8.
struct RtfRun {
    std::string text;
    bool bold = false;
    std::optional<RtfColour> colour;  // None: the view's default text colour.
    bool operator==(const RtfRun&) const = default;
};

// The runs of one paragraph. The first paragraph of an insertion continues the
// paragraph at the insertion point; every later one follows a "\par".
struct RtfParagraph {
    std::vector<RtfRun> runs;
};

// Reads the RTF that transcript entries are made of and turns it into
// paragraphs of formatted runs. It knows the colour table, "\par", groups,
// "\b", "\cf", "\plain" and the escapes "\\", "\{", "\}" and "\'hh"; fonts
// are left to the view. Unknown control words and symbols are skipped, and so
// are the groups of destinations that hold no text to show (the font table,
// "{\*...}" and the like). A group still open at the end of the input simply
// ends there. Text bytes are UTF-8; ill-formed ones become U+FFFD.
class CRtfReader {
  public:
    static std::vector<RtfParagraph> Read(std::string_view rtf);

  private:
    enum class Destination { Text, Skipped, ColourTable };
    struct GroupState {
        bool bold = false;
        int colourIndex = -1;
        Destination destination = Destination::Text;
    };
    struct ControlWord {
        std::string_view name;
        std::optional<int> parameter;
    };

    explicit CRtfReader(std::string_view rtf) : m_input(rtf) {}
    void ReadAll();
    void OpenGroup();
    void CloseGroup();
    void ReadControl();
    ControlWord ReadWord();
    std::optional<int> ReadParameter();
    void ReadHexByte();
    void ApplyWord(const ControlWord& word);
    void ApplyFormatWord(const ControlWord& word);
    void ApplyColourWord(const ControlWord& word);
    void AddText(char byte);
    void FlushText();
    std::optional<RtfColour> ColourAt(int index) const;

    std::string_view m_input;
    size_t m_at = 0;
    GroupState m_state;
    std::vector<GroupState> m_groups;
    std::vector<std::optional<RtfColour>> m_colours;
    RtfColour m_colourEntry;
    bool m_bColourEntrySet = false;
    std::string m_pendingText;
    GroupState m_pendingFormat;
    std::vector<RtfParagraph> m_paragraphs{1};
};
