#include "chat/TranscriptEntry.h"

#include <string_view>

namespace {

// The view reads the transcript line height as this many pixels.
constexpr int kLineHeight = 14;

constexpr std::string_view kMessageSound = "newMsg.wav";

// Puts the last lines in view: the top line becomes line count - visible,
// whatever the user had scrolled to.
void ScrollToEnd(CRichEditCtrl& transcript) {
    CRect rect;
    transcript.GetRect(rect);
    const int visible = (rect.bottom - rect.top) / kLineHeight;
    const int count = transcript.GetLineCount();
    if (visible < count) {
        transcript.LineScroll(count - visible - transcript.GetFirstVisibleLine());
    }
}

}  // namespace

void AppendEntry(CRichEditCtrl& transcript, const CString& name, int colour, const CString& text) {
    InsertEntry(transcript, name, colour, text);
    ScrollToEnd(transcript);
}

void InsertEntry(CRichEditCtrl& transcript, const CString& name, int colour, const CString& text) {
    const CString entry = ComposeEntry(name, colour, text);
    transcript.SetSel(-1, -1);
    transcript.ReplaceSel(entry, FALSE);
}

void ShowOutgoing(CRichEditCtrl& transcript, const CString& text) {
    AppendEntry(transcript, AfxGetHostName(), kOwnColour, text);
}

void ShowIncoming(CRichEditCtrl& transcript, const CString& peerAddress, const CString& text) {
    AppendEntry(transcript, peerAddress, kPeerColour, text);
    sndPlaySoundA(kMessageSound.data(), SND_ASYNC);
}

void ShowNotice(CRichEditCtrl& transcript, const CString& text) {
    transcript.SetSel(-1, -1);
    transcript.ReplaceSel(ComposeNotice(text), FALSE);
    ScrollToEnd(transcript);
}
