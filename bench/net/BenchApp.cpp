#include "bench/net/BenchApp.h"

#include "res/Resources.h"

BenchApp::BenchApp(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    m_app.SetAppName("kestrova");
    AfxSetResources(KestrovaResources());
    AfxSetSoundHook([](const CString&) {});
    AfxSetMessageBoxHook([](const CString&) {});
}

BenchApp::~BenchApp() {
    AfxSetSoundHook(nullptr);
    AfxSetMessageBoxHook(nullptr);
}
