#include <QApplication>
#include <QThreadPool>

#include "platform/WinApp.h"
#include "platform/backend/AppName.h"
#include "platform/backend/SessionBus.h"

// The program's whole life runs inside InitInstance, which returns FALSE when
// it is over: there is no message loop after it, only ExitInstance.
int main(int argc, char** argv) {
    AvoidSessionBusAutolaunch();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The toolkit draws with pooled threads. Each start of one needs a
    // descriptor for its event loop's wake-up, and one that finds none ends
    // the process; so once started they stay, instead of ending after 30
    // idle seconds and starting again at the next message.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return 1;
    if (app->AppName().empty()) app->SetAppName(AppNameFromPath(argc > 0 ? argv[0] : ""));
    QApplication::setApplicationName(QString::fromStdString(app->AppName()));
    app->InitInstance();
    return app->ExitInstance();
}
