// Makes the README's pictures: three instances on loopback; the first one's
// contact window is away in the tray while it talks with the other two in
// two chat windows. Run on a virtual X display with a window manager and a
// tray host by tests/screenshots/make-screenshots.sh.

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatWindow.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "ui/ContactWindow.h"

namespace {

// Returns once the instance's scan has run, or after the default guard of 60 seconds, so the
// instances come up one after another.
std::unique_ptr<Instance> StartAndScan(const char* address) {
    auto instance = std::make_unique<Instance>(address);
    RunEventsUntil([&] { return instance->HasScanned(); });
    return instance;
}

bool Save(const QWidget& window, const std::string& path) {
    // Takes the window's pixels from the screen, so the window must be shown and painted by then.
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window.winId());
    return picture.save(QString::fromStdString(path));
}

bool SaveScreen(const std::string& path) {
    // Window id 0 stands for the whole screen.
    return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(path));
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setWindowIcon(ProgramIcon());
    Recorder quiet;
    // A free port, hosts 2 to 4 and the prefix 127.0.0. make the scan range match the three
    // instances below. This must exist before them, as each reads the file when it is constructed.
    SettingsDirectory settings(std::to_string(FreeLoopbackPort()) + "\n2 4\n127.0.0.\n");

    auto a = StartAndScan("127.0.0.2");
    auto b = StartAndScan("127.0.0.3");
    auto c = StartAndScan("127.0.0.4");
    // The first instance scanned before the others had started, so its two contact lines need a
    // further wait.
    RunEventsUntil([&] { return a->ContactLines().size() == 2 && IsAway(a->Window()); });
    // The peers stand for other machines: their icons are not on this desktop.
    b->Window().TrayIcon().SetIconVisible(false);
    c->Window().TrayIcon().SetIconVisible(false);

    // Lines at even positions are the peer's, those at odd positions are the first instance's
    // answers. left is the chat window's horizontal place on the screen.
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
    for (const Talk& talk : talks) {
        ChatWindow* chatInPeer = nullptr;
        // Two rounds, i = 0 and i = 2. Each side waits for the other's text before it goes on,
        // which fixes the order in both transcripts.
        for (int i = 0; i < 4; i += 2) {
            if (i == 0) OpenChatWith(talk.peer, "127.0.0.2");
            if (chatInPeer == nullptr) chatInPeer = talk.peer.ChatTitled("127.0.0.2");
            Instance::TypeAndSend(*chatInPeer, talk.lines[i]);
            AwaitText(chatInA, *a, talk.address, talk.lines[i]);
            Instance::TypeAndSend(*chatInA, talk.lines[i + 1]);
            AwaitText(chatInPeer, talk.peer, "127.0.0.2", talk.lines[i + 1]);
        }
        // Only the first instance's windows belong in the picture. At 520 wide they stand side by
        // side: 20 + 520 = 540, and the next begins at 560.
        chatInPeer->hide();
        chatInA->move(talk.left, 60);
        chatInA->resize(520, 250);
    }
    // Moving and resizing take effect through the window manager, so the loop runs on before the
    // screen is grabbed.
    RunEventsFor(std::chrono::milliseconds(500));
    // chatInA still points at the window of the last talk. If its picture cannot be saved, the
    // second is not tried and the exit code is 1.
    const bool saved =
        Save(*chatInA, output + "/chat-window.png") && SaveScreen(output + "/conversation.png");
    return saved ? 0 : 1;
}
