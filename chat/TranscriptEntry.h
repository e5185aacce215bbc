#pragma once

#include "platform/RichEditCtrl.h"

// A transcript entry is the RTF fragment that one message, sent or received,
// adds to a chat window's transcript: a bold line "<name> says:" and then a
// paragraph with the message text, both in the colour of the sender's side.

// Colour table entries of the two sides.
inline constexpr int kPeerColour = 0;  // red
inline constexpr int kOwnColour = 1;   // blue

// The entry text for a message. Backslashes and braces in the name and the
// text are escaped; every other byte passes unchanged.
CString ComposeEntry(const CString& name, int colour, const CString& text);

// Inserts the entry at the end of the transcript, then scrolls so that the
// last lines are in view.
void AppendEntry(CRichEditCtrl& transcript, const CString& name, int colour, const CString& text);

// The entry for a message the local user sent, headed with the host name.
void ShowOutgoing(CRichEditCtrl& transcript, const CString& text);

// The entry for a message a peer sent, followed by the message sound.
void ShowIncoming(CRichEditCtrl& transcript, const CString& peerAddress, const CString& text);
