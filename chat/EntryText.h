#pragma once

#include "platform/Afx.h"

// A transcript entry is the RTF fragment that one message, sent or received,
// adds to a chat window's transcript: a bold line "<name> says:" and then a
// paragraph with the message text, both in the colour of the sender's side.

// Colour table entries of the two sides.
inline constexpr int kPeerColour = 0;  // red
inline constexpr int kOwnColour = 1;   // blue

// Paragraphs that one entry adds to the transcript: the sender line and the text.
inline constexpr int kEntryParagraphs = 2;

// The entry text for a message. Backslashes and braces in the name and the
// text are escaped; every other byte passes unchanged, so nothing a peer
// sends can become formatting.
CString ComposeEntry(const CString& name, int colour, const CString& text);

// A line of the program's own to the user, in grey, as one paragraph; the
// text is escaped as a message's is.
CString ComposeNotice(const CString& text);
