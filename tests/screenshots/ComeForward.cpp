#include "tests/screenshots/ComeForward.h"

#include <QApplication>
#include <QPoint>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "chat/ChatWindow.h"
#include "tests/screenshots/DesktopTools.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"

namespace {

// The program runs under a time limit of its own; a wait that gives up
// within it still says why.
constexpr std::chrono::seconds kGuard(20);
constexpr char kMessage[] = "Shall I order for you? The soup of the day is pumpkin.";

bool Failed(const char* what) {
    std::fprintf(stderr, "come-forward: %s\n", what);
    return false;
}

bool Shows(ChatWindow& chat, const std::string& text) {
    return Instance::TranscriptText(chat).find(text) != std::string::npos;
}

// The toolkit's state is looked at first: it costs no run of a tool.
bool AllMinimised(const std::vector<ChatWindow*>& chats) {
    return std::all_of(chats.begin(), chats.end(), [](ChatWindow* chat) {
        return chat->isMinimized() && !chat->isActiveWindow() && IsIconified(*chat);
    });
}

// Nothing of the program but its tray icon, a window that the window
// manager does not manage, is on the screen.
bool NoWindowShows() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::none_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && !window->isMinimized() &&
               !window->windowFlags().testFlag(Qt::BypassWindowManagerHint);
    });
}

// The user turns to the conversation, which reads what waited in it, and then
// minimises every chat window with the window manager.
bool ReadAndMinimiseAll(Instance& user, ChatWindow& chat, const std::vector<ChatWindow*>& chats) {
    chat.BringForward();
    const auto read = [&] {
        return chat.isActiveWindow() && !user.Window().TrayIcon().IsMarked() &&
               IsActiveInFront(chat) && NotificationsOnScreen() == 0;
    };
    if (!RunEventsUntil(read, kGuard)) {
        return Failed(
            "the conversation turned to is not in front, or kept its unread mark or its "
            "notification");
    }
    for (ChatWindow* each : chats) {
        if (!MinimiseThroughWindowManager(*each)) return Failed("xdotool could not minimise");
    }
    return RunEventsUntil([&] { return AllMinimised(chats); }, kGuard) ||
           Failed("the window manager did not minimise the chat windows");
}

bool SaveBefore(Instance& user, ChatWindow& chat, const std::vector<ChatWindow*>& chats,
                ChatWindow& chatInPeer, const std::string& path) {
    Instance::TypeAndSend(chatInPeer, kMessage);
    const auto waitsUnread = [&] {
        return Shows(chat, kMessage) && user.Window().TrayIcon().IsMarked() &&
               NotificationsOnScreen() == 1;
    };
    if (!RunEventsUntil(waitsUnread, kGuard)) {
        return Failed("the message into the minimised window left no unread mark or notification");
    }
    // The notification daemon draws in its own time.
    RunEventsFor(std::chrono::milliseconds(1500));
    if (!AllMinimised(chats) || !NoWindowShows() || !waitsUnread()) {
        return Failed(
            "a chat window showed, or the mark or the notification went, before the picture");
    }
    return SaveScreen(path) || Failed("the picture before could not be saved");
}

// The window comes back where it was minimised.
bool SaveAfter(Instance& user, ChatWindow& chat, const std::string& path) {
    const QPoint minimisedAt = chat.pos();
    if (!ClickNotification()) return Failed("no notification window to click");
    const auto cameForward = [&] {
        return !chat.isMinimized() && chat.isActiveWindow() && chat.pos() == minimisedAt &&
               !user.Window().TrayIcon().IsMarked() && !IsIconified(chat) &&
               IsActiveInFront(chat) && IsWhereWindowManagerHasIt(chat) &&
               NotificationsOnScreen() == 0;
    };
    if (!RunEventsUntil(cameForward, kGuard)) {
        return Failed(
            "the click on the notification left the chat window minimised, inactive, behind "
            "another, elsewhere or unread");
    }
    // The restored window draws its contents.
    RunEventsFor(std::chrono::milliseconds(500));
    if (!cameForward() || !Shows(chat, kMessage)) {
        return Failed("the chat window went back, or lost its message, before the picture");
    }
    return SaveScreen(path) || Failed("the picture after could not be saved");
}

}  // namespace

bool SaveComeForward(Instance& user, const std::vector<ChatWindow*>& userChats, Instance& peer,
                     const std::string& output, const std::string& suffix) {
    ChatWindow* chat = user.ChatTitled(peer.m_address);
    ChatWindow* chatInPeer = peer.ChatTitled(user.m_address);
    if (chat == nullptr || chatInPeer == nullptr) return Failed("the conversation is not open");
    return ReadAndMinimiseAll(user, *chat, userChats) &&
           SaveBefore(user, *chat, userChats, *chatInPeer,
                      output + "/come-forward-before" + suffix + ".png") &&
           SaveAfter(user, *chat, output + "/come-forward" + suffix + ".png");
}
