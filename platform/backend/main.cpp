#include <QApplication>

#include "platform/WinApp.h"
#include "platform/backend/AppName.h"
#include "platform/backend/SessionBus.h"

// The program's whole life runs inside InitInstance, which returns FALSE when
// it is over: there is no message loop after it, only ExitInstance.
int main(int argc, char** argv) {
    AvoidSessionBusAutolaunch();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return 1;
    if (app->AppName().empty()) app->SetAppName(AppNameFromPath(argc > 0 ? argv[0] : ""));
    QApplication::setApplicationName(QString::fromStdString(app->AppName()));
    app->InitInstance();
    return app->ExitInstance();
}
