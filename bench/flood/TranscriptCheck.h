#pragma once

#include <string>

class ChatWindow;

// What a chat transcript holds after the flood, read from its document: an
// empty first line, then for every entry a line "<sender> says:" and a line
// with the message, and the notice that the sender left once it has closed.
struct TranscriptSummary {
    int entries = 0;
    std::string lastText;
    // The first entry that is not the flood message of its place, or -1.
    int firstMisplaced = -1;
    bool wellFormed = true;
};

TranscriptSummary SummariseTranscript(ChatWindow& chat, const std::string& sender);
