#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/WinApp.h"
#include "platform/backend/AppName.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingDialog.h"

namespace {

QMessageBox* ShownMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
}

TEST(MessageBoxTest, HookTakesTheTextAndTheCallReturnsAtOnce) {
    std::vector<CString> texts;
    AfxSetMessageBoxHook([&](const CString& text) { texts.push_back(text); });
    EXPECT_EQ(AfxMessageBox("Failed to listen(). Port in use alrdy?", MB_OK), IDOK);
    AfxSetMessageBoxHook(nullptr);
    EXPECT_EQ(texts, std::vector<CString>{"Failed to listen(). Port in use alrdy?"});
    EXPECT_EQ(ShownMessageBox(), nullptr);
}

// The real box: a warning with OK, captioned with the application name, owned
// by the main window; timers keep running while it waits.
TEST(MessageBoxTest, ShowsAWarningOwnedByTheMainWindowWhileEventsGoOn) {
    RecordingDialog mainWindow;
    ASSERT_TRUE(mainWindow.Create(IDD_CONTACTS));
    AfxGetApp()->m_pMainWnd = &mainWindow;
    mainWindow.SetTimer(1, 10);

    QPointer<QMessageBox> seen;
    bool answeredWhileTimersRan = false;
    const QDeadlineTimer guard(std::chrono::seconds(10));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = ShownMessageBox();
        if (box == nullptr) return;
        if (mainWindow.timers.size() < 3 && !guard.hasExpired()) return;
        seen = box;
        answeredWhileTimersRan = mainWindow.timers.size() >= 3;
        EXPECT_EQ(box->text(), "setting.Kestrova is missing");
        EXPECT_EQ(box->windowTitle(), "kestrova");
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->parentWidget(), mainWindow.GetSafeHwnd());
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);
    EXPECT_EQ(AfxMessageBox("setting.Kestrova is missing"), IDOK);
    poll.stop();
    AfxGetApp()->m_pMainWnd = nullptr;
    EXPECT_TRUE(answeredWhileTimersRan);
    EXPECT_TRUE(seen == nullptr) << "the box is gone once answered";
}

TEST(MessageBoxTest, AbortEndsWithStatus3WithoutExitHandlers) {
    const std::string marker = testing::TempDir() + "kestrova-abort-" + std::to_string(getpid());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static std::string markerInChild = marker;
        std::atexit([] { std::ofstream(markerInChild) << "exit handler ran"; });
        AfxAbort();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(AppNameTest, IsTheFileNameWithoutDirectoryAndExtension) {
    struct NameCase {
        const char* path;
        const char* name;
    };
    const NameCase cases[] = {
        {"/usr/local/bin/kestrova", "kestrova"},
        {"./kestrova", "kestrova"},
        {"kestrova", "kestrova"},
        {"build/Kestrova.exe", "Kestrova"},
        {"/opt/kestrova.v2.bin", "kestrova.v2"},
        {"/home/user/.hidden", ".hidden"},
        {"", ""},
    };
    for (const NameCase& c : cases) EXPECT_EQ(AppNameFromPath(c.path), c.name) << c.path;
}

TEST(AppTest, MainWindowIsTheApplicationsAndNullSafe) {
    ASSERT_NE(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    RecordingDialog dialog;
    AfxGetApp()->m_pMainWnd = &dialog;
    EXPECT_EQ(AfxGetMainWnd(), &dialog);
    AfxGetApp()->m_pMainWnd = nullptr;
    EXPECT_TRUE(AfxInitCommonControls());
    EXPECT_TRUE(AfxInitRichEdit());
}

}  // namespace
