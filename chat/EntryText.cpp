/*
 * Builds the RTF for one entry or notice by joining fixed markup with escaped text. The pieces
 * depend on their order: the sender opening starts a group, the text opening ends it and starts
 * another, and kClosing ends that one. Names and texts go in through AppendEscaped alone.
 */
#include "chat/EntryText.h"

#include <string_view>

namespace {

// The entry's opening brace is never closed: every entry is inserted on its
// own, and the view ends the open group with the insertion.
constexpr std::string_view kPrologue = R"({\rtf\ansi\deff{\fonttbl{\f0\fromanTimes New Roman;}})"
                                       R"({\colortbl\red255\green0\blue0;\red0\green0\blue255;})";
// The space after the last control word ends it and is not shown, so a name that starts with a
// letter or digit cannot run into it.
constexpr std::string_view kOwnSenderOpening = R"(\par{\f0\cf1\b )";
constexpr std::string_view kOwnTextOpening = R"( says:}\par{\f0\cf1 )";
constexpr std::string_view kPeerSenderOpening = R"(\par{\f0\cf0\b )";
constexpr std::string_view kPeerTextOpening = R"( says:}\par{\f0\cf0 )";
constexpr std::string_view kClosing = "}";
constexpr std::string_view kNoticePrologue =
    R"({\rtf\ansi\deff{\fonttbl{\f0\fromanTimes New Roman;}})"
    R"({\colortbl\red128\green128\blue128;}\par{\f0\cf0 )";

void AppendEscaped(CString& entry, const CString& text) {
    for (char c : text) {
        // For example, a{b becomes a\{b.
        if (c == '\\' || c == '{' || c == '}') entry += '\\';
        entry += c;
    }
}

}  // namespace

CString ComposeEntry(const CString& name, int colour, const CString& text) {
    // Any colour but kOwnColour gives the peer's form.
    const bool own = colour == kOwnColour;
    CString entry(kPrologue);
    entry += own ? kOwnSenderOpening : kPeerSenderOpening;
    AppendEscaped(entry, name);
    entry += own ? kOwnTextOpening : kPeerTextOpening;
    AppendEscaped(entry, text);
    entry += kClosing;
    return entry;
}

CString ComposeNotice(const CString& text) {
    CString notice(kNoticePrologue);
    AppendEscaped(notice, text);
    notice += kClosing;
    return notice;
}
