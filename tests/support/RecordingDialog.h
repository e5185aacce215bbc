/*
 * Gives tests a dialog whose handlers write down their calls and a small template to build it
 * from. Most handlers record first, then run a test's hook if one is set, then pass the call to
 * CDialog, so the lists follow the order in which calls began. Size, timer and destroy calls are
 * recorded and go no further.
 */
#pragma once

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "res/Resource.h"

// A dialog that records what the layer calls on it and lets a test act from
// inside its handlers.
class RecordingDialog : public CDialog {
  public:
    // Equality lets a test compare whole lists of calls, and GoogleTest uses PrintTo to show them
    // when they differ.
    struct SizeCall {
        UINT type;
        int cx;
        int cy;
        bool operator==(const SizeCall&) const = default;
        friend void PrintTo(const SizeCall& call, std::ostream* out) {
            *out << "OnSize(" << call.type << ", " << call.cx << ", " << call.cy << ")";
        }
    };
    struct Command {
        UINT id;
        UINT code;
        bool operator==(const Command&) const = default;
        friend void PrintTo(const Command& command, std::ostream* out) {
            *out << "OnCommand(" << command.id << ", " << command.code << ")";
        }
    };

    explicit RecordingDialog(UINT nIDTemplate = IDD_CONTACTS) : CDialog(nIDTemplate) {}

    BOOL OnInitDialog() override {
        // The base class goes first, so atInit finds its initialisation done. The base's result is
        // returned whatever the hook does.
        const BOOL result = CDialog::OnInitDialog();
        if (atInit) atInit(*this);
        return result;
    }
    void OnOK() override {
        ++okCalls;
        CDialog::OnOK();
    }
    void OnCancel() override {
        ++cancelCalls;
        CDialog::OnCancel();
    }
    void OnSize(UINT nType, int cx, int cy) override { sizes.push_back({nType, cx, cy}); }
    void OnTimer(UINT_PTR nIDEvent) override { timers.push_back(nIDEvent); }
    void OnDestroy() override { ++destroyCalls; }
    BOOL OnCommand(UINT nID, UINT nCode) override {
        // Recorded before the hook runs, so the hook already finds its own command at the end of
        // the list.
        commands.push_back({nID, nCode});
        if (onCommand) onCommand();
        return CDialog::OnCommand(nID, nCode);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Stored before handling, so messages sent from inside a handler come after the one that
        // caused them. wParam is not kept.
        messages.emplace_back(message, lParam);
        if (onMessage) onMessage();
        return CDialog::WindowProc(message, wParam, lParam);
    }

    // Hooks left empty are skipped.
    std::function<void(RecordingDialog&)> atInit;
    std::function<void()> onCommand;
    std::function<void()> onMessage;
    int okCalls = 0;
    int cancelCalls = 0;
    int destroyCalls = 0;
    std::vector<SizeCall> sizes;
    std::vector<UINT_PTR> timers;
    std::vector<Command> commands;
    std::vector<std::pair<UINT, LPARAM>> messages;
};

// A small dialog with a message box, a default button and a second button.
inline constexpr int kTestEdit = 10;
inline constexpr int kTestDefaultButton = 11;
inline constexpr int kTestOtherButton = 12;

inline const DialogTemplate& TestTemplate() {
    // Built on the first call and shared by later ones, so the returned reference stays valid. The
    // edit box ends at 7 + 120 = 127, left of both buttons at 130; the first button ends at 7 + 14
    // = 21, above the second at 25.
    static const DialogTemplate dialogTemplate{
        900,
        0,
        0,
        200,
        60,
        "Test",
        WS_VISIBLE | WS_OVERLAPPEDWINDOW,
        0,
        8,
        "MS Shell Dlg",
        {
            {kTestEdit, ControlClass::Edit, "", 7, 7, 120, 14,
             WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {kTestDefaultButton, ControlClass::Button, "Go", 130, 7, 50, 14,
             WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {kTestOtherButton, ControlClass::Button, "Other", 130, 25, 50, 14,
             WS_CHILD | WS_VISIBLE | WS_TABSTOP},
        },
    };
    return dialogTemplate;
}
