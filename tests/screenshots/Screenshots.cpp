// Makes the README's pictures: three instances on loopback; the first one's
// contact window is away in the tray while it talks with the other two in
// two chat windows. Then a message arrives into one of them, hidden: the
// tray icon's unread mark and the notification are taken with the corner of
// the screen. Last, that chat window comes forward from being minimised when
// the notification of its next message is clicked (ComeForward). Run on a
// virtual X display with a window manager, a tray host and a notification
// daemon by tests/screenshots/make-screenshots.sh; with a suffix, only the
// cut notice, the corner and the coming forward are taken, named with it.

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatWindow.h"
#include "chat/ChatWindows.h"
#include "tests/screenshots/ComeForward.h"
#include "tests/screenshots/DesktopTools.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "ui/ProgramIconEngine.h"

namespace {

// Returns once the instance's scan has run, or after the default guard of 60 seconds, so the
// instances come up one after another.
std::unique_ptr<Instance> StartAndScan(const char* address) {
    auto instance = std::make_unique<Instance>(address);
    RunEventsUntil([&] { return instance->HasScanned(); });
    return instance;
}

// The peers stand for other machines: their icons and notifications are not
// on this desktop.
void KeepOffThisDesktop(Instance& peer) {
    peer.Window().TrayIcon().SetIconVisible(false);
    QObject::disconnect(&peer.Window().Chats(), &ChatWindows::UnreadChanged, nullptr, nullptr);
    QObject::disconnect(&peer.Window().Chats(), &ChatWindows::MessagesUnread, nullptr, nullptr);
}

// Waits until the peer's transcript shows the text.
void AwaitText(ChatWindow*& chat, Instance& instance, const std::string& title,
               const std::string& text) {
    // The window is looked up anew at each check, because it may open only when the message
    // arrives. Once the text is found, chat points at the window that shows it.
    RunEventsUntil([&] {
        chat = instance.ChatTitled(title);
        return chat != nullptr && Instance::TranscriptText(*chat).find(text) != std::string::npos;
    });
}

// Double-clicks the peer's contact line of the address.
void OpenChatWith(Instance& instance, const std::string& address) {
    // Contact lines come in row order, so the position found is also the row to click. An address
    // that is not listed clicks nothing.
    const std::vector<std::string> lines = instance.ContactLines();
    const auto line = std::find(lines.begin(), lines.end(), address);
    if (line != lines.end()) instance.DoubleClickLine(static_cast<int>(line - lines.begin()));
}

bool NotPut(const ChatWindow& chat) {
    std::fprintf(stderr, "the chat window %s is not where it was put\n",
                 chat.windowTitle().toUtf8().constData());
    return false;
}

// The user puts the chat windows side by side.
bool PutAt(ChatWindow& chat, const QPoint& frameTopLeft) {
    return Arrange(chat, frameTopLeft, QSize(520, 250)) || NotPut(chat);
}

// The window stays where it was put, as the window manager has it too.
bool StaysPut(const ChatWindow& chat, const QPoint& frameTopLeft) {
    return (chat.pos() == frameTopLeft && IsWhereWindowManagerHasIt(chat)) || NotPut(chat);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY [SUFFIX]\n", argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    const std::string suffix = argc == 3 ? argv[2] : "";
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setWindowIcon(ProgramIcon());
    Recorder quiet;
    SettingsDirectory settings(std::to_string(FreeLoopbackPort()) + "\n2 4\n127.0.0.\n");

    auto a = StartAndScan("127.0.0.2");
    auto b = StartAndScan("127.0.0.3");
    auto c = StartAndScan("127.0.0.4");
    RunEventsUntil([&] { return a->ContactLines().size() == 2 && IsAway(a->Window()); });
    KeepOffThisDesktop(*b);
    KeepOffThisDesktop(*c);

    struct Talk {
        Instance& peer;
        const char* address;
        int left;
        const char* lines[4];
    };
    const Talk talks[] = {
        {*b,
         "127.0.0.3",
         20,
         {"Hi! Are you coming to the {design} review at 3?", "Yes - I'll bring the sketches.",
          "Great. Room 2.14, the one with the good projector.",
          "See you there. Shall I book the room for the follow-up on Friday as well?"}},
        {*c,
         "127.0.0.4",
         560,
         {"Lunch after the review?", "Gladly, the place on the corner?",
          "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7! \xd9\x83\xd9\x8a\xd9\x81 "
          "\xd8\xad\xd8\xa7\xd9\x84\xd9\x83\xd8\x9f",
          "Fine, thanks. See you at one."}},
    };
    ChatWindow* chatInA = nullptr;
    std::vector<ChatWindow*> chatsInA;
    for (const Talk& talk : talks) {
        ChatWindow* chatInPeer = nullptr;
        for (int i = 0; i < 4; i += 2) {
            if (i == 0) OpenChatWith(talk.peer, "127.0.0.2");
            if (chatInPeer == nullptr) chatInPeer = talk.peer.ChatTitled("127.0.0.2");
            Instance::TypeAndSend(*chatInPeer, talk.lines[i]);
            AwaitText(chatInA, *a, talk.address, talk.lines[i]);
            Instance::TypeAndSend(*chatInA, talk.lines[i + 1]);
            AwaitText(chatInPeer, talk.peer, "127.0.0.2", talk.lines[i + 1]);
        }
        chatInPeer->hide();
        if (!PutAt(*chatInA, QPoint(talk.left, 60))) return 1;
        chatsInA.push_back(chatInA);
    }
    // The user has read both conversations.
    for (ChatWindow* chat : chatsInA) chat->BringForward();
    RunEventsFor(std::chrono::milliseconds(500));
    for (size_t i = 0; i < chatsInA.size(); ++i) {
        if (!StaysPut(*chatsInA[i], QPoint(talks[i].left, 60))) return 1;
    }
    if (suffix.empty() && !(SaveWindow(*chatInA, output + "/chat-window.png") &&
                            SaveScreen(output + "/conversation.png"))) {
        return 1;
    }

    // A paste longer than a message can be: the box takes what fits and the
    // line under it says so.
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(talks[1].lines[3]).append(u' ').repeated(200));
    chatInA->MessageBox().paste();
    RunEventsFor(std::chrono::milliseconds(500));
    if (!SaveWindow(*chatInA, output + "/cut-notice" + suffix + ".png")) return 1;
    chatInA->MessageBox().clear();

    chatsInA.back()->hide();
    ChatWindow* chatInC = c->ChatTitled("127.0.0.2");
    Instance::TypeAndSend(*chatInC, "Are you still coming? I'm at the table by the window <3");
    RunEventsUntil([&] { return a->Window().TrayIcon().IsMarked(); });
    // The notification daemon draws in its own time.
    RunEventsFor(std::chrono::milliseconds(1500));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect corner(screen.width() - 420, 0, 420, 140);
    if (!SaveScreen(output + "/unread" + suffix + ".png", corner)) return 1;
    return SaveComeForward(*a, chatsInA, *c, output, suffix) ? 0 : 1;
}
