// Makes the README's pictures: three instances on loopback, one of them
// showing its contacts and a conversation. Run under an X display by
// tests/screenshots/make-screenshots.sh.

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>

#include "chat/ChatDlg.h"
#include "platform/NotifyIcon.h"
#include "platform/WinApp.h"
#include "res/Resources.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"

namespace {

std::unique_ptr<Instance> StartAndScan(const char* address) {
    auto instance = std::make_unique<Instance>(address);
    RunEventsUntil([&] { return instance->HasScanned(); });
    return instance;
}

bool Save(QWidget* window, const std::string& path) {
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window->winId());
    return picture.save(QString::fromStdString(path));
}

bool SaveScreen(const std::string& path) {
    return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(path));
}

// Waits until the peer's transcript shows the text.
void AwaitText(CChatDlg*& chat, Instance& instance, const CString& title, const CString& text) {
    RunEventsUntil([&] {
        chat = instance.ChatTitled(title);
        return chat != nullptr && Instance::TranscriptText(*chat).find(text) != CString::npos;
    });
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
    CWinApp app;
    app.SetAppName("kestrova");
    AfxSetResources(KestrovaResources());
    Recorder quiet;
    CNotifyIcon::SetTrayAvailableForTesting(true);
    SettingsDirectory settings(std::to_string(FreeLoopbackPort()) + "\n2 4\n127.0.0.\n");

    auto a = StartAndScan("127.0.0.2");
    auto b = StartAndScan("127.0.0.3");
    auto c = StartAndScan("127.0.0.4");
    RunEventsUntil([&] { return a->ContactLines().size() == 2; });
    a->Dlg().SendMessage(WM_TRAYNOTIFY, 0, WM_LBUTTONDBLCLK);
    a->Dlg().SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    a->DoubleClickLine(0);
    CChatDlg* chatInA = a->ChatTitled("127.0.0.3");
    CChatDlg* chatInB = nullptr;
    chatInA->SetWindowPos(nullptr, 380, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const char* lines[][2] = {
        {"Hi! Are you coming to the {design} review at 3?", "Yes - I'll bring the sketches."},
        {"Great. Room 2.14, the one with the good projector.",
         "See you there. Shall I book the room for the follow-up on Friday as well, so that we "
         "keep the same place?"},
    };
    for (const auto& exchange : lines) {
        Instance::TypeAndSend(*chatInA, exchange[0]);
        AwaitText(chatInB, *b, "127.0.0.2", exchange[0]);
        Instance::TypeAndSend(*chatInB, exchange[1]);
        AwaitText(chatInA, *a, "127.0.0.3", exchange[1]);
    }
    chatInB->ShowWindow(SW_HIDE);
    RunEventsFor(std::chrono::milliseconds(500));
    const bool saved = Save(chatInA->GetSafeHwnd(), output + "/chat-window.png") &&
                       SaveScreen(output + "/conversation.png");
    return saved ? 0 : 1;
}
