/*
 * Holds the layouts of the contact list window and the chat window, and the three images of the
 * program's icon, as constant data, and hands them to the layer in one table. The table stores
 * pointers to these constants, which stay valid because the constants have static storage.
 */
#include "res/Resources.h"

#include "res/IconPngs.h"
#include "res/Resource.h"

namespace {

const DialogTemplate kContactsDialog{
    IDD_CONTACTS,
    0,
    0,
    200,
    250,
    "Kestrova",
    WS_VISIBLE | WS_OVERLAPPEDWINDOW | DS_SETFONT | DS_FIXEDSYS,
    WS_EX_APPWINDOW,
    8,
    "MS Shell Dlg",
    {
        {IDC_CONTACT_LIST, ControlClass::ListBox, "", 15, 20, 174, 216,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_HASSTRINGS |
             LBS_NOINTEGRALHEIGHT},
        {IDC_CONTACT_GROUP, ControlClass::GroupBox, "Online contacts", 7, 7, 187, 228,
         WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
    },
};

// Unlike the contacts template this one has no WS_VISIBLE, so its style does not ask for a window
// that is shown at once. The message field ends at 7 + 264 = 271; the button runs from 275 to 325,
// which is also the right edge of the transcript (7 + 318).
const DialogTemplate kChatDialog{
    IDD_CHAT,
    0,
    0,
    332,
    135,
    "",
    WS_OVERLAPPEDWINDOW | DS_SETFONT | DS_FIXEDSYS,
    WS_EX_APPWINDOW,
    8,
    "MS Shell Dlg",
    {
        {IDC_TRANSCRIPT, ControlClass::RichEdit, "", 7, 7, 318, 100,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE |
             ES_AUTOVSCROLL | ES_READONLY},
        {IDC_MESSAGE, ControlClass::Edit, "", 7, 113, 264, 14,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {IDC_SEND, ControlClass::Button, "Send", 275, 113, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    },
};

const IconResource kMainFrameIcon{
    IDR_MAINFRAME,
    {
        {kestrova_16_png, sizeof kestrova_16_png},
        {kestrova_32_png, sizeof kestrova_32_png},
        {kestrova_48_png, sizeof kestrova_48_png},
    },
};

}  // namespace

const ResourceTable& KestrovaResources() {
    static const ResourceTable resources{{&kContactsDialog, &kChatDialog}, {&kMainFrameIcon}};
    return resources;
}
