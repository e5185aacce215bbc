#include <unistd.h>

#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <utility>

#include "platform/Afx.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"

namespace {

std::function<void(const CString&)>& MessageBoxHook() {
    static std::function<void(const CString&)> hook;
    return hook;
}

QWidget* MainWindowWidget() {
    const CWnd* mainWnd = AfxGetMainWnd();
    return mainWnd == nullptr ? nullptr : mainWnd->GetSafeHwnd();
}

}  // namespace

void AfxSetMessageBoxHook(std::function<void(const CString& text)> hook) {
    MessageBoxHook() = std::move(hook);
}

// The box blocks only its owner: other windows, sockets and timers go on
// while it waits. It may be destroyed with its owner while it waits.
int AfxMessageBox(const CString& text, UINT /*type*/) {
    if (MessageBoxHook()) {
        MessageBoxHook()(text);
        return IDOK;
    }
    const CWinApp* app = AfxGetApp();
    const QString caption = QString::fromStdString(app == nullptr ? CString() : app->AppName());
    QWidget* owner = MainWindowWidget();
    QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::Warning, caption, QString::fromStdString(text), QMessageBox::Ok, owner);
    if (owner != nullptr) box->setWindowModality(Qt::WindowModal);
    box->exec();
    delete box;
    return IDOK;
}

void AfxAbort() {
    std::fflush(nullptr);
    _exit(3);
}
