#pragma once

#include "chat/EntryText.h"
#include "platform/RichEditCtrl.h"

// Adds transcript entries (chat/EntryText.h) to a chat window's transcript.

// Inserts the entry at the end of the transcript, then scrolls so that the
// last lines are in view.
void AppendEntry(CRichEditCtrl& transcript, const CString& name, int colour, const CString& text);

// Inserts the entry at the end without scrolling: for the entries of a batch
// but its last, whose scroll puts the whole batch's end in view.
void InsertEntry(CRichEditCtrl& transcript, const CString& name, int colour, const CString& text);

// The entry for a message the local user sent, headed with the host name.
void ShowOutgoing(CRichEditCtrl& transcript, const CString& text);

// The entry for a message a peer sent, followed by the message sound.
void ShowIncoming(CRichEditCtrl& transcript, const CString& peerAddress, const CString& text);

// A notice line of the program's own, then the scroll to the end.
void ShowNotice(CRichEditCtrl& transcript, const CString& text);
