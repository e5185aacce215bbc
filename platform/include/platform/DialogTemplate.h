#pragma once

#include <vector>

#include "platform/Afx.h"

// Window styles used by the program's templates.
inline constexpr UINT WS_CHILD = 0x40000000;
inline constexpr UINT WS_VISIBLE = 0x10000000;
inline constexpr UINT WS_BORDER = 0x00800000;
inline constexpr UINT WS_VSCROLL = 0x00200000;
inline constexpr UINT WS_TABSTOP = 0x00010000;
inline constexpr UINT WS_CAPTION = 0x00C00000;
inline constexpr UINT WS_SYSMENU = 0x00080000;
inline constexpr UINT WS_THICKFRAME = 0x00040000;
inline constexpr UINT WS_MINIMIZEBOX = 0x00020000;
inline constexpr UINT WS_MAXIMIZEBOX = 0x00010000;
inline constexpr UINT WS_OVERLAPPEDWINDOW =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr UINT DS_SETFONT = 0x0040;
inline constexpr UINT DS_FIXEDSYS = 0x0008;
inline constexpr UINT WS_EX_APPWINDOW = 0x00040000;

inline constexpr UINT ES_MULTILINE = 0x0004;
inline constexpr UINT ES_AUTOVSCROLL = 0x0040;
inline constexpr UINT ES_AUTOHSCROLL = 0x0080;
inline constexpr UINT ES_READONLY = 0x0800;
inline constexpr UINT BS_DEFPUSHBUTTON = 0x0001;
inline constexpr UINT BS_GROUPBOX = 0x0007;
inline constexpr UINT LBS_NOTIFY = 0x0001;
inline constexpr UINT LBS_HASSTRINGS = 0x0040;
inline constexpr UINT LBS_NOINTEGRALHEIGHT = 0x0100;

enum class ControlClass { ListBox, GroupBox, Edit, Button, RichEdit };

// One control of a dialog template. Positions and sizes are dialog units.
struct ControlTemplate {
    int id;
    ControlClass controlClass;
    const char* text;
    int x, y, cx, cy;
    UINT style;
};

// A dialog template: the declarative description from which the layer builds
// a dialog window. Dialog units become pixels from the dialog font's average
// character width w and height h: x * w / 4 and y * h / 8.
struct DialogTemplate {
    UINT id;
    int x, y, cx, cy;
    const char* caption;
    UINT style;
    UINT exStyle;
    int fontPointSize;
    const char* fontName;
    std::vector<ControlTemplate> controls;
};
