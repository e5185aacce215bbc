#include "chat/TranscriptEntry.h"

#include <string_view>

namespace {

// The entry's opening brace is never closed: every entry is inserted on its
// own, and the view ends the open group with the insertion.
constexpr std::string_view kPrologue = R"({\rtf\ansi\deff{\fonttbl{\f0\fromanTimes New Roman;}})"
                                       R"({\colortbl\red255\green0\blue0;\red0\green0\blue255;})";
constexpr std::string_view kOwnSenderOpening = R"(\par{\f0\cf1\b )";
constexpr std::string_view kOwnTextOpening = R"( says:}\par{\f0\cf1 )";
constexpr std::string_view kPeerSenderOpening = R"(\par{\f0\cf0\b )";
constexpr std::string_view kPeerTextOpening = R"( says:}\par{\f0\cf0 )";
constexpr std::string_view kClosing = "}";

// The view reads the transcript line height as this many pixels.
constexpr int kLineHeight = 14;

constexpr std::string_view kMessageSound = "newMsg.wav";

void AppendEscaped(CString& entry, const CString& text) {
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}') entry += '\\';
        entry += c;
    }
}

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

CString ComposeEntry(const CString& name, int colour, const CString& text) {
    const bool own = colour == kOwnColour;
    CString entry(kPrologue);
    entry += own ? kOwnSenderOpening : kPeerSenderOpening;
    AppendEscaped(entry, name);
    entry += own ? kOwnTextOpening : kPeerTextOpening;
    AppendEscaped(entry, text);
    entry += kClosing;
    return entry;
}

void AppendEntry(CRichEditCtrl& transcript, const CString& name, int colour, const CString& text) {
    const CString entry = ComposeEntry(name, colour, text);
    transcript.SetSel(-1, -1);
    transcript.ReplaceSel(entry, FALSE);
    ScrollToEnd(transcript);
}

void ShowOutgoing(CRichEditCtrl& transcript, const CString& text) {
    AppendEntry(transcript, AfxGetHostName(), kOwnColour, text);
}

void ShowIncoming(CRichEditCtrl& transcript, const CString& peerAddress, const CString& text) {
    AppendEntry(transcript, peerAddress, kPeerColour, text);
    sndPlaySoundA(kMessageSound.data(), SND_ASYNC);
}
