// Opens a chat window with two own and two peer entries on the display it is
// given and saves what the display shows of the window as a PNG file, so
// that a reader can check the bold headers, the colours and the wrapping.
#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>

#include "chat/ChatDlg.h"
#include "chat/TranscriptEntry.h"
#include "platform/WinApp.h"
#include "res/Resource.h"
#include "ui/KestrovaDlg.h"

namespace {

class ScreenshotApp : public CWinApp {};

void ShowConversation(CRichEditCtrl& transcript) {
    ShowIncoming(transcript, "192.168.1.20", "Are we still on for the library at six?");
    ShowOutgoing(transcript,
                 "Yes! I will bring the notes from Tuesday's lecture and the {draft} of our "
                 "report, so that we can go through the second part together before Friday.");
    ShowIncoming(transcript, "192.168.1.20",
                 "Great. Could you also print the C:\\reports\\summary table? Caf\xC3\xA9 "
                 "afterwards is on me.");
    ShowOutgoing(transcript, "Deal, see you there.");
}

// Runs the event loop until the window has been painted on the display.
void SettleEvents() {
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    ScreenshotApp app;
    app.SetAppName("kestrova");
    AfxSetSoundHook([](const CString&) {});

    CKestrovaDlg contacts;
    auto* chat = new CChatDlg(contacts);
    chat->Create(IDD_CHAT);
    chat->SetWindowText("192.168.1.20");
    chat->ShowWindow(SW_SHOW);
    chat->GetSafeHwnd()->resize(520, 300);
    SettleEvents();
    ShowConversation(chat->Transcript());
    SettleEvents();

    QWidget* window = chat->GetSafeHwnd();
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
