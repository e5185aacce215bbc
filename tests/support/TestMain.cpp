#include <gtest/gtest.h>

#include <QApplication>

#include "platform/WinApp.h"
#include "res/Resources.h"

namespace {

QtMessageHandler g_toolkitHandler = nullptr;

// The offscreen platform that the tests run on cannot raise windows and says
// so every time the program raises one; stacking is tested on a real display.
void DropRaiseWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text == QLatin1String("This plugin does not support raise()")) return;
    g_toolkitHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    g_toolkitHandler = qInstallMessageHandler(DropRaiseWarnings);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Tests run without the program's own application object; this one gives
    // message boxes their caption and makes AfxGetApp() valid; the program's
    // resources are handed to the layer as the program's own object does.
    CWinApp app;
    app.SetAppName("kestrova");
    AfxSetResources(KestrovaResources());
    return RUN_ALL_TESTS();
}
