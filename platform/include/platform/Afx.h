#pragma once

// The platform layer's basic types, constants and free functions. The program
// above this layer is written against these names only.

#include <cstdint>
#include <functional>
#include <string>

using BOOL = int;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
using UINT = unsigned int;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Text in the system's code page (UTF-8 here), kept as bytes.
using CString = std::string;

class CWnd;
class CWinApp;

// An icon loaded from the program's resources; owned by the layer for the
// life of the process.
struct HICON__;
using HICON = HICON__*;

// The smallest client size a window can be given.
struct MINMAXINFO {
    int minTrackWidth = 0;
    int minTrackHeight = 0;
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Message boxes.
inline constexpr UINT MB_OK = 0x0;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// ShowWindow.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_RESTORE = 9;

// OnSize types.
inline constexpr UINT SIZE_RESTORED = 0;
inline constexpr UINT SIZE_MINIMIZED = 1;
inline constexpr UINT SIZE_MAXIMIZED = 2;

// SetWindowPos.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;

// Window messages the program handles or posts itself.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONUP = 0x0205;

// Control notifications.
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT LBN_DBLCLK = 2;

// sndPlaySoundA.
inline constexpr UINT SND_ASYNC = 0x0001;

// Shows text in a modal warning box with an OK button, captioned with the
// application name. Socket events and timers go on while it waits.
int AfxMessageBox(const CString& text, UINT type = MB_OK);
// Ends the process at once with exit status 3: no destructors, no exit handlers.
[[noreturn]] void AfxAbort();
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// Start-up checks of the layer's services; each returns FALSE when the
// service cannot be used.
BOOL AfxSocketInit();
void AfxSocketTerm();
BOOL AfxInitCommonControls();
BOOL AfxInitRichEdit();

// Plays a sound file without waiting. A file that cannot be read plays the
// desktop's default "bell" sound instead. Never reports an error.
BOOL sndPlaySoundA(const char* soundFile, UINT flags);

// Loads the icon resource with this id (all of its sizes); null when unknown.
HICON AfxLoadIcon(UINT nIDResource);

// The local host name, or an empty text when it cannot be read.
CString AfxGetHostName();

// Test seams: a message box that answers at once and a sound player that
// records instead of playing. An empty function restores the real one.
void AfxSetMessageBoxHook(std::function<void(const CString& text)> hook);
void AfxSetSoundHook(std::function<void(const CString& soundFile)> hook);
