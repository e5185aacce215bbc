#pragma once

#include <vector>

#include <string>

class ChatWindow;
class QTextEdit;

// One transcript entry as the chat window shows it: the "<sender> says:"
// line, with the delivery mark that may follow it after a dash, and the text
// below it. `plain` tells whether the whole text shows in one format, the one
// of the sender's line without its weight: nothing in it was taken for
// formatting.
struct ShownEntry {
    std::string sender;
    std::string text;
    bool plain = false;
    std::string mark;
};

// The entries of a chat window's transcript, read from the view's document;
// none without a window.
std::vector<ShownEntry> ShownEntries(ChatWindow* chat);
// How many entries the transcript holds, without reading them.
size_t ShownEntryCount(ChatWindow* chat);
// Whether the last line of the view's last paragraph lies wholly inside the
// part of the document the view shows (an entry may be higher than the view).
bool LastLineInView(const QTextEdit& view);
